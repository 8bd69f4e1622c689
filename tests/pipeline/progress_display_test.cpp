// The progress display of the built program, on a pseudo-terminal and on a
// pipe: static-checks against the fake AI service, whose first two audit
// requests are rate-limited, so that a retry wait shows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>

#include "support/json_write.h"
#include "tests/support/fake_ai_client.h"
#include "tests/support/run_in_terminal.h"
#include "tests/support/run_program.h"
#include "tests/support/saved_run.h"
#include "tests/support/static_check_fixtures.h"
#include "tests/support/terminal_screen.h"

namespace vantrel::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

const char* RUN_ID = "TEAM/APP/20260101_000000/pages/HOME";

ordered_json RateLimitedScenario() {
  ordered_json limited = {{"match", AUDIT_PROMPT}, {"times", 2}, {"status", 429}};
  return Scenario({limited, Rule(AUDIT_PROMPT, {{"bug_title", "Overlap"}, {"bug_priority", 9}}),
                   Rule(DEDUP_PROMPT, {{"unique_issues", {0, 1}}}),
                   Rule(REVIEW_PROMPT, {{"confidence_score", 10}})});
}

std::filesystem::path SavedRun(const TempDir& data) {
  return SaveCapturedRun(data.path() / RUN_ID);
}

struct Case {
  std::string name;
  bool terminal;
  std::string environment;  // put before the program
  std::string options;      // put after its options
  bool shows_progress;
  bool coloured;
};

std::string CommandLine(const FakeAiProcess& fake, const TempDir& data, const Case& c) {
  return "env -u ANTHROPIC_API_KEY -u OPENAI_API_KEY -u GEMINI_API_KEY -u AZURE_OPENAI_API_KEY "
         "-u GOOGLE_APPLICATION_CREDENTIALS -u NO_COLOR TERM=xterm ANTHROPIC_BASE_URL=" +
         fake.base_url() + " " + c.environment +
         " " VANTREL_BINARY " static-checks --anthropic-key " + FAKE_ANTHROPIC_KEY +
         " --data-dir '" + data.path().string() + "' --run-id " + RUN_ID + " " + c.options;
}

// The lines the command has always printed, then its closing summary.
std::vector<std::string> ExpectedOutputLines(const std::filesystem::path& run) {
  return {"Begin static checks process.",
          "Preparing information.",
          "Running ...",
          "Static checks complete.",
          "Run folder: " + run.string(),
          "Files: issues_reviewed.json, deduplicated_issues.json, executive_summary.json, "
          "all_issues.json, static_checks.log"};
}

TEST(ProgressDisplayTest, StaticChecksOnATerminalOnAPipeQuietAndWithoutColour) {
  TempDir config;
  WriteFile(config.path() / "quiet.json", R"({"quiet": true})");
  const Case cases[] = {
      {"terminal", true, "", "", true, true},
      {"terminal, NO_COLOR", true, "NO_COLOR=1", "", true, false},
      {"terminal, --print", true, "", "--print", true, true},
      {"terminal, --quiet", true, "", "--quiet", false, false},
      {"pipe", false, "", "", true, false},
      {"pipe, --quiet", false, "", "--quiet", false, false},
      {"pipe, quiet in the configuration file", false, "",
       "--cfg '" + (config.path() / "quiet.json").string() + "'", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeAiProcess fake(RateLimitedScenario());
    TempDir data;
    const auto run = SavedRun(data);
    std::string progress;  // what the display wrote
    std::vector<std::string> screen;
    if (c.terminal) {
      const TerminalResult result = RunInTerminal(CommandLine(fake, data, c));
      ASSERT_EQ(result.status, 0) << result.output;
      progress = result.output;
      screen = TerminalScreen(result.output).Lines();
    } else {
      const ProgramResult result = RunProgram(CommandLine(fake, data, c));
      ASSERT_EQ(result.status, 0) << result.out << result.err;
      progress = result.err;
      EXPECT_THAT(result.out + result.err, Not(HasSubstr("\x1b")));
      std::istringstream lines(result.out);
      for (std::string line; std::getline(lines, line);) screen.push_back(line);
    }

    // The command's own lines, whole and in order, and the summary after
    // them; with --print the log's lines come between.
    std::vector<std::string> own = ExpectedOutputLines(run);
    own.push_back("Issues: " + std::to_string(ReadJsonFile(run / "all_issues.json").size()) +
                  " found, 2 after deduplication, 2 passed review (critical 2, high 0, medium 0, "
                  "low 0)");
    auto from = std::find(screen.begin(), screen.end(), own[0]);
    ASSERT_NE(from, screen.end()) << progress;
    if (c.options == "--print") {
      auto at = from;
      for (const auto& line : own) {
        at = std::find(at, screen.end(), line);
        EXPECT_NE(at, screen.end()) << line;
      }
      for (const auto& line : screen) {
        if (line.find(" - Corwin] ") != std::string::npos) EXPECT_EQ(line[0], '[') << line;
      }
    } else {
      EXPECT_EQ(std::vector<std::string>(from, screen.end()), own) << progress;
    }
    // No line of the screen holds a piece of the progress display: it was
    // cleared before every other line and at the end.
    for (const auto& line : screen) EXPECT_THAT(line, Not(HasSubstr("Static checks ·")));
    const std::string shown = std::regex_replace(progress, std::regex("\x1b\\[[0-9;]*m"), "");
    if (c.shows_progress) {
      // The wait of a rate-limited audit, shown beside the count of audits done.
      EXPECT_TRUE(std::regex_search(
          shown, std::regex("Static checks · audits [0-9]+/[0-9]+ · rate-limited, retrying in 1 s "
                            "\\(retry 1/5\\)")));
      EXPECT_THAT(shown, HasSubstr("Static checks · reviews 2/2"));
    } else {
      EXPECT_THAT(shown, Not(HasSubstr("Static checks ·")));
      EXPECT_THAT(shown, Not(HasSubstr("retrying")));
    }
    EXPECT_EQ(progress.find("\r\x1b[K") != std::string::npos, c.terminal && c.shows_progress);
    EXPECT_EQ(progress.find("\x1b[36m") != std::string::npos, c.coloured);
  }
}

}  // namespace
}  // namespace vantrel::testing
