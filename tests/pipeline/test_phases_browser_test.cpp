// The dynamic-checks and custom-tests commands on real Chromium, the real
// driver, the fake AI service and the fixture website.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "agent/case_folder.h"
#include "tests/browser/browser_test_support.h"
#include "tests/support/authoring_commands.h"
#include "tests/support/fixture_site_process.h"
#include "tests/support/test_files.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// The agent's answers: one no-op per step, every step complete, the goal met.
std::vector<ordered_json> AgentRules() {
  // Each rule matches a section header of an agent prompt. The action choice is always noop, the
  // step check always reports the step complete, and the goal check is always met. Every test
  // therefore passes without taking an action.
  return {AnswerRule("### ALLOWED ACTIONS", {{"action_name", "noop"},
                                             {"params", ordered_json::object()},
                                             {"reason", "r"},
                                             {"memory", ""}}),
          AnswerRule("### PREVIOUS PAGE DATA",
                     {{"step_complete", true}, {"reason", "done"}, {"step_summary", "s"}}),
          AnswerRule("### TEST DEFINITION",
                     {{"goal_met", true}, {"reason", "met"}, {"final_summary", "all good"}})};
}

// The surrounding spaces let the options sit between other arguments when the command line is
// concatenated.
std::string BrowserOptions() {
  return " --headless --disable-video-recording --browser-executable " +
         std::string(CHROMIUM_EXECUTABLE) + " ";
}

// A complete test case in the shape the generator returns; the id also forms the case's name.
ordered_json GeneratedCase(const std::string& id) {
  return {{"test_case_id", id},
          {"test_case_name", "Home - links - " + id},
          {"overall_description", "Checks the home page"},
          {"validation_conditions", "The list of pages is shown"},
          {"test_steps", {"Look at the list of pages"}},
          {"expected_test_input_parameters", ordered_json::array()},
          {"priority_reason", "High"},
          {"if_fails_why_fix", "f"},
          {"probable_impact", "i"},
          {"probable_cause", "c"},
          {"route_to_engineer", "web"}};
}

TEST(AuthoringBrowserTest, DynamicChecksGenerateAndRunIntoTheSavedRun) {
  FixtureSiteProcess site;
  TempDir data;
  // Creates an earlier run folder with its meta. The command writes into this folder, and the
  // meta's app_name stays "APP" while the test cases take the command's --app-name.
  const fs::path run =
      SavedRun(data.path(), "team/r1", site.Url127() + "/index.html", {{"app_name", "APP"}});
  // Two cases share an id, and a third has a long id that starts with a parent-directory step.
  // This checks that duplicate ids get a suffix and that an id is cut to length.
  std::vector<ordered_json> rules = {
      AnswerRule(CLASSIFY_PROMPT, {{"website_type", "directory"}, {"page_type", "home page"}}),
      AnswerRule(GENERATE_PROMPT,
                 ordered_json::array({GeneratedCase("home_links"), GeneratedCase("home_links"),
                                      GeneratedCase("../" + std::string(45, 'z'))}))};
  for (auto& rule : AgentRules()) rules.push_back(rule);
  FakeAiProcess fake(Scenario(rules));
  auto result = RunProgram(Vantrel(fake, "dynamic-checks") + BrowserOptions() + "--data-dir " +
                           Quoted(data.path()) + " --run-id team/r1 --app-name shop --label home");
  // On failure the program's output is printed with the assertion.
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_THAT(result.out,
              HasSubstr("Begin dynamic checks process.\nPreparing information.\nRunning ...\n"
                        "Process complete.\nRun folder: " +
                        run.string() +
                        "\nFiles: ai_gen_dynamic_checks.json, ai_exec_results/, "
                        "dynamic_checks.log\nTests: 3 passed (3 without any action), 0 failed\n"));
  // Stderr counts tests as each one starts, from 0/3 up to 3/3.
  EXPECT_THAT(result.err, HasSubstr("Dynamic checks · writing test cases\n"
                                    "Dynamic checks · test 0/3\n"
                                    "Dynamic checks · test 1/3: Home - links - home_links\n"));
  EXPECT_THAT(result.err, HasSubstr("Dynamic checks · test 3/3\n"));

  const ordered_json generated = ReadJsonFile(run / "ai_gen_dynamic_checks.json");
  ASSERT_EQ(generated.size(), 3u);
  // Each saved case must keep the generator's fields plus those the command adds: the AI's id,
  // key, url, website and page type, test type, app name and label.
  const std::vector<std::string> keys = {"test_case_id",
                                         "tc_case_id_ai",
                                         "test_case_name",
                                         "overall_description",
                                         "validation_conditions",
                                         "test_steps",
                                         "expected_test_input_parameters",
                                         "priority_reason",
                                         "if_fails_why_fix",
                                         "probable_impact",
                                         "probable_cause",
                                         "route_to_engineer",
                                         "key",
                                         "url",
                                         "website_type",
                                         "page_type",
                                         "test_type",
                                         "app_name",
                                         "label"};
  for (const auto& test_case : generated) {
    for (const auto& key : keys) EXPECT_TRUE(test_case.contains(key)) << key;
    EXPECT_EQ(test_case["url"], site.Url127() + "/index.html");
    EXPECT_EQ(test_case["app_name"], "shop");
    EXPECT_EQ(test_case["label"], "home");
    EXPECT_EQ(test_case["page_type"], "home page");
  }
  const std::string climbing = "../" + std::string(37, 'z');  // cut to 40 characters
  // The second case with a duplicate id gets the suffix _1.
  EXPECT_EQ(generated[1]["test_case_id"], "home_links_1");
  // The climbing id is kept as text, yet TestCaseResultsDir still places its results folder
  // directly under ai_exec_results, as the loop checks.
  EXPECT_EQ(generated[2]["test_case_id"], climbing);
  for (const std::string id : {"home_links", "home_links_1", climbing.c_str()}) {
    const fs::path results = TestCaseResultsDir(run, id);
    EXPECT_EQ(results.parent_path(), run / "ai_exec_results");
    ASSERT_TRUE(fs::is_regular_file(results / "results.json")) << id;
    EXPECT_EQ(ReadJsonFile(results / "results.json")["success"], true) << id;
    EXPECT_EQ(ReadJsonFile(results / "test_info.json")["app_name"], "shop");
  }
  // The scratch folder used during the run is gone once the command ends.
  EXPECT_FALSE(fs::exists(run / "scratch"));
  const ordered_json meta = ReadJsonFile(run / "meta.json");
  EXPECT_TRUE(meta["dynamic_time"].is_number());
  EXPECT_EQ(meta["app_name"], "APP");
  // Each log line has a prefix before the quoted part, so only the tail is matched.
  const std::string log = ReadFile(run / "dynamic_checks.log");
  EXPECT_THAT(log, HasSubstr(" - Corwin] Begin dynamic checks.\n"));
  EXPECT_THAT(log, HasSubstr(" - Corwin] Total dynamic checks: 3\n"));
  EXPECT_THAT(log, HasSubstr(" - Corwin] Dynamic checks complete.\n"));
}

TEST(AuthoringBrowserTest, CustomTestsRunAnImportedTestAgainstTheGivenUrl) {
  FixtureSiteProcess site;
  TempDir data;
  ordered_json imported = GeneratedCase("imported");
  // The file's url differs from the command line's; test_info shows the command line's url is the
  // one used.
  imported["url"] = "https://elsewhere.example/";
  // A step written as JSON text must reach the agent's prompt unchanged.
  imported["test_steps"] = {
      "{\"action\": \"look\", \"at\": \"the list\"}"};  // an imported step list of objects
  ordered_json other = GeneratedCase("other");
  // Two tests are stored, and --test-key k1 picks only the first, so no results folder appears for
  // the second.
  WriteJsonFile(data.path() / "tests.json", {{"k1", imported}, {"k2", other}});
  fs::create_directories(data.path() / "r7");
  // The run folder exists beforehand with nothing but its run id.
  WriteJsonFile(data.path() / "r7" / "meta.json", {{"run_id", "r7"}});
  FakeAiProcess fake(Scenario(AgentRules()));
  const std::string url = site.Url127() + "/index.html";
  auto result = RunProgram(Vantrel(fake, "custom-tests") + BrowserOptions() + "--data-dir " +
                           Quoted(data.path()) + " --run-id r7 " + url + " --tests-file " +
                           Quoted(data.path() / "tests.json") + " --test-key k1");
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_THAT(result.out,
              HasSubstr("Begin custom tests process.\nPreparing information.\nTests loaded: 1\n"
                        "Running ...\nProcess complete.\n"));
  // The model answered every step with noop: its pass is marked as such.
  EXPECT_THAT(result.out,
              HasSubstr("Report: file://" + (data.path() / "r7" / "report.html").string() +
                        "\nRun folder: " + (data.path() / "r7").string() +
                        "\nFiles: report.html, ai_exec_results/, custom_tests.log\n"
                        "Tests: 1 passed (1 without any action), 0 failed\n"
                        "Passed without any action: Home - links - imported\n"));
  // Its report shows the tests, and the report command renders it again.
  EXPECT_THAT(ReadFile(data.path() / "r7" / "report.html"),
              HasSubstr("<span class=\"badge idle\">Passed without any action</span>"));
  // The report command must render the same run again and exit with status 0.
  const ProgramResult again = RunProgram(std::string(VANTREL_BINARY) + " report --data-dir " +
                                         Quoted(data.path()) + " --run-id r7");
  EXPECT_EQ(again.status, 0) << again.out << again.err;
  EXPECT_THAT(result.err, HasSubstr("Custom tests · test 1/1: Home - links - imported\n"));
  const fs::path results = TestCaseResultsDir(data.path() / "r7", "imported");
  EXPECT_EQ(ReadJsonFile(results / "results.json")["success"], true);
  EXPECT_EQ(ReadJsonFile(results / "test_info.json")["test_case"]["url"], url);
  EXPECT_FALSE(fs::exists(TestCaseResultsDir(data.path() / "r7", "other")));
  EXPECT_TRUE(ReadJsonFile(data.path() / "r7" / "meta.json")["custom_tests_time"].is_number());
  EXPECT_FALSE(fs::exists(data.path() / "r7" / "scratch"));
  EXPECT_THAT(ReadFile(data.path() / "r7" / "custom_tests.log"),
              HasSubstr(" - Corwin] Total custom tests: 1\n"));
  EXPECT_THAT(ReadFile(data.path() / "r7" / "custom_tests.log"),
              HasSubstr(" - Corwin] Custom test 1: Home - links - imported\n"));
  // The step reached the agent as its text.
  bool step_seen = false;
  // Looks through every prompt the agent sent for the imported step's JSON text.
  for (const auto& request : fake.Requests()) {
    step_seen |=
        request["prompt"].get<std::string>().find("{\"action\": \"look\"") != std::string::npos;
  }
  EXPECT_TRUE(step_seen);
}

TEST(AuthoringBrowserTest, CustomTestsRunAtOnceKeepTheFileOrderInResultsAndJunit) {
  FixtureSiteProcess site;
  TempDir data;
  // ordered_json keeps insertion order, so the file lists the tests from first to fourth.
  ordered_json tests = ordered_json::object();
  const std::vector<std::string> ids = {"first", "second", "third", "fourth"};
  for (const auto& id : ids) tests["k-" + id] = GeneratedCase(id);
  WriteJsonFile(data.path() / "tests.json", tests);
  // Three at once end in whatever order they end; results and JUnit keep the
  // file's.
  const std::vector<ordered_json> rules = AgentRules();
  FakeAiProcess fake(Scenario(rules));
  // --workers 3 runs up to three tests at once, and --junit writes the JUnit report to the given
  // path.
  auto result = RunProgram(Vantrel(fake, "custom-tests") + BrowserOptions() + "--data-dir " +
                           Quoted(data.path()) + " --run-id r9 " + site.Url127() +
                           "/index.html --tests-file " + Quoted(data.path() / "tests.json") +
                           " --workers 3 --junit " + Quoted(data.path() / "junit.xml"));
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_THAT(result.out, HasSubstr("Tests: 4 passed (4 without any action), 0 failed\n"));
  // The first progress line shows none done and three running.
  EXPECT_THAT(result.err, HasSubstr("Custom tests · tests 0/4 · 3 running\n"));
  // Each test's line comes when it ends.
  for (const auto& id : ids)
    EXPECT_THAT(result.err, HasSubstr(" passed: Home - links - " + id + "\n"));
  for (const auto& id : ids) {
    EXPECT_EQ(ReadJsonFile(TestCaseResultsDir(data.path() / "r9", id) / "results.json")["success"],
              true)
        << id;
  }
  const std::string junit = ReadFile(data.path() / "junit.xml");
  // Each name is searched from the previous match onward, so a name that appears before the last
  // one found fails the order check.
  std::size_t at = 0;
  for (const auto& id : ids) {
    const std::size_t found = junit.find("Home - links - " + id, at);
    ASSERT_NE(found, std::string::npos) << id << " missing or out of order:\n" << junit;
    at = found;
  }
}

TEST(AuthoringBrowserTest, CustomTestsWithLongAndNonAsciiIdsPass) {
  FixtureSiteProcess site;
  TempDir data;
  std::string umlauts, kanji;
  for (int i = 0; i < 40; ++i) umlauts += "\xC3\xBC";                // "ü" x 40
  for (int i = 0; i < 20; ++i) kanji += "\xE6\x97\xA5\xE6\x9C\xAC";  // "日本" x 20
  // A 230-character id and two multibyte ids, each of which must still map to a results folder.
  const std::vector<std::string> ids = {std::string(230, 'a'), umlauts, kanji};
  ordered_json tests = ordered_json::object();
  for (std::size_t i = 0; i < ids.size(); ++i)
    tests["k" + std::to_string(i)] = GeneratedCase(ids[i]);
  WriteJsonFile(data.path() / "tests.json", tests);
  FakeAiProcess fake(Scenario(AgentRules()));
  auto result = RunProgram(Vantrel(fake, "custom-tests") + BrowserOptions() + "--data-dir " +
                           Quoted(data.path()) + " --run-id r3 " + site.Url127() +
                           "/index.html --tests-file " + Quoted(data.path() / "tests.json") +
                           " --workers 2 --junit " + Quoted(data.path() / "junit.xml"));
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_THAT(result.out, HasSubstr("Tests: 3 passed (3 without any action), 0 failed\n"));
  EXPECT_THAT(ReadFile(data.path() / "junit.xml"), Not(HasSubstr("<failure")));
  for (const auto& id : ids) {
    const fs::path results = TestCaseResultsDir(data.path() / "r3", id);
    EXPECT_EQ(ReadJsonFile(results / "results.json")["success"], true) << id;
    // test_info keeps the full id unchanged, whatever the results folder is called.
    EXPECT_EQ(ReadJsonFile(results / "test_info.json")["test_case"]["test_case_id"], id);
  }
}

TEST(AuthoringBrowserTest, AWorkersValueOutsideOneToSixteenIsRefused) {
  TempDir data;
  FakeAiProcess fake(Scenario({}));
  const std::string command = Vantrel(fake, "custom-tests") + "--data-dir " + Quoted(data.path()) +
                              " --run-id r1 https://example.test ";
  // On the command line, a usage error of the parser.
  for (const std::string value : {"0", "17", "many"}) {
    SCOPED_TRACE(value);
    auto result = RunProgram(command + "--workers " + value);
    EXPECT_EQ(result.status, 2) << result.out << result.err;
    EXPECT_THAT(result.out + result.err, HasSubstr("--workers"));
  }
  // The same bound read from a config file is checked after parsing, so it fails with status 3 and
  // its own message.
  WriteJsonFile(data.path() / "cfg.json", {{"workers", "0"}});
  auto result = RunProgram(command + "--cfg " + Quoted(data.path() / "cfg.json"));
  EXPECT_EQ(result.status, 3) << result.out << result.err;
  EXPECT_THAT(result.out + result.err,
              HasSubstr("Workers must be an integer from 1 to 16; found: 0"));
}

}  // namespace
}  // namespace vantrel::testing
