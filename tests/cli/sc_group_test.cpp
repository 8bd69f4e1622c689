// The sc option group: every rule of its extraction, and the refusals that
// stop `sc` before anything is created.
#include "cli/sc_group.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/errors.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

ScOptions Extract(std::vector<std::string> words, const ordered_json& source = {}) {
  CLI::App app("test");
  CommandLine line;
  sc_group::GetParser(app, line);
  std::vector<std::string> reversed(words.rbegin(), words.rend());
  app.parse(reversed);
  const ordered_json cfg = source.is_null() ? ordered_json::object() : source;
  return sc_group::Extract(line, Configuration(cfg));
}

const std::string ALL_CHECKS =
    "['accessibility', 'console-logs', 'content', 'element-accessibility', 'element-privacy', "
    "'element-security', 'gdpr', 'genai', 'mobile', 'network-traffic', 'owasp', 'privacy', "
    "'security', 'ui', 'wcag']";

TEST(ScGroupTest, DefaultsAndTheRulesThatAdjustValues) {
  const ScOptions defaults = Extract({"example.com"});
  EXPECT_EQ(defaults.url, "https://example.com");
  EXPECT_EQ(defaults.max_actions, 20);
  EXPECT_EQ(defaults.max_tests, 20);
  EXPECT_EQ(defaults.num_feedback, 3);
  EXPECT_EQ(defaults.workers, 4);
  EXPECT_EQ(defaults.report_max, 50);
  EXPECT_EQ(defaults.report_threshold, 9);
  EXPECT_EQ(defaults.checks.EnabledSet().size(), 15u);
  EXPECT_FALSE(defaults.setup_prompt || defaults.setup_script_file_path ||
               defaults.personas_file_path || defaults.target_icon_url);

  const ScOptions adjusted = Extract({"example.com/shop", "--max-actions", "0", "--num-feedback",
                                      "0", "--report-max", "-1", "--max-tests", "120"});
  EXPECT_EQ(adjusted.url, "https://example.com/shop");
  EXPECT_EQ(adjusted.max_actions, 20);
  EXPECT_EQ(adjusted.num_feedback, 3);
  EXPECT_EQ(adjusted.report_max, 0);
  EXPECT_EQ(adjusted.max_tests, 50);  // capped, with a note

  const ScOptions two = Extract({"example.com", "--checks", "ui,wcag"});
  EXPECT_EQ(two.checks.EnabledSet(), (std::set<std::string>{"ui", "wcag"}));

  // The configuration file's keys, when the command line is silent.
  const ScOptions configured = Extract(
      {},
      {{"url", "http://127.0.0.1:8080/a"}, {"max_tests", 4}, {"checks", "gdpr"}, {"workers", 2}});
  EXPECT_EQ(configured.url, "http://127.0.0.1:8080/a");
  EXPECT_EQ(configured.max_tests, 4);
  EXPECT_EQ(configured.workers, 2);
  EXPECT_EQ(configured.checks.EnabledSet(), (std::set<std::string>{"gdpr"}));
}

TEST(ScGroupTest, TheUrlGetsASchemeOnlyWhenItHasNone) {
  const std::pair<const char*, const char*> cases[] = {
      {"example.com", "https://example.com"},
      {"localhost:8080/a", "https://localhost:8080/a"},
      {"127.0.0.1:8080", "https://127.0.0.1:8080"},
      {"http://127.0.0.1:8080/a", "http://127.0.0.1:8080/a"},
      {"HTTPS://example.com", "HTTPS://example.com"},
  };
  for (const auto& [given, expected] : cases) EXPECT_EQ(Extract({given}).url, expected) << given;
  try {
    Extract({});
    ADD_FAILURE() << "no URL accepted";
  } catch (const ConfigError& refusal) {
    EXPECT_THAT(refusal.what(), ::testing::StartsWith("No URL to check"));
  }
}

TEST(ScGroupTest, LocalFilesBecomeAbsoluteAndTheIconAFileAddress) {
  testing::TempDir dir;
  testing::WriteFile(dir.path() / "icon.png", "png");
  testing::WriteFile(dir.path() / "personas.json", "{}");
  testing::WriteFile(dir.path() / "setup.json", "{}");
  const fs::path previous = fs::current_path();
  fs::current_path(dir.path());
  const ScOptions sc = Extract({"example.com", "--target-icon-url", "icon.png", "--personas-file",
                                "personas.json", "--setup-script-file", "./setup.json"});
  fs::current_path(previous);
  EXPECT_EQ(sc.target_icon_url, "file://" + (dir.path() / "icon.png").string());
  EXPECT_EQ(sc.personas_file_path, dir.path() / "personas.json");
  EXPECT_EQ(sc.setup_script_file_path, dir.path() / "setup.json");
  EXPECT_EQ(Extract({"example.com", "--target-icon-url", "https://cdn.example.com/i.png"})
                .target_icon_url,
            "https://cdn.example.com/i.png");
}

TEST(ScGroupTest, RefusalsNameTheValue) {
  testing::TempDir dir;
  const std::string missing = (dir.path() / "missing.json").string();
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--checks", "ui, wcag"}, "Invalid static check:  wcag\\Available Checks: " + ALL_CHECKS},
      {{"--checks", "foo"}, "Invalid static check: foo\\Available Checks: " + ALL_CHECKS},
      {{"--checks", ""}, "Invalid static check: \\Available Checks: " + ALL_CHECKS},
      {{"--max-tests", "0"}, "Max tests must be a positive value: 0"},
      {{"--max-tests", "-2"}, "Max tests must be a positive value: -2"},
      {{"--report-threshold", "11"}, "Invalid report threshold (11); must be between 1 and 10."},
      {{"--report-threshold", "0"}, "Invalid report threshold (0); must be between 1 and 10."},
      {{"--personas-file", missing},
       "Custom personas file was specified but was not found or not a file: " + missing},
      {{"--setup-script-file", dir.path().string()},
       "Setup script file was specified but was not found or not a file: " + dir.path().string()},
      {{"--target-icon-url", "http://"}, "Invalid url provided for target icon url: http://"},
      {{"--target-icon-url", "no-such-icon.png"},
       "Invalid or missing local file for target icon url: no-such-icon.png"},
      {{"not a host"}, "Invalid url provided: https://not a host"},
      // A scheme is added only where there is none: a mistyped one stays and is refused.
      {{"htp:/example"}, "Invalid url provided: htp:/example"},
      {{"ftp://example.com/"}, "Invalid url provided: ftp://example.com/"},
  };
  for (auto [words, message] : cases) {
    if (words.size() > 1) words.insert(words.begin(), "example.com");
    try {
      Extract(words);
      ADD_FAILURE() << "accepted: " << words.front();
    } catch (const Error& refusal) {
      EXPECT_EQ(refusal.what(), message);
    }
  }
}

// The built program: a refused option leaves no data folder and asks no AI.
TEST(ScGroupTest, OptionErrorsStopTheCommandBeforeAnythingIsCreated) {
  testing::TempDir dir;
  const fs::path data = dir.path() / "data";
  for (const std::string options :
       {"example.com --max-tests 0", "example.com --report-threshold 11",
        "example.com --checks nope", "example.com --run-id ../outside", "'not a host'", ""}) {
    const testing::ProgramResult result = testing::RunProgram(
        "env ANTHROPIC_API_KEY=sk-ant-unused ANTHROPIC_BASE_URL=http://127.0.0.1:9 " VANTREL_BINARY
        " sc --headless --data-dir '" +
        data.string() + "' " + options);
    // Refused option values are usage errors; a refused run id fails the command.
    const int status = options.find("--run-id") == std::string::npos ? 2 : 3;
    EXPECT_EQ(result.status, status) << options << result.out << result.err;
    EXPECT_THAT(result.out + result.err, ::testing::HasSubstr("ERROR")) << options;
    EXPECT_FALSE(fs::exists(data)) << options;
  }
}

}  // namespace
}  // namespace vantrel
