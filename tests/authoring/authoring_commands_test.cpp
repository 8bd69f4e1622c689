// The authoring commands run as a user runs the built program: every
// command error before any request or browser, and the commands that need
// no browser end to end.
#include "tests/support/authoring_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/test_files.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// One refused invocation: the text appended after the command name, the error message expected on
// stderr, and the exit status. Status defaults to 3, and only the custom-tests cases for a missing
// run id, url or tests file pass 2.
struct ErrorCase {
  std::string options;
  std::string message;
  int status = 3;  // 2: a usage error
};

// Runs each case of command and expects its message, status and no request.
void ExpectErrors(const std::string& command, const std::vector<ErrorCase>& cases) {
  // The scenario is empty and one fake serves every case, so the single check after the loop shows
  // that none of the refused invocations sent a request.
  FakeAiProcess fake(Scenario({}));
  for (const auto& test : cases) {
    // The options are appended straight after the command, so each case must bring its own
    // separating spaces. DataDir() supplies spaces on both sides for this reason.
    auto result = RunProgram(Vantrel(fake, command) + test.options);
    // The options and both output streams are printed on failure, so the failing case can be found
    // in a long list.
    EXPECT_EQ(result.status, test.status) << test.options << "\n" << result.out << result.err;
    // HasSubstr allows other output around the error line, as long as the message appears in the
    // form ErrorLine builds.
    EXPECT_THAT(result.err, HasSubstr(ErrorLine(test.message))) << test.options;
  }
  // Checked only once, after every case has run, because the fake and its request log are shared
  // by all of them.
  EXPECT_TRUE(fake.Requests().empty());
}

// Each test gets a fresh temporary data folder. It holds one saved run and several files of the
// wrong kind, which the error tests reuse.
class AuthoringCommandsTest : public ::testing::Test {
 protected:
  AuthoringCommandsTest() {
    // run_ is the folder of run "r1". gen-ai-tests later copies this url into its generated tests,
    // and dynamic-checks reads and must leave the run's meta.json unchanged.
    run_ = SavedRun(data_.path(), "r1", "http://127.0.0.1:9/shop", {{"app_name", "APP"}});
    // A directory whose name ends in .json, for options that need a file and have the extension
    // checked.
    fs::create_directories(data_.path() / "a_folder.json");
    // A plain file, for places where a directory is required: the run folder or the data dir
    // itself.
    WriteFile(data_.path() / "not_a_folder", "x");
    // Valid JSON but a list. Record and test files reject it because they need an object, while
    // import's --in-file expects exactly this shape.
    WriteFile(data_.path() / "list.json", "[\"log in\"]");
    // An object, which import's --in-file refuses because its input must be a list.
    WriteFile(data_.path() / "object.json", "{\"a\": 1}");
  }
  // The spaces on both ends let this be placed between the command and further options without
  // extra separators.
  std::string DataDir() const { return " --data-dir " + Quoted(data_.path()) + " "; }
  fs::path Path(const std::string& name) const { return data_.path() / name; }

  TempDir data_;
  fs::path run_;
};

// Run "r1" exists, so the two setup-script cases get past the run check and fail only on the
// script path, either missing or a directory.
TEST_F(AuthoringCommandsTest, DynamicChecksErrors) {
  ExpectErrors("dynamic-checks",
               {{DataDir(), "No run_id provided; required."},
                {DataDir() + "--run-id none",
                 "Path \"" + Path("none").string() +
                     "\" not found or not a directory: " + Path("none").string()},
                {DataDir() + "--run-id r1 --setup-script-file " + Quoted(Path("missing.json")),
                 "Setup script file path was provided but does not exists: " +
                     Path("missing.json").string()},
                {DataDir() + "--run-id r1 --setup-script-file " + Quoted(Path("a_folder.json")),
                 "Setup script file path was provided and exists, but is not a file: " +
                     Path("a_folder.json").string()}});
}

// The run id "none" case also gives a tests file, so only the run folder is wrong. The last two
// cases separate a tests path that is a directory from a file holding a list instead of an object.
TEST_F(AuthoringCommandsTest, GenAiTestsErrors) {
  ExpectErrors(
      "gen-ai-tests",
      {{DataDir(), "No run_id provided; required."},
       {DataDir() + "--run-id none --tests-file x.json",
        "Path \"" + Path("none").string() +
            "\" not found or not a directory: " + Path("none").string()},
       {DataDir() + "--run-id r1", "No file provided to save the generated tests."},
       {DataDir() + "--run-id r1 --tests-file " + Quoted(Path("a_folder.json")),
        "Tests file provided is not a file: " + Path("a_folder.json").string()},
       {DataDir() + "--run-id r1 --tests-file " + Quoted(Path("list.json")),
        "Tests file does not hold a JSON object of key to record: " + Path("list.json").string()}});
}

TEST_F(AuthoringCommandsTest, CustomTestsErrors) {
  // The smallest test case these cases treat as runnable: an id, a description and steps given as
  // a list of strings.
  const ordered_json runnable = {
      {"test_case_id", "t1"}, {"overall_description", "d"}, {"test_steps", {"Open"}}};
  WriteJsonFile(Path("tests.json"), {{"k1", runnable}});
  WriteJsonFile(Path("no_description.json"), {{"k1", {{"test_case_id", "t1"}}}});
  // Steps holding an object instead of a string. The expected message shows the program printing
  // the offending element as JSON.
  WriteJsonFile(Path("object_steps.json"), {{"k1",
                                             {{"test_case_id", "t1"},
                                              {"overall_description", "d"},
                                              {"test_steps", {{{"click", "Pay"}}}}}}});
  // The value under k1 is a plain string, not a test case object.
  WriteJsonFile(Path("text_case.json"), {{"k1", "just text"}});
  // "A fails" and "B passes" under one id would both get one verdict.
  ordered_json other = runnable;
  other["overall_description"] = "e";
  ordered_json third = runnable;
  third["test_case_id"] = "t3";
  // Worked example: t1 sits under keys a, c and e, and t3 under b and d. The expected message
  // groups the keys per id in the order each id first appears: "t1" (a c e), then "t3" (b d).
  WriteJsonFile(Path("shared_ids.json"),
                {{"a", runnable}, {"b", third}, {"c", other}, {"d", third}, {"e", other}});
  const std::string tests = "--tests-file " + Quoted(Path("tests.json")) + " ";
  const std::string url = "127.0.0.1:9/shop ";
  // Run "r2" does not exist. Unlike dynamic-checks and gen-ai-tests, custom-tests does not refuse
  // a run folder that is not there yet, so the later cases reach their own checks.
  ExpectErrors(
      "custom-tests",
      {{DataDir() + url + tests, "No run_id was provided; required.", 2},
       {DataDir() + "--run-id not_a_folder " + url + tests,
        "Path \"" + Path("not_a_folder").string() +
            "\" is not a directory: " + Path("not_a_folder").string()},
       {DataDir() + "--run-id r2 " + tests, "Url not provided; required.", 2},
       {DataDir() + "--run-id r2 nohost " + tests, "Invalid url provided: https://nohost"},
       {DataDir() + "--run-id r2 " + url, "No file provided containing tests to run.", 2},
       {DataDir() + "--run-id r2 " + url + "--tests-file " + Quoted(Path("missing.json")),
        "Tests file provided does not exist or is not a file: " + Path("missing.json").string()},
       {DataDir() + "--run-id r2 " + url + "--tests-file " + Quoted(Path("list.json")),
        "Tests file does not hold a JSON object of key to test case: " +
            Path("list.json").string()},
       {DataDir() + "--run-id r2 " + url + tests + "--test-key k9",
        "Test key provided but not found in provided tests file: k9"},
       {DataDir() + "--run-id r2 " + url + "--tests-file " + Quoted(Path("no_description.json")),
        "Test case \"k1\" of the tests file cannot run: Test case lacks the required key "
        "'overall_description'."},
       {DataDir() + "--run-id r2 " + url + "--tests-file " + Quoted(Path("object_steps.json")),
        "Test case \"k1\" of the tests file cannot run: Test case key 'test_steps': Script steps "
        "must be a list of strings; found: {\"click\": \"Pay\"}"},
       {DataDir() + "--run-id r2 " + url + "--tests-file " + Quoted(Path("text_case.json")),
        "Test case \"k1\" of the tests file is not a JSON object."},
       {DataDir() + "--run-id r2 " + url + "--tests-file " + Quoted(Path("shared_ids.json")),
        "Test cases of the tests file share a test_case_id; each test needs its own: "
        "\"t1\" (keys \"a\" \"c\" \"e\"); \"t3\" (keys \"b\" \"d\")"},
       {DataDir() + "--run-id r2 " + url + tests + "--setup-script-file " +
            Quoted(Path("missing.json")),
        "Setup script file path was provided but does not exists: " +
            Path("missing.json").string()}});
  // Shows that every check listed above runs before custom-tests creates its run folder.
  EXPECT_FALSE(fs::exists(Path("r2"))) << "no run folder is left by a refused command";
}

// import, gen-persona and gen-tester share their file options.
std::vector<ErrorCase> RecordFileErrors(const fs::path& data, const std::string& before) {
  // Builds paths inside the given data folder. The cases then do not depend on the fixture, which
  // suits a free function shared by three commands.
  auto path = [&](const char* name) { return data / name; };
  const std::string data_dir = " --data-dir " + Quoted(data) + " ";
  // `before` carries each command's prompt form and comes first. The first case replaces the data
  // dir with a plain file, so it needs no data_dir of its own.
  return {
      {before + "--data-dir " + Quoted(path("not_a_folder")),
       "Data dir already exists and is not a directory: " + path("not_a_folder").string()},
      {before + data_dir + "--metadata-file " + Quoted(path("missing.json")),
       "Metadata JSON file provided but not found."},
      {before + data_dir + "--metadata-file " + Quoted(path("a_folder.json")),
       "Metadata JSON file provided but is not a file."},
      {before + data_dir + "--out-file " + Quoted(path("a_folder.json")),
       "Output file exists, but it is not a file: " + path("a_folder.json").string()},
      {before + data_dir + "--out-file " + Quoted(path("out.txt")),
       "Invalid output file provided; requires .json file output: " + path("out.txt").string()},
      {before + data_dir + "--out-file " + Quoted(path("list.json")),
       "Output file does not hold a JSON object of key to record: " + path("list.json").string()}};
}

TEST_F(AuthoringCommandsTest, ImportErrors) {
  // import takes its prompt through --prompt, while gen-persona and gen-tester take it as a
  // positional argument. The shared cases differ only in this prefix.
  auto cases = RecordFileErrors(data_.path(), "--prompt 'log in' ");
  cases.push_back({DataDir() + "--in-file " + Quoted(Path("missing.json")),
                   "Path to JSON file containing tests to import is missing or not a file: " +
                       Path("missing.json").string()});
  cases.push_back({DataDir() + "--in-file " + Quoted(Path("object.json")),
                   "Input tests file had invalid data; data not in list format: " +
                       Path("object.json").string()});
  // A lone 0xE9 byte with no continuation bytes is not valid UTF-8, so the file is rejected before
  // any element is read.
  WriteFile(Path("latin1.json"), "[\"caf\xE9\"]");
  cases.push_back(
      {DataDir() + "--in-file " + Quoted(Path("latin1.json")),
       "Input tests file had invalid data; it is not UTF-8 text: " + Path("latin1.json").string()});
  // Only texts and objects are test cases; the AI would make one of anything.
  for (const char* element : {"42", "null", "true", "[\"log in\"]"}) {
    // cases.size() grows with each push, which gives every element its own file name.
    const std::string name = std::string("element_") + std::to_string(cases.size()) + ".json";
    // The bad value is always the second element, after a valid text, so each expected message
    // names element 2.
    WriteFile(Path(name), std::string("[\"log in\", ") + element + "]");
    cases.push_back({DataDir() + "--in-file " + Quoted(Path(name)),
                     std::string("Input tests file had invalid data; element 2 is neither text "
                                 "nor an object (") +
                         element + "): " + Path(name).string()});
  }
  ExpectErrors("import", cases);
}

TEST_F(AuthoringCommandsTest, GenPersonaAndGenTesterErrors) {
  for (const char* command : {"gen-persona", "gen-tester"}) {
    auto cases = RecordFileErrors(data_.path(), "'a chess player' ");
    // '' passes an empty positional argument, which is reported as a missing prompt.
    cases.push_back({DataDir() + "''", "Prompt not provided."});
    ExpectErrors(command, cases);
  }
}

// Builds an install with the binary and static/ai_models.json but no prompts folder. Each command
// must then name the prompt file it could not find, before it sends any request.
TEST_F(AuthoringCommandsTest, AMissingPromptTemplateIsNamed) {
  // A copy of the program whose static folder holds only the model list.
  TempDir install;
  fs::copy_file(VANTREL_BINARY, install.path() / "vantrel");
  fs::create_directory(install.path() / "static");
  fs::copy_file(fs::path(VANTREL_BINARY).parent_path() / "static" / "ai_models.json",
                install.path() / "static" / "ai_models.json");
  FakeAiProcess fake(Scenario({}));
  const std::pair<const char*, const char*> commands[] = {
      {"import", "import.md"}, {"gen-persona", "gen_persona.md"}, {"gen-tester", "gen_tester.md"}};
  for (const auto& [command, file] : commands) {
    std::string line =
        Vantrel(fake, command) + DataDir() + (std::string(command) == "import" ? "" : "'a tester'");
    // Vantrel builds the command with the built binary's path. Swapping in the copy makes the
    // program look for its static files next to the copy.
    line.replace(line.find(VANTREL_BINARY), std::string(VANTREL_BINARY).size(),
                 (install.path() / "vantrel").string());
    auto result = RunProgram(line);
    EXPECT_EQ(result.status, 3) << command << result.out << result.err;
    // weakly_canonical resolves any symlinks in the temporary path, so it matches the resolved
    // path the error message holds.
    const fs::path expected = fs::weakly_canonical(install.path()) / "static" / "prompts" / file;
    EXPECT_THAT(result.err, HasSubstr(ErrorLine("Unable to locate LLM prompt definition: " +
                                                expected.string())))
        << command;
  }
  EXPECT_TRUE(fake.Requests().empty());
}

// The shape of an AI reply to the import prompt. Its app_name is there to show that the record
// does not keep the AI's value.
ordered_json ImportAnswer(const std::string& id, ordered_json steps = {"Open the cart"}) {
  return {{"test_case_id", id},
          {"test_case_name", "Cart - open - " + id},
          {"overall_description", "Opens the cart"},
          {"test_steps", std::move(steps)},
          {"validation_conditions", "The cart is shown"},
          {"app_name", "from the AI"}};
}

// Two of the three rules have a third argument that the middle one lacks. The written records must
// still follow input order: the --prompt text first, then the --in-file elements in sequence.
TEST_F(AuthoringCommandsTest, ImportAddsToTheOutputFileInInputOrder) {
  FakeAiProcess fake(
      Scenario({AnswerRule({IMPORT_PROMPT, "first text"}, ImportAnswer("first"), 300),
                AnswerRule({IMPORT_PROMPT, "{\"steps\": [\"b\"], \"n\": 2}"},
                           ImportAnswer("second", {{{"do", "b"}}})),
                AnswerRule({IMPORT_PROMPT, "third text"}, ImportAnswer("third"), 100)}));
  // A record already in the default output file. It must stay first and keep exactly its own two
  // fields.
  const ordered_json existing = {{"old", {{"key", "old"}, {"test_case_id", "kept"}}}};
  WriteJsonFile(Path("ai_tests_imported.json"), existing);
  WriteJsonFile(Path("in.json"), ordered_json::array({{{"steps", {"b"}}, {"n", 2}}, "third text"}));
  // Metadata fields such as team and create_at are copied onto each imported record. Its app_name
  // does not win.
  WriteJsonFile(Path("meta.json"), {{"create_at", 7.5}, {"team", "qa"}, {"app_name", "from meta"}});
  auto result = RunProgram(Vantrel(fake, "import") + DataDir() +
                           "--prompt 'first text' --in-file " + Quoted(Path("in.json")) +
                           " --metadata-file " + Quoted(Path("meta.json")) + " --label cart");
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_THAT(
      result.out,
      HasSubstr("Begin importing test case.\nPreparing information.\nCreating test case.\n"));
  EXPECT_THAT(result.out, HasSubstr("Import complete.\nTotal imported: 3\n"));
  EXPECT_THAT(result.out + result.err, HasSubstr("[corwin] 3 / 3 - success"));
  const ordered_json written = ReadJsonFile(Path("ai_tests_imported.json"));
  // One existing record plus three imported ones gives 4.
  ASSERT_EQ(written.size(), 4u);
  auto it = written.begin();
  EXPECT_EQ(it.key(), "old");
  EXPECT_EQ(*it, existing["old"]);
  const char* ids[] = {"first", "second", "third"};
  for (const char* id : ids) {
    ++it;
    EXPECT_EQ((*it)["test_case_id"], id);
    // Each record stores its own map key in its "key" field.
    EXPECT_EQ((*it)["key"], it.key());
    EXPECT_EQ((*it)["app_name"], "not-set");  // the option wins over the metadata file and the AI
    EXPECT_EQ((*it)["label"], "cart");
    EXPECT_EQ((*it)["team"], "qa");
    EXPECT_EQ((*it)["create_at"], 7.5);
    EXPECT_TRUE((*it)["last_update"].is_number());
  }
  // The old record still has exactly two fields, so metadata, label and timestamps are stamped
  // only on new records.
  EXPECT_EQ(written[written.items().begin().key()].size(), 2u);
  auto second = std::next(written.begin(), 2);
  // An object step from the AI is stored as its compact JSON text, so test_steps stays a list of
  // strings.
  EXPECT_EQ((*second)["test_steps"], ordered_json({"{\"do\": \"b\"}"}));
}

TEST_F(AuthoringCommandsTest, AFailedImportLeavesTheOutputFileUntouched) {
  FakeAiProcess fake(
      Scenario({AnswerRule({IMPORT_PROMPT, "good"}, ImportAnswer("good")),
                AnswerRule({IMPORT_PROMPT, "bad"}, {{"test_steps", ordered_json::array()},
                                                    {"validation_conditions", ""}})}));
  // The exact text is compared, so even reformatting the file would fail the test, not just
  // changing its data.
  const std::string before = "{\n    \"old\": {}\n}";
  WriteFile(Path("tests.json"), before);
  WriteJsonFile(Path("in.json"), ordered_json::array({"good", "bad"}));
  auto result = RunProgram(Vantrel(fake, "import") + DataDir() + "--in-file " +
                           Quoted(Path("in.json")) + " --out-file " + Quoted(Path("tests.json")));
  // The "good" element was converted first, yet nothing is written. The whole import either lands
  // or leaves the file as it was.
  EXPECT_EQ(result.status, 3);
  EXPECT_THAT(result.err, HasSubstr(ErrorLine("AI failed to generate a valid test case.")));
  EXPECT_EQ(ReadFile(Path("tests.json")), before);
}

// With neither --prompt nor --in-file, no request is made, yet the default output file is still
// written, as an empty object.
TEST_F(AuthoringCommandsTest, ImportWithNothingToConvertRewritesTheFile) {
  FakeAiProcess fake(Scenario({}));
  auto result = RunProgram(Vantrel(fake, "import") + DataDir());
  ASSERT_EQ(result.status, 0) << result.out;
  EXPECT_THAT(result.out, HasSubstr("Total imported: 0\n"));
  EXPECT_EQ(ReadJsonFile(Path("ai_tests_imported.json")), ordered_json::object());
  EXPECT_TRUE(fake.Requests().empty());
}

TEST_F(AuthoringCommandsTest, GenPersonaAndGenTesterAddOneRecordEach) {
  // The tester answer names its own image. The persona answer has no name or image, which the
  // program fills in.
  FakeAiProcess fake(Scenario(
      {AnswerRule(PERSONA_PROMPT, {{"biography", "Plays chess"}, {"interests", {"chess"}}}),
       AnswerRule(TESTER_PROMPT, {{"name", "Ravi"},
                                  {"checks", {"refunds"}},
                                  {"prompt", "Audit the payments"},
                                  {"profile_image", "bald_man_in_40s_tie.jpg"}})}));
  WriteJsonFile(Path("custom_personas.json"), {{"old", {{"key", "old"}, {"name", "Kept"}}}});
  WriteJsonFile(Path("meta.json"), {{"app_name", "meta app"}, {"owner", "qa"}});
  struct Case {
    const char* command;
    const char* file;
    const char* word;
  };
  for (const Case& test : {Case{"gen-persona", "custom_personas.json", "persona"},
                           Case{"gen-tester", "custom_tester_profiles.json", "tester"}}) {
    auto result =
        RunProgram(Vantrel(fake, test.command) + DataDir() + "'a description' --metadata-file " +
                   Quoted(Path("meta.json")) + " --label cart");
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    const std::string word = test.word;
    EXPECT_THAT(result.out, HasSubstr("Begin generating a custom " + word +
                                      ".\nPreparing information.\nCreating new " + word +
                                      ".\nGeneration complete.\nKEY: "));
    // The key is read as the 22 characters after the last "KEY: " in stdout.
    const std::string key = result.out.substr(result.out.rfind("KEY: ") + 5, 22);
    const ordered_json records = ReadJsonFile(Path(test.file));
    ASSERT_TRUE(records.contains(key)) << records.dump();
    const ordered_json& record = records[key];
    EXPECT_EQ(record["key"], key);
    EXPECT_EQ(record["app_name"], "not-set");
    EXPECT_EQ(record["label"], "cart");
    EXPECT_EQ(record["owner"], "qa");
    EXPECT_TRUE(record["create_at"].is_number());
    if (word == "persona") {
      // The persona file already held "old", so it ends with 2 records. The tester file starts
      // empty, so it ends with 1.
      EXPECT_EQ(records.size(), 2u);
      EXPECT_EQ(records["old"]["name"], "Kept");
      // The persona's name and image are fixed values and do not come from the AI answer.
      EXPECT_EQ(record["name"], "Custom Persona");
      EXPECT_EQ(record["profile_image"], "images/custom_persona.jpg");
    } else {
      EXPECT_EQ(records.size(), 1u);
      EXPECT_EQ(record["name"], "Ravi");
      // The tester keeps the AI's image name with "images/" put in front.
      EXPECT_EQ(record["profile_image"], "images/bald_man_in_40s_tie.jpg");
    }
  }
  const auto requests = fake.Requests();
  ASSERT_EQ(requests.size(), 2u);
  // Each prompt holds an image file name followed by a newline, and the two commands list
  // different names.
  EXPECT_THAT(requests[0]["prompt"].get<std::string>(), HasSubstr("young_white_male_rl.jpg\n"));
  EXPECT_THAT(requests[1]["prompt"].get<std::string>(),
              HasSubstr("asian_woman_in_20s_formal.jpg\n"));
}

// Each command reads the file, waits for its answer, then adds: without a
// lock, the last writer would keep only its own record.
TEST_F(AuthoringCommandsTest, CommandsAddingToOneFileAtOnceKeepEveryRecord) {
  FakeAiProcess fake(Scenario(
      {AnswerRule(PERSONA_PROMPT, {{"biography", "Plays chess"}, {"interests", {"chess"}}}, 300)}));
  WriteJsonFile(Path("custom_personas.json"), {{"old", {{"key", "old"}, {"name", "Kept"}}}});
  std::string together;
  // Three gen-persona processes run in the background from one shell line, with their output
  // dropped. The trailing "wait" makes RunProgram return only after all three finish.
  for (int i = 0; i < 3; ++i) {
    together += Vantrel(fake, "gen-persona") + DataDir() + "'a description' >/dev/null 2>&1 & ";
  }
  RunProgram(together + "wait");
  const ordered_json records = ReadJsonFile(Path("custom_personas.json"));
  // The kept "old" record plus one record from each of the three processes gives 4.
  EXPECT_EQ(records.size(), 4u) << records.dump();
  EXPECT_EQ(fake.Requests().size(), 3u);
  // The lock file, named after the target with a leading dot and a .lock suffix, is removed once
  // the commands finish.
  EXPECT_EQ(fs::exists(Path(".custom_personas.json.lock")), false);
}

TEST_F(AuthoringCommandsTest, AnInvalidPersonaAnswerWritesNothing) {
  // An answer with empty interests is refused.
  FakeAiProcess fake(Scenario(
      {AnswerRule(PERSONA_PROMPT, {{"biography", "b"}, {"interests", ordered_json::array()}})}));
  auto result = RunProgram(Vantrel(fake, "gen-persona") + DataDir() + "'a description'");
  EXPECT_EQ(result.status, 3);
  EXPECT_THAT(result.err, HasSubstr(ErrorLine("AI failed to generate a valid persona.")));
  // The persona file did not exist before and is not created by a refused answer.
  EXPECT_FALSE(fs::exists(Path("custom_personas.json")));
}

// Turns ids into minimal test cases, keeping duplicates, so the test can show how repeated ids are
// renamed.
ordered_json Generated(const std::vector<std::string>& ids) {
  ordered_json list = ordered_json::array();
  for (const auto& id : ids) {
    list.push_back(
        {{"test_case_id", id}, {"overall_description", "d"}, {"test_steps", {"Open the cart"}}});
  }
  return list;
}

TEST_F(AuthoringCommandsTest, GenAiTestsExtendsTheTestsFile) {
  FakeAiProcess fake(
      Scenario({AnswerRule(CLASSIFY_PROMPT, {{"website_type", "shop"}, {"page_type", "cart"}}),
                AnswerRule(GENERATE_PROMPT, Generated({"a", "a", "b"}))}));
  WriteJsonFile(Path("tests.json"), {{"old", {{"key", "old"}}}});
  auto result = RunProgram(Vantrel(fake, "gen-ai-tests") + DataDir() +
                           "--run-id r1 --max-tests 2 --tests-file " + Quoted(Path("tests.json")));
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_THAT(
      result.out,
      HasSubstr("Begin AI test generation process.\nPreparing information.\nRunning ...\n"));
  EXPECT_THAT(result.out, HasSubstr("Process complete.\n"));
  const ordered_json tests = ReadJsonFile(Path("tests.json"));
  // Worked example: only two generated cases are kept. The repeated "a" becomes "a_1" and "b" is
  // dropped, so with "old" the file holds 3.
  ASSERT_EQ(tests.size(), 3u);
  auto it = std::next(tests.begin());
  EXPECT_EQ((*it)["test_case_id"], "a");
  EXPECT_EQ((*std::next(it))["test_case_id"], "a_1");
  // The url and page type come from the saved run and the classify answer.
  EXPECT_EQ((*it)["url"], "http://127.0.0.1:9/shop");
  EXPECT_EQ((*it)["page_type"], "cart");
  // No app_name is added to generated tests, even though run r1 has one.
  EXPECT_FALSE((*it).contains("app_name"));
  // Request 0 is the classify step. The generate prompt asks for exactly the --max-tests count.
  EXPECT_THAT(fake.Requests().at(1)["prompt"].get<std::string>(), HasSubstr("Write exactly 2 "));
}

TEST_F(AuthoringCommandsTest, AFailedDynamicChecksPhaseRemovesItsScratchFolder) {
  FakeAiProcess fake(
      Scenario({AnswerRule(CLASSIFY_PROMPT, {{"website_type", "shop"}}),
                AnswerRule(GENERATE_PROMPT, {{"test_steps", {"a"}}, {"not", "a list"}})}));
  const ordered_json meta_before = ReadJsonFile(run_ / "meta.json");
  auto result =
      RunProgram(Vantrel(fake, "dynamic-checks") + DataDir() + "--run-id r1 --max-tests 80");
  EXPECT_EQ(result.status, 3);
  EXPECT_THAT(result.err, HasSubstr(ErrorLine("Failed to generate tests.")));
  // A scratch folder left inside the run is removed when the phase fails, and meta.json is left
  // unchanged.
  EXPECT_FALSE(fs::exists(run_ / "scratch"));
  EXPECT_EQ(ReadJsonFile(run_ / "meta.json"), meta_before);
  // --max-tests 80 leads to a prompt asking for exactly 50.
  EXPECT_THAT(fake.Requests().at(1)["prompt"].get<std::string>(), HasSubstr("Write exactly 50 "));
  // The classified website type reaches the run's dynamic_checks.log before the failure.
  EXPECT_THAT(ReadFile(run_ / "dynamic_checks.log"), HasSubstr(" - corwin] Website type: shop\n"));
}

// Every command that takes --run-id refuses one that would write outside the
// data folder or split its printed line, before it creates anything.
TEST_F(AuthoringCommandsTest, RunIdsStayInsideTheDataFolder) {
  // The data folder is never created. The last checks show that no refused command made it.
  const fs::path data = Path("data");
  const fs::path absolute = Path("absolute_run");
  const std::string data_dir = " --data-dir " + Quoted(data) + " ";
  // custom-tests needs a url and a tests file so that the run id is the only thing left to refuse.
  const std::string tests = " 127.0.0.1:9/shop --tests-file " + Quoted(Path("object.json"));
  const struct {
    std::string command;
    std::string rest;
  } commands[] = {{"scrape", " 127.0.0.1:9/shop"},
                  {"static-checks", ""},
                  {"dynamic-checks", ""},
                  {"gen-ai-tests", " --tests-file " + Quoted(Path("new_tests.json"))},
                  {"custom-tests", tests}};
  const struct {
    std::string run_id;  // as the shell gets it
    std::string message;
  } run_ids[] = {
      {"../escaped", "Invalid run id (must not hold a \"..\" level): ../escaped"},
      {"nightly/../../escaped",
       "Invalid run id (must not hold a \"..\" level): nightly/../../escaped"},
      {Quoted(absolute),
       "Invalid run id (must be relative to the data folder): " + absolute.string()},
      {"'r1\nrun_id: other'",
       "Invalid run id: it must not hold control characters such as line breaks."},
  };
  FakeAiProcess fake(Scenario({}));
  for (const auto& command : commands) {
    for (const auto& run_id : run_ids) {
      auto result = RunProgram(Vantrel(fake, command.command) + data_dir + "--run-id " +
                               run_id.run_id + command.rest);
      // The command and run id are printed on failure, since 5 commands times 4 run ids give 20
      // runs.
      EXPECT_EQ(result.status, 3) << command.command << " " << run_id.run_id << "\n"
                                  << result.out << result.err;
      EXPECT_THAT(result.err, HasSubstr(ErrorLine(run_id.message)))
          << command.command << " " << run_id.run_id;
    }
  }
  EXPECT_FALSE(fs::exists(Path("escaped")));
  EXPECT_FALSE(fs::exists(absolute));
  EXPECT_FALSE(fs::exists(data)) << "nothing is created for a refused run id";
  // No refused run id, under any command, reached the AI.
  EXPECT_TRUE(fake.Requests().empty());
}

}  // namespace
}  // namespace vantrel::testing
