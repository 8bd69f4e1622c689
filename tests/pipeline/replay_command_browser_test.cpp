// custom-tests keeps each passing test's recording beside the tests file,
// replays from it with --replay, heals on a changed page (failing the run
// with --fail-on-drift) and runs a test with the agent when its recording
// cannot be trusted: real Chromium, the driver, the fake AI service and the
// fixture website.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/browser/browser_test_support.h"
#include "tests/support/authoring_commands.h"
#include "tests/support/fixture_site_process.h"
#include "tests/support/sign_in_agent.h"
#include "tests/support/test_files.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

TEST(ReplayCommandTest, CustomTestsKeepReplayAndHealRecordings) {
  FixtureSiteProcess site;
  TempDir data;
  const fs::path tests = data.path() / "tests.json";
  const fs::path kept = data.path() / "tests.replays.json";
  WriteJsonFile(tests, {{"first", SignInTestCase("first")}});
  FakeAiProcess fake(Scenario(SignInAgentRules()));
  const std::string page = site.Url127() + REPLAY_LOGIN_PAGE;
  const auto custom_tests = [&](const std::string& run_id, const std::string& url,
                                const std::string& options) {
    return RunProgram(Vantrel(fake, "custom-tests") + " --headless --disable-video-recording " +
                      "--browser-executable " + CHROMIUM_EXECUTABLE + " --data-dir " +
                      Quoted(data.path()) + " --run-id " + run_id + " '" + url + "' --tests-file " +
                      Quoted(tests) + " " + options);
  };

  auto result = custom_tests("r1", page, "");
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_THAT(result.out, Not(HasSubstr("replayed")));
  ASSERT_TRUE(fs::is_regular_file(kept));
  EXPECT_THAT(ReadFile(kept), Not(HasSubstr("secret")));
  const std::string recorded = ReadFile(kept);

  std::size_t requests = fake.Requests().size();
  result = custom_tests("r2", page,
                        "--replay --fail-on-drift --junit " + Quoted(data.path() / "junit.xml"));
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_THAT(result.out, HasSubstr("Tests: 1 passed, 0 failed\n"
                                    "Tests: 1 replayed, 0 healed, 0 failed; AI requests: 0 "
                                    "(saved 9)\n"));
  EXPECT_EQ(fake.Requests().size(), requests);
  const std::string junit = ReadFile(data.path() / "junit.xml");
  EXPECT_THAT(junit, HasSubstr("<property name=\"replay_replayed_tests\" value=\"1\"/>"));
  EXPECT_THAT(junit, HasSubstr("Replay: 3 steps replayed, 0 healed, 0 failed; AI requests: 0"));
  EXPECT_EQ(ReadJsonFile(data.path() / "r2" / "usage.json")["replay"],
            ordered_json({{"replayed_tests", 1},
                          {"healed_tests", 0},
                          {"failed_tests", 0},
                          {"healed_steps", 0},
                          {"ai_requests", 0},
                          {"ai_requests_saved", 9}}));
  EXPECT_FALSE(ReadJsonFile(data.path() / "r1" / "usage.json").contains("replay"));

  requests = fake.Requests().size();
  result = custom_tests("r3", page + "?variant=renamed", "--replay --fail-on-drift");
  EXPECT_EQ(result.status, 1) << result.out << result.err;
  EXPECT_THAT(result.out, HasSubstr("Tests: 0 replayed, 1 healed, 0 failed; AI requests: 3 "
                                    "(saved 6)\n"));
  EXPECT_THAT(result.out + result.err,
              HasSubstr("Gate failed: 1 replayed step drifted and was healed (--fail-on-drift)."));
  EXPECT_EQ(fake.Requests().size(), requests + 3);
  // The healed recording is kept: the test passed.
  EXPECT_THAT(ReadFile(kept), HasSubstr("Log in"));

  struct BadCase {
    const char* name;
    std::string kept;
    std::string line;
    std::string options = "--replay";
  };
  const std::string deep =
      "{\"first\": " + std::string(100'000, '[') + std::string(100'000, ']') + "}";
  ordered_json edited = ReadJsonFile(kept);
  edited["first"]["steps"][1]["text"] = "Enter the user name somebody";
  const std::vector<BadCase> cases = {
      {"hand-edited", ToFileJson(edited),
       "Replay of test first not used (the recording was changed after it was written"},
      // Refused as it is read: copying or sealing it would recurse 100,000 deep.
      {"deep", deep, "holds JSON nested deeper than 512 levels"},
      {"deep-not-replayed", deep, "holds JSON nested deeper than 512 levels", ""},
      {"truncated", recorded.substr(0, recorded.size() / 2), "The recordings cannot be read ("},
  };
  for (const auto& bad : cases) {
    SCOPED_TRACE(bad.name);
    const std::string run_id = std::string("bad-") + bad.name;
    WriteFile(kept, bad.kept);
    result = custom_tests(run_id, page, bad.options);
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_THAT(result.out, HasSubstr("Tests: 1 passed, 0 failed\n"));
    EXPECT_THAT(ReadFile(data.path() / run_id / "custom_tests.log"), HasSubstr(bad.line));
    // Nothing is lost: an unreadable file is moved aside, a fresh recording kept.
    EXPECT_NO_THROW(ReadJsonFile(kept)["first"]);
  }
  EXPECT_EQ(ReadFile(kept.string() + ".unreadable"), recorded.substr(0, recorded.size() / 2));
}

}  // namespace
}  // namespace vantrel::testing
