// The scrape command's argument rules and run folders, run as a user runs
// the built program. Every case here stops before a browser starts: either
// on its arguments or on a setup prompt that the fake AI cannot convert.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "support/json_write.h"
#include "support/version.h"
#include "tests/support/fake_ai_client.h"
#include "tests/support/run_program.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const char* SETUP_PROMPT = "log in as the demo user";

// No credentials in the environment; the Anthropic address is the fake's.
std::string Command(const FakeAiProcess& fake, const TempDir& data) {
  return "env -u ANTHROPIC_API_KEY -u OPENAI_API_KEY -u GEMINI_API_KEY -u AZURE_OPENAI_API_KEY "
         "-u GOOGLE_APPLICATION_CREDENTIALS ANTHROPIC_BASE_URL=" +
         fake.base_url() + " " VANTREL_BINARY " scrape --anthropic-key " + FAKE_ANTHROPIC_KEY +
         " --data-dir '" + data.path().string() + "' ";
}

// The conversion answer is no setup script, so the run ends right after the
// run folder, its log and meta.json are made.
ordered_json UnconvertibleSetup() {
  return Scenario({{{"match", SETUP_PROMPT}, {"answer", {{"steps", "not a list"}}}}});
}

std::vector<fs::path> Entries(const fs::path& folder) {
  std::vector<fs::path> entries;
  for (const auto& entry : fs::directory_iterator(folder)) entries.push_back(entry.path());
  std::sort(entries.begin(), entries.end());
  return entries;
}

TEST(ScrapeCommandTest, BadArgumentsFailBeforeAnyFolderOrRequest) {
  FakeAiProcess fake(Scenario({}));
  TempDir data, files;
  fs::create_directories(data.path() / "taken");
  fs::create_directories(files.path() / "script.json");
  struct Case {
    std::string options;
    std::string message;
    int status = 3;  // 2: a usage error
  };
  const Case cases[] = {
      {"", "No url provided ... required.", 2},
      {"nohost", "Invalid url provided: https://nohost"},
      {"http://", "Invalid url provided: http://"},
      {"example.com --setup-script-file '" + (files.path() / "missing.json").string() + "'",
       "Setup script file path was provided but does not exists: " +
           (files.path() / "missing.json").string()},
      {"example.com --setup-script-file '" + (files.path() / "script.json").string() + "'",
       "Setup script file path was provided and exists, but is not a file: " +
           (files.path() / "script.json").string()},
      {"example.com --max-actions -1", "Invalid max actions (-1); must be at least 1."},
      {"example.com --run-id taken",
       "Output directory already exists: " + (data.path() / "taken").string()},
  };
  for (const auto& c : cases) {
    auto result = RunProgram(Command(fake, data) + c.options);
    EXPECT_EQ(result.status, c.status) << c.options;
    EXPECT_THAT(result.out, HasSubstr("Begin scrape process.\nPreparing information.\n"));
    EXPECT_THAT(result.err, HasSubstr("ERROR: " + c.message + "\n")) << c.options;
  }
  EXPECT_EQ(Entries(data.path()), std::vector<fs::path>{data.path() / "taken"});
  EXPECT_TRUE(fs::is_empty(data.path() / "taken"));
  EXPECT_TRUE(fake.Requests().empty());
}

TEST(ScrapeCommandTest, WithoutCredentialsItStopsBeforeTheRunFolder) {
  TempDir data;
  // From the data folder, where no default service-account key file is.
  auto result =
      RunProgram("cd '" + data.path().string() +
                 "' && env -u ANTHROPIC_API_KEY -u OPENAI_API_KEY -u GEMINI_API_KEY "
                 "-u AZURE_OPENAI_API_KEY -u GOOGLE_APPLICATION_CREDENTIALS " VANTREL_BINARY
                 " scrape --data-dir '" +
                 data.path().string() + "' --run-id nightly/r1 127.0.0.1:9/shop");
  EXPECT_EQ(result.status, 2) << result.out << result.err;
  EXPECT_THAT(result.err, HasSubstr("ERROR: No AI credentials given"));
  EXPECT_TRUE(fs::is_empty(data.path())) << "nothing is left behind";
}

TEST(ScrapeCommandTest, ASetupPromptWinsOverASetupFileWhetherItExistsOrNot) {
  TempDir files;
  fs::path valid_script = files.path() / "setup.json";
  WriteJsonFile(valid_script, {{"steps", {"Click Sign in"}},
                               {"expected_test_input_parameters", ordered_json::array()}});
  for (const fs::path& script : {valid_script, files.path() / "missing.json"}) {
    FakeAiProcess fake(UnconvertibleSetup());
    TempDir data;
    auto result = RunProgram(Command(fake, data) + "127.0.0.1:9 --run-id r1 --setup-prompt '" +
                             SETUP_PROMPT + "' --setup-script-file '" + script.string() + "'");
    EXPECT_EQ(result.status, 3) << script;
    EXPECT_THAT(result.err, HasSubstr("ERROR: Setup prompt conversion failed.\n"));
    ASSERT_EQ(fake.Requests().size(), 1u) << "the prompt was converted";
    const fs::path run = data.path() / "r1";
    EXPECT_THAT(ReadFile(run / "scrape.log"), HasSubstr(" - Corwin] Converting setup script.\n"));
    EXPECT_THAT(ReadFile(run / "scrape.log"), ::testing::Not(HasSubstr("Loading setup script.")));
    EXPECT_FALSE(fs::exists(run / "scratch"));
  }
}

TEST(ScrapeCommandTest, MetaRecordIsWrittenAtTheStartWithoutAScrapeTime) {
  FakeAiProcess fake(UnconvertibleSetup());
  TempDir data;
  auto result = RunProgram(Command(fake, data) +
                           "127.0.0.1:9 --run-id nightly/r2 --team QA --app-name Shop --label "
                           "Cart --setup-prompt '" +
                           SETUP_PROMPT + "'");
  ASSERT_EQ(result.status, 3) << result.out;
  ordered_json meta = ReadJsonFile(data.path() / "nightly" / "r2" / "meta.json");
  std::vector<std::string> keys;
  for (const auto& field : meta.items()) keys.push_back(field.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"app_name", "label", "run_id", "team", "version",
                                            "created", "last_updated", "scrape_time"}));
  EXPECT_EQ(meta["app_name"], "Shop");
  EXPECT_EQ(meta["label"], "Cart");
  EXPECT_EQ(meta["run_id"], "nightly/r2");
  EXPECT_EQ(meta["team"], "QA");
  EXPECT_EQ(meta["version"], VERSION);
  ASSERT_TRUE(meta["created"].is_number_float());
  EXPECT_EQ(meta["created"], meta["last_updated"]);
  EXPECT_TRUE(meta["scrape_time"].is_null());
}

TEST(ScrapeCommandTest, RunsWithoutARunIdGetFoldersOfTheirOwn) {
  FakeAiProcess fake(UnconvertibleSetup());
  TempDir data;
  for (int run = 0; run < 2; ++run) {
    auto result =
        RunProgram(Command(fake, data) + "127.0.0.1:9 --setup-prompt '" + SETUP_PROMPT + "'");
    EXPECT_EQ(result.status, 3) << result.out;
  }
  std::vector<fs::path> runs = Entries(data.path());
  ASSERT_EQ(runs.size(), 2u);
  for (const auto& run : runs) {
    const std::string id = run.filename().string();
    EXPECT_TRUE(std::regex_match(id, std::regex("[A-Za-z0-9]{22}"))) << id;
    EXPECT_EQ(ReadJsonFile(run / "meta.json")["run_id"], id);
  }
}

}  // namespace
}  // namespace vantrel::testing
