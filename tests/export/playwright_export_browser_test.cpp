// Exported Playwright Test files run with @playwright/test itself: the
// fixture site's login tests, recorded by custom-tests with the fake AI,
// type-check, pass on the page they were recorded on and fail with a
// locator or assertion error on a variant of it without its button.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/json_write.h"
#include "tests/browser/browser_test_support.h"
#include "tests/export/result_validators.h"
#include "tests/support/fake_ai_process.h"
#include "tests/support/fixture_site_process.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The fake's key and address; CI set, so no report opens.
std::string Environment(const FakeAiProcess& fake) {
  return "env -u OPENAI_API_KEY -u GEMINI_API_KEY -u AZURE_OPENAI_API_KEY "
         "-u GOOGLE_APPLICATION_CREDENTIALS CI=1 ANTHROPIC_API_KEY=sk-ant-demo "
         "ANTHROPIC_BASE_URL=" +
         fake.base_url() + " ";
}

// The tests the scenario generates, as a tests file keyed by their ids.
ordered_json LoginTests(const ordered_json& scenario) {
  ordered_json tests = ordered_json::object();
  for (const auto& rule : scenario["rules"]) {
    if (rule["match"] != "comprehensive positive test cases") continue;
    for (const auto& test_case : rule["answer"])
      tests[test_case["test_case_id"].get<std::string>()] = test_case;
  }
  return tests;
}

// Runs the exported suite in folder with the packages the build installed.
ProgramResult RunExported(const fs::path& folder, const std::string& environment) {
  return RunProgram("cd " + Quoted(folder.string()) + " && env " + environment + " " +
                    NODE_PROGRAM + " node_modules/@playwright/test/cli.js test --workers 1 " +
                    "--reporter line");
}

class PlaywrightExportBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(CHROMIUM_EXECUTABLE)) GTEST_SKIP() << "Debian's chromium is not installed";
  }
};

TEST_F(PlaywrightExportBrowserTest, ExportedLoginTestsPassOnTheirPageAndFailWithoutItsButton) {
  FixtureSiteProcess site;
  const ordered_json scenario = ReadJsonFile(SITE_CHECK_SCENARIO);
  FakeAiProcess fake(scenario);
  TempDir work;
  const ordered_json tests = LoginTests(scenario);
  ASSERT_EQ(tests.size(), 2u);
  WriteJsonFile(work.path() / "tests.json", tests);
  const fs::path exported = work.path() / "exported";
  const ProgramResult run =
      RunProgram(Environment(fake) + VANTREL_BINARY " custom-tests " +
                 Quoted(site.Url127() + "/login.html") + " --headless --browser-executable " +
                 CHROMIUM_EXECUTABLE + " --data-dir " + Quoted(work.path().string()) +
                 " --run-id login --tests-file " + Quoted((work.path() / "tests.json").string()) +
                 " --export-tests " + Quoted(exported.string()));
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  ASSERT_THAT(run.out, HasSubstr("Tests: 2 passed, 0 failed\n"));
  ASSERT_THAT(run.out,
              HasSubstr("Playwright tests: 2 exported, 0 skipped, in " + exported.string() + "\n"));

  fs::create_directory_symlink(PLAYWRIGHT_TEST_MODULES, exported / "node_modules");
  const ProgramResult typed = RunProgram("cd " + Quoted(exported.string()) + " && " + NODE_PROGRAM +
                                         " node_modules/typescript/bin/tsc -p .");
  EXPECT_EQ(typed.status, 0) << typed.out << typed.err;

  // One user name for both tests; the password differs, so each test has its own.
  const std::string parameters =
      "TEST_USERNAME=tester TEST_LOGIN_VALID_CREDENTIALS_PASSWORD=secret "
      "TEST_LOGIN_WRONG_PASSWORD_PASSWORD=wrong-password";
  const ProgramResult passed = RunExported(exported, parameters);
  EXPECT_EQ(passed.status, 0) << passed.out << passed.err;
  EXPECT_THAT(passed.out, HasSubstr("2 passed"));

  ServerProcess variant(
      {VANTREL_FIXTURE_SITE_BINARY, "--port", "0", "--root", EXPORT_VARIANT_NO_BUTTON});
  const ProgramResult failed = RunExported(
      exported, parameters + " BASE_URL=http://127.0.0.1:" + std::to_string(variant.port()));
  EXPECT_EQ(failed.status, 1) << failed.out << failed.err;
  EXPECT_THAT(failed.out, HasSubstr("2 failed"));
  EXPECT_THAT(failed.out, HasSubstr("getByRole('button', { name: 'Sign in', exact: true })"));

  // The saved run exports the same files.
  const fs::path again = work.path() / "again";
  const ProgramResult exported_again =
      RunProgram(std::string(VANTREL_BINARY) + " export-tests --data-dir " +
                 Quoted(work.path().string()) + " --run-id login --browser-executable " +
                 CHROMIUM_EXECUTABLE + " --out " + Quoted(again.string()));
  ASSERT_EQ(exported_again.status, 0) << exported_again.out << exported_again.err;
  for (const char* file : {"login_valid_credentials.spec.ts", "login_wrong_password.spec.ts",
                           "playwright.config.ts", "package.json", "tsconfig.json"}) {
    EXPECT_EQ(ReadFile(again / file), ReadFile(exported / file)) << file;
  }
}

// sc, and dynamic-checks on a scraped run, export the tests they generated
// once the tests ran.
TEST_F(PlaywrightExportBrowserTest, ScAndDynamicChecksExportTheTestsTheyGenerated) {
  FixtureSiteProcess site;
  FakeAiProcess fake(ReadJsonFile(SITE_CHECK_SCENARIO));
  TempDir work;
  const std::string browser = " --headless --disable-video-recording --browser-executable " +
                              std::string(CHROMIUM_EXECUTABLE) + " --data-dir " +
                              Quoted(work.path().string());
  const std::string url = Quoted(site.Url127() + "/login.html");
  ASSERT_EQ(RunProgram(Environment(fake) + VANTREL_BINARY " scrape " + url + browser +
                       " --run-id scraped")
                .status,
            0);
  const std::vector<std::pair<std::string, std::string>> commands = {
      {"sc", "sc " + url},
      {"dynamic-checks", "dynamic-checks --run-id scraped"},
  };
  for (const auto& [name, command] : commands) {
    const fs::path exported = work.path() / ("exported-" + name);
    const ProgramResult run = RunProgram(Environment(fake) + VANTREL_BINARY " " + command +
                                         browser + " --export-tests " + Quoted(exported.string()));
    ASSERT_EQ(run.status, 0) << name << run.out << run.err;
    EXPECT_THAT(run.out, HasSubstr("Tests: 2 passed, 0 failed\n")) << name;
    EXPECT_THAT(run.out, HasSubstr("Playwright tests: 2 exported, 0 skipped, in " +
                                   exported.string() + "\n"))
        << name;

    fs::create_directory_symlink(PLAYWRIGHT_TEST_MODULES, exported / "node_modules");
    const ProgramResult passed =
        RunExported(exported,
                    "TEST_USERNAME=tester TEST_LOGIN_VALID_CREDENTIALS_PASSWORD=secret "
                    "TEST_LOGIN_WRONG_PASSWORD_PASSWORD=wrong-password");
    EXPECT_EQ(passed.status, 0) << name << passed.out << passed.err;
    EXPECT_THAT(passed.out, HasSubstr("2 passed")) << name;
  }
}

}  // namespace
}  // namespace vantrel::testing
