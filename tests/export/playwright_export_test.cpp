// The export of a saved run's tests as Playwright Test files: which
// recordings are trusted, what is said of the others, and what the project
// around the test files holds.
#include "export/playwright_export.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "agent/case_folder.h"
#include "agent/replay_drift.h"
#include "export/playwright_test_file.h"
#include "support/json_write.h"
#include "support/version.h"
#include "tests/export/result_validators.h"
#include "tests/support/test_files.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* SITE = "http://127.0.0.1:8123";
constexpr const char* SECRET = "s3cr3t-value";

ElementFingerprint Field(const std::string& id) {
  return {.tag = "input", .id = id, .name = id, .type = "text", .xpath = "/html/body/input"};
}

Recording SignInRecording(const std::string& id) {
  const PageFingerprint blank{.url = "about:blank"};
  const PageFingerprint form{.url = std::string(SITE) + "/login.html",
                             .title = "Login",
                             .labels = {"button:Sign in", "input:password"}};
  const PageFingerprint account{
      .url = std::string(SITE) + "/account", .title = "Account", .labels = {"a:Sign out"}};
  ElementFingerprint button{.tag = "button", .type = "submit", .text = "Sign in"};
  return {.test_case_id = id,
          .steps = {{.text = "go_to_url: ${test url}",
                     .actions = {{.name = "go_to_url",
                                  .params = {{"url", {{"template", "${test url}"}}}},
                                  .before = blank,
                                  .after = form,
                                  .status = "ok"}}},
                    {.text = "Enter the password ${password} and sign in",
                     .actions = {{.name = "input_text",
                                  .params = {{"text", {{"template", "${password}"}}}},
                                  .target = Field("password"),
                                  .before = form,
                                  .after = form,
                                  .status = "ok"},
                                 {.name = "click_element",
                                  .params = ordered_json::object(),
                                  .target = button,
                                  .before = form,
                                  .after = account,
                                  .status = "ok"}}}},
          .result = {.success = true, .reason = "signed in", .summary = "signed in"}};
}

// A test folder of the run as the worker leaves it.
void AddTest(const fs::path& run_dir, const std::string& id, bool passed,
             const std::optional<ordered_json>& recording, const std::string& password = SECRET) {
  const fs::path dir = TestCaseResultsDir(run_dir, id);
  fs::create_directories(dir);
  WriteJsonFile(
      dir / TEST_INFO_FILE,
      {{"test_case",
        {{"test_case_id", id},
         {"test_case_name", "Sign in \"" + id + "\""},
         {"overall_description", std::string("Signs in with ") + SECRET},
         {"validation_conditions", "The account page is shown"},
         {"test_steps", {"Enter the password ${password} and sign in"}},
         {"expected_test_input_parameters", {{{"name", "password"}, {"value", password}}}},
         {"url", std::string(SITE) + "/login.html"}}}});
  WriteJsonFile(dir / TEST_RESULT_FILE, {{"success", passed}, {"reason", ""}, {"summary", ""}});
  if (recording) WriteJsonFile(dir / REPLAY_SCRIPT_FILE, *recording);
}

class PlaywrightExportTest : public ::testing::Test {
 protected:
  fs::path Run() const { return dir_.path() / "run"; }
  fs::path Out() const { return dir_.path() / "exported"; }

  PlaywrightProject Export() {
    return ExportPlaywrightTests(
        {.run_dir = Run(), .out_dir = Out(), .browser = {.executable_path = "/usr/bin/chromium"}},
        console_);
  }

  TempDir dir_;
  std::ostringstream console_;
};

TEST_F(PlaywrightExportTest, OnlyTrustedRecordingsAreExportedAndTheOthersSaySo) {
  AddTest(Run(), "passes", true, SignInRecording("passes").ToJson());
  AddTest(Run(), "failed", false, SignInRecording("failed").ToJson());
  AddTest(Run(), "unrecorded", true, std::nullopt);
  AddTest(Run(), "healed", true, SignInRecording("healed").ToJson());
  Drift healed;
  healed.steps.push_back({.step_num = 2, .outcome = StepOutcome::kHealed});
  WriteJsonFile(TestCaseResultsDir(Run(), "healed") / DRIFT_FILE, healed.ToJson());
  ordered_json edited = SignInRecording("edited").ToJson();
  edited["steps"][1]["text"] = "Enter the password and sign up";
  AddTest(Run(), "edited", true, edited);
  ordered_json older = SignInRecording("older").ToJson();
  older["version"] = "0.0.1";
  AddTest(Run(), "older", true, older);
  Recording recorded_failing = SignInRecording("recorded-failing");
  recorded_failing.result.success = false;
  AddTest(Run(), "recorded-failing", true, recorded_failing.ToJson());

  const PlaywrightProject project = Export();

  ASSERT_EQ(project.test_files.size(), 1u);
  EXPECT_EQ(project.test_files[0].file_name, "passes.spec.ts");
  EXPECT_EQ(project.test_files[0].variables, std::set<std::string>{"TEST_PASSWORD"});
  const std::vector<std::pair<std::string, std::string>> skipped = {
      {"edited", "the recording was changed after it was written (its checksum does not match)"},
      {"failed", "it failed"},
      {"healed",
       "the agent healed 1 of its steps in this replay: a run that passes without healing "
       "records it anew"},
      {"older", "the recording was made by version 0.0.1, this is " + std::string(VERSION)},
      {"recorded-failing", "it was recorded in a failed run"},
      {"unrecorded", "it has no recording"},
  };
  ASSERT_EQ(project.skipped.size(), skipped.size());
  const std::string readme = ReadFile(Out() / "README.md");
  for (std::size_t i = 0; i < skipped.size(); ++i) {
    const auto& [id, reason] = skipped[i];
    EXPECT_EQ(project.skipped[i].test_case_id, id);
    EXPECT_EQ(project.skipped[i].reason, reason);
    EXPECT_THAT(console_.str(), HasSubstr("Test " + id + " not exported: " + reason + ".\n"));
    EXPECT_THAT(readme, HasSubstr("| `" + id + "` | " + reason + " |\n"));
  }
  EXPECT_THAT(console_.str(),
              HasSubstr("Playwright tests: 1 exported, 6 skipped, in " + Out().string() + "\n"));
  EXPECT_THAT(readme, HasSubstr("| `TEST_PASSWORD` | `passes.spec.ts` |\n"));
  EXPECT_THAT(readme, HasSubstr("npm install\nnpx playwright test\n"));
  EXPECT_THAT(readme, HasSubstr("BASE_URL="));
  EXPECT_THAT(readme, HasSubstr("BROWSER_EXECUTABLE="));
}

TEST_F(PlaywrightExportTest, TheTestFileReplaysTheRecordingWithoutItsParameterValues) {
  AddTest(Run(), "passes", true, SignInRecording("passes").ToJson());
  Export();
  const std::string test_file = ReadFile(Out() / "passes.spec.ts");
  for (const char* line : {
           "test('Sign in \"passes\"', async ({ page }) => {\n",
           "  await test.step('go_to_url: /login.html', async () => {\n"
           "    await page.goto('/login.html');\n"
           "    await expect(page).toHaveURL('/login.html');\n"
           "    await expect(page).toHaveTitle('Login');\n"
           "    await expect(page.getByRole('button', { name: 'Sign in', exact: true }).first())"
           ".toBeVisible();\n"
           "  });\n",
           "  await test.step('Enter the password ${password} and sign in', async () => {\n"
           "    // Nothing the user sees names this element: found by its id.\n"
           "    await page.locator('#password').fill(parameter('TEST_PASSWORD'));\n"
           "    await page.getByRole('button', { name: 'Sign in', exact: true }).click();\n"
           "    await expect(page.getByRole('button', { name: 'Sign in', exact: true }))"
           ".toBeHidden();\n"
           "  });\n"
           "\n"
           "  // Validation, judged by the model when the test was recorded: The account page is\n"
           "  // shown. The assertions below check the page it passed on.\n"
           "  await expect(page).toHaveURL('/account');\n"
           "  await expect(page).toHaveTitle('Account');\n"
           "  await expect(page.getByRole('link', { name: 'Sign out', exact: true }).first())"
           ".toBeVisible();\n"
           "});\n",
           "// Signs in with ${password}\n",
       }) {
    EXPECT_THAT(test_file, HasSubstr(line));
  }
  for (const fs::directory_entry& file : fs::directory_iterator(Out()))
    EXPECT_THAT(ReadFile(file.path()), Not(HasSubstr(SECRET))) << file.path();
}

// A recording with every kind of action the agent takes, each on the form.
Recording EveryAction() {
  const PageFingerprint form{
      .url = std::string(SITE) + "/form.html", .title = "Form", .labels = {"button:Send"}};
  const PageFingerprint sent{
      .url = std::string(SITE) + "/form.html?sent=1", .title = "Sent", .labels = {"a:Back"}};
  const auto action = [&](std::string name, ordered_json params,
                          std::optional<ElementFingerprint> target = std::nullopt,
                          std::string status = "ok") {
    return RecordedAction{.name = std::move(name),
                          .params = std::move(params),
                          .target = std::move(target),
                          .before = form,
                          .after = form,
                          .status = std::move(status)};
  };
  ElementFingerprint terms{.tag = "input", .id = "terms", .type = "checkbox"};
  ElementFingerprint option{.tag = "option", .text = "Norway"};
  ElementFingerprint send{.tag = "button", .text = "Send"};
  RecordedAction submit = action("send_keys", {{"keys", "Tab, Enter"}});
  submit.after = sent;
  return {.test_case_id = "every",
          .steps = {{.text = "Fill the form",
                     .actions = {action("scroll_down", ordered_json::object()),
                                 action("click_element", ordered_json::object(), terms),
                                 action("click_element", ordered_json::object(), option),
                                 action("click_element", ordered_json::object(), send, "retry"),
                                 action("wait", {{"wait_time_secs", 1.5}}),
                                 action("verify", {{"text", "The form is filled"}}), submit}},
                    {.text = "Look around",
                     .actions = {action("scroll_up", {{"amount", 300}}),
                                 action("go_back", ordered_json::object()),
                                 action("go_forward", ordered_json::object()),
                                 action("noop", ordered_json::object())}}},
          .result = {.success = true, .reason = "done", .summary = "done"}};
}

TEST_F(PlaywrightExportTest, EveryActionBecomesItsPlaywrightCallAndTheFileTypeChecks) {
  AddTest(Run(), "every", true, EveryAction().ToJson());
  ASSERT_EQ(Export().test_files.size(), 1u) << console_.str();
  const std::string test_file = ReadFile(Out() / "every.spec.ts");
  for (const char* lines : {
           "    // Nothing the user sees names this element: found by its id.\n"
           "    await page.locator('#terms').scrollIntoViewIfNeeded();\n"
           "    // Nothing the user sees names this element: found by its id.\n"
           "    await page.locator('#terms').check();\n",
           "    await page.locator('select', { has: page.getByRole('option', { name: 'Norway', "
           "exact: true }) }).selectOption('Norway');\n",
           "    // Left out: this click_element ended \"retry\" in the recording.\n",
           "    // The recording paused here: the assertions below wait for the page instead.\n",
           "    // Checked by the model when recorded: The form is filled. The page it held on:\n"
           "    await expect(page).toHaveURL('/form.html');\n"
           "    await expect(page).toHaveTitle('Form');\n"
           "    await expect(page.getByRole('button', { name: 'Send', exact: true }).first())"
           ".toBeVisible();\n",
           "    await page.keyboard.press('Tab');\n"
           "    await page.keyboard.press('Enter');\n"
           "    await expect(page).toHaveURL('/form.html?sent=1');\n"
           "    await expect(page).toHaveTitle('Sent');\n"
           "    await expect(page.getByRole('link', { name: 'Back', exact: true }).first())"
           ".toBeVisible();\n"
           "    await expect(page.getByRole('button', { name: 'Send', exact: true }))"
           ".toBeHidden();\n",
           "    await page.evaluate(() => window.scrollBy(0, -(300)));\n"
           "    await page.goBack();\n"
           "    await page.goForward();\n"
           "  });\n",
       }) {
    EXPECT_THAT(test_file, HasSubstr(lines));
  }
  fs::create_directory_symlink(PLAYWRIGHT_TEST_MODULES, Out() / "node_modules");
  const ProgramResult typed = RunProgram(
      "cd '" + Out().string() + "' && " NODE_PROGRAM " node_modules/typescript/bin/tsc -p .");
  EXPECT_EQ(typed.status, 0) << typed.out << typed.err << test_file;
}

TEST_F(PlaywrightExportTest, TheProjectPinsTheDriversPlaywrightAndTheRunsBrowser) {
  AddTest(Run(), "passes", true, SignInRecording("passes").ToJson());
  ExportPlaywrightTests({.run_dir = Run(),
                         .out_dir = Out(),
                         .browser = {.browser_name = "msedge",
                                     .headers = {{"X-Team", "it's us"}},
                                     .user_agent = "Agent/1",
                                     .viewport_dims = std::pair{1024, 640}}},
                        console_);
  const ordered_json driver = ReadJsonFile(DRIVER_MANIFEST);
  const ordered_json package = ReadJsonFile(Out() / "package.json");
  EXPECT_EQ(package["devDependencies"]["@playwright/test"],
            driver["dependencies"]["playwright-core"]);
  const std::string config = ReadFile(Out() / "playwright.config.ts");
  for (const char* line : {
           "    baseURL: process.env.BASE_URL ?? 'http://127.0.0.1:8123',\n",
           "        browserName: 'chromium',\n",
           "        channel: process.env.BROWSER_CHANNEL ?? 'msedge',\n",
           "        launchOptions: { executablePath: process.env.BROWSER_EXECUTABLE },\n",
           "        viewport: { width: 1024, height: 640 },\n",
           "        userAgent: 'Agent/1',\n",
           "          'X-Team': 'it\\'s us',\n",
       }) {
    EXPECT_THAT(config, HasSubstr(line));
  }
}

TEST_F(PlaywrightExportTest, AParameterWithValuesThatDifferIsReadPerTest) {
  AddTest(Run(), "right", true, SignInRecording("right").ToJson());
  AddTest(Run(), "also_right", true, SignInRecording("also_right").ToJson());
  AddTest(Run(), "wrong", true, SignInRecording("wrong").ToJson(), "wrong-password");
  const PlaywrightProject project = Export();
  ASSERT_EQ(project.test_files.size(), 3u);
  EXPECT_EQ(project.test_files[0].variables, std::set<std::string>{"TEST_ALSO_RIGHT_PASSWORD"});
  EXPECT_EQ(project.test_files[1].variables, std::set<std::string>{"TEST_RIGHT_PASSWORD"});
  EXPECT_EQ(project.test_files[2].variables, std::set<std::string>{"TEST_WRONG_PASSWORD"});
  EXPECT_THAT(ReadFile(Out() / "wrong.spec.ts"),
              HasSubstr(".fill(parameter('TEST_WRONG_PASSWORD'))"));
}

TEST(PlaywrightTestFileTest, AddressesOnTheBaseAreWrittenRelativeToIt) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"http://127.0.0.1:8123/account", "/account"},
      {"http://127.0.0.1:8123/login.html?error=1#top", "/login.html?error=1#top"},
      {"http://127.0.0.1:8123", "/"},
      {"http://127.0.0.1:8123?q=1", "/?q=1"},
      {"http://127.0.0.1:81234/other-port", "http://127.0.0.1:81234/other-port"},
      {"https://example.com/", "https://example.com/"},
      {"about:blank", "about:blank"},
  };
  for (const auto& [url, relative] : cases) EXPECT_EQ(RelativeUrl(url, SITE), relative) << url;
}

TEST_F(PlaywrightExportTest, TestFileNamesAreSafeAndBounded) {
  EXPECT_EQ(TestFileName("sign-in_2"), "sign-in_2.spec.ts");
  EXPECT_EQ(TestFileName("sign in/out"), "sign%20in%2Fout.spec.ts");
  EXPECT_EQ(TestFileName(".."), "%2E%2E.spec.ts");
  EXPECT_LE(TestFileName(std::string(400, 'x')).size(), 255u);
}

TEST_F(PlaywrightExportTest, ARunWithoutExecutedTestsIsAnError) {
  fs::create_directories(Run());
  EXPECT_THROW(Export(), Error);
}

}  // namespace
}  // namespace vantrel::testing
