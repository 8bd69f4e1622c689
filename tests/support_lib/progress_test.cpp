// The progress display: its form per environment, the thinning of counted
// steps in logs, the retry notices, and the terminal line that other output
// never splits.
#include "support/progress.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "support/command_progress.h"
#include "support/print.h"
#include "tests/support/terminal_screen.h"

namespace vantrel::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

ProgressOptions Terminal(bool colour = false, int columns = 120) {
  return {
      .mode = ProgressMode::kTerminal, .colour = colour, .columns = [columns] { return columns; }};
}

TEST(ProgressOptionsTest, TheFormFollowsQuietTheTerminalAndTheEnvironment) {
  struct Case {
    bool quiet;
    bool terminal;
    bool output_terminal;
    const char* no_color;
    const char* term;
    ProgressMode mode;
    bool colour;
  };
  const Case cases[] = {
      {false, true, true, nullptr, "xterm", ProgressMode::kTerminal, true},
      {false, true, true, "", "xterm", ProgressMode::kTerminal, true},  // empty NO_COLOR: unset
      {false, true, true, "1", "xterm", ProgressMode::kTerminal, false},
      {false, true, true, nullptr, "dumb", ProgressMode::kLines, false},
      {false, false, true, nullptr, "xterm", ProgressMode::kLines, false},  // a pipe, a CI log
      {false, true, false, nullptr, "xterm", ProgressMode::kLines, false},  // output through tee
      {true, true, true, nullptr, "xterm", ProgressMode::kQuiet, false},
      {true, false, false, nullptr, nullptr, ProgressMode::kQuiet, false},
  };
  for (const auto& c : cases) {
    const ProgressOptions settings = ProgressOptionsFor({.quiet = c.quiet,
                                                         .error_is_terminal = c.terminal,
                                                         .output_is_terminal = c.output_terminal,
                                                         .no_color = c.no_color,
                                                         .term = c.term});
    const std::string name = std::string(c.quiet ? "quiet " : "") +
                             (c.terminal ? "terminal " : "pipe ") +
                             (c.output_terminal ? "output on terminal " : "output piped ") +
                             (c.no_color ? c.no_color : "-") + " " + (c.term ? c.term : "-");
    EXPECT_EQ(settings.mode, c.mode) << name;
    EXPECT_EQ(settings.colour, c.colour) << name;
  }
}

TEST(ProgressLinesTest, ACountedPhasePrintsAboutEveryTenthNotEveryStep) {
  std::ostringstream out;
  Progress progress({.mode = ProgressMode::kLines}, out);
  progress.BeginPhase("Static checks", 3, 7);
  progress.BeginSteps("audits", 200);
  for (int i = 0; i < 200; ++i) progress.StepDone();
  const auto lines = LinesOf(out.str());
  ASSERT_EQ(lines.size(), 12u) << out.str();  // the phase, 0/200, ten tenths
  EXPECT_EQ(lines[0], "3/7 Static checks");
  EXPECT_EQ(lines[1], "3/7 Static checks · audits 0/200");
  EXPECT_EQ(lines[2], "3/7 Static checks · audits 20/200");
  EXPECT_EQ(lines.back(), "3/7 Static checks · audits 200/200");
  EXPECT_THAT(out.str(), Not(HasSubstr("\x1b")));
}

TEST(ProgressLinesTest, SmallBatchesShowEveryStepAndStartedStepsShowTheirName) {
  std::ostringstream out;
  Progress progress({.mode = ProgressMode::kLines}, out);
  progress.BeginPhase("Feedback");
  progress.BeginSteps("feedback", 2);
  progress.StepDone();
  progress.StepDone();
  progress.BeginPhase("Dynamic checks");
  progress.BeginSteps("test", 2);
  progress.StepStarted("Search - Basic");
  progress.StepDone();
  progress.StepStarted("Login - Wrong password");
  progress.StepDone();
  EXPECT_THAT(LinesOf(out.str()),
              ElementsAre("Feedback", "Feedback · feedback 0/2", "Feedback · feedback 1/2",
                          "Feedback · feedback 2/2", "Dynamic checks", "Dynamic checks · test 0/2",
                          "Dynamic checks · test 1/2: Search - Basic",
                          "Dynamic checks · test 2/2: Login - Wrong password",
                          "Dynamic checks · test 2/2"));
}

TEST(ProgressLinesTest, StepsRunningAtOnceShowTheirCountAndEachEndKeepsItsLine) {
  std::ostringstream out;
  Progress progress({.mode = ProgressMode::kLines}, out);
  progress.BeginPhase("Dynamic checks");
  progress.BeginSteps("test", 3, "tests");
  progress.StepStarted("Search");
  progress.StepStarted("Login");
  progress.StepStarted("Cart");
  EXPECT_EQ(progress.Line(), "Dynamic checks · tests 0/3 · 3 running");
  progress.StepEnded("Login", "failed");
  progress.StepEnded("Search", "passed");
  EXPECT_EQ(progress.Line(), "Dynamic checks · test 3/3: Cart");
  progress.StepEnded("Cart", "passed");
  EXPECT_THAT(
      LinesOf(out.str()),
      ElementsAre(
          "Dynamic checks", "Dynamic checks · test 0/3", "Dynamic checks · test 1/3: Search",
          "Dynamic checks · tests 0/3 · 2 running", "Dynamic checks · tests 0/3 · 3 running",
          "Dynamic checks · test 1/3 failed: Login", "Dynamic checks · test 2/3 passed: Search",
          "Dynamic checks · test 3/3 passed: Cart", "Dynamic checks · test 3/3"));
}

TEST(ProgressTerminalTest, AnEndedStepsLineStaysAboveTheRedrawnDisplay) {
  std::ostringstream out;
  Progress progress({.mode = ProgressMode::kTerminal}, out);
  progress.BeginPhase("Custom tests");
  progress.BeginSteps("test", 2, "tests");
  progress.StepStarted("Search");
  progress.StepStarted("Login");
  out.str("");
  progress.StepEnded("Search", "passed");
  EXPECT_EQ(out.str(),
            "\r\x1b[KCustom tests · test 1/2 passed: Search\n"
            "\rCustom tests · test 2/2: Login\x1b[K");
}

TEST(ProgressLinesTest, AWaveOfRetryWaitsPrintsOncePerRetryNumber) {
  std::ostringstream out;
  Progress progress({.mode = ProgressMode::kLines}, out);
  progress.BeginPhase("Static checks");
  const RetryNotice first{.reason = RetryReason::kRateLimited,
                          .retry = 1,
                          .max_retries = 5,
                          .wait = std::chrono::milliseconds(2400)};
  for (int i = 0; i < 30; ++i) progress.RetryWaitStarted(first);
  RetryNotice second = first;
  second.retry = 2;
  second.wait = std::chrono::seconds(4);
  progress.RetryWaitStarted(second);
  for (int i = 0; i < 31; ++i) progress.RetryWaitEnded();
  EXPECT_EQ(progress.Line(), "Static checks");
  progress.RetryWaitStarted(first);  // a later wave after every wait ended
  EXPECT_THAT(
      LinesOf(out.str()),
      ElementsAre("Static checks", "Static checks · rate-limited, retrying in 3 s (retry 1/5)",
                  "Static checks · rate-limited, retrying in 4 s (retry 2/5)",
                  "Static checks · rate-limited, retrying in 3 s (retry 1/5)"));
}

TEST(RetryNoticeTest, EachReasonHasItsWording) {
  struct Case {
    RetryNotice notice;
    std::string text;
  };
  const Case cases[] = {
      {{RetryReason::kRateLimited, 429, 2, 5, std::chrono::milliseconds(3600)},
       "rate-limited, retrying in 4 s (retry 2/5)"},
      {{RetryReason::kServiceError, 503, 1, 5, std::chrono::milliseconds(1200)},
       "service error 503, retrying in 2 s (retry 1/5)"},
      {{RetryReason::kTimedOut, 0, 3, 5, std::chrono::seconds(9)},
       "timed out, retrying in 9 s (retry 3/5)"},
      {{RetryReason::kTimedOut, 0, 1, 1, std::chrono::milliseconds(400)},
       "timed out, retrying in 1 s (retry 1/1)"},  // rounded up
  };
  for (const auto& c : cases) EXPECT_EQ(RetryNoticeText(c.notice), c.text);
}

TEST(ProgressQuietTest, QuietShowsNothingAtAll) {
  std::ostringstream out;
  {
    Progress progress({.mode = ProgressMode::kQuiet}, out);
    progress.BeginPhase("Static checks", 3, 7);
    progress.BeginSteps("audits", 3);
    progress.StepDone();
    ShownRetryWait wait(progress, {});
  }
  EXPECT_EQ(out.str(), "");
}

TEST(ProgressTerminalTest, OneLineIsRedrawnInPlaceAndClearedAtTheEnd) {
  std::ostringstream out;
  Progress progress(Terminal(), out);
  progress.BeginPhase("Static checks", 3, 7);
  progress.BeginSteps("audits", 40);
  for (int i = 0; i < 23; ++i) progress.StepDone();
  {
    ShownRetryWait wait(progress, {.reason = RetryReason::kRateLimited,
                                   .retry = 1,
                                   .max_retries = 5,
                                   .wait = std::chrono::seconds(4)});
    EXPECT_EQ(TerminalScreen(out.str()).Lines(),
              std::vector<std::string>{"3/7 Static checks · audits 23/40 · rate-limited, retrying "
                                       "in 4 s (retry 1/5)"});
  }
  EXPECT_EQ(TerminalScreen(out.str()).Lines(),
            std::vector<std::string>{"3/7 Static checks · audits 23/40"});
  EXPECT_THAT(out.str(), Not(HasSubstr("\n")));
  progress.Finish();
  EXPECT_TRUE(TerminalScreen(out.str()).Lines().empty()) << out.str();
  const std::size_t size = out.str().size();
  progress.StepDone();  // nothing shows after the end
  EXPECT_EQ(out.str().size(), size);
}

TEST(ProgressTerminalTest, OtherOutputClearsTheLineFirstAndTheLineComesBackAfterIt) {
  std::ostringstream screen;  // the display and the other stream share one terminal
  Progress progress(Terminal(), screen);
  ProgressGuardedBuffer guarded(screen.rdbuf(), progress);
  std::ostream other(&guarded);
  progress.BeginPhase("Static checks");
  progress.BeginSteps("audits", 4);
  other << "[20260101_000000 - Corwin] Performing static checks." << std::endl;
  progress.StepDone();
  other << "Half a line";  // not ended: the display must wait for its end
  other.flush();
  progress.StepDone();
  EXPECT_EQ(TerminalScreen(screen.str()).Lines(),
            (std::vector<std::string>{"[20260101_000000 - Corwin] Performing static checks.",
                                      "Half a line"}));
  other << " and its end." << std::endl;
  EXPECT_EQ(TerminalScreen(screen.str()).Lines(),
            (std::vector<std::string>{"[20260101_000000 - Corwin] Performing static checks.",
                                      "Half a line and its end.", "Static checks · audits 2/4"}));
  progress.Finish();
  EXPECT_EQ(TerminalScreen(screen.str()).Lines().size(), 2u);
}

TEST(ProgressTerminalTest, TheLineFitsTheTerminalAndColourIsOnlyAnAccent) {
  std::ostringstream plain;
  Progress narrow(Terminal(false, 30), plain);
  narrow.BeginPhase("Dynamic checks", 5, 7);
  narrow.BeginSteps("test", 20);
  narrow.StepStarted("Search - Basic search with a very long name");
  const auto lines = TerminalScreen(plain.str()).Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "5/7 Dynamic checks · test 1/…");
  EXPECT_THAT(plain.str(), Not(HasSubstr("\x1b[3")));

  std::ostringstream coloured;
  Progress accent(Terminal(true), coloured);
  accent.BeginPhase("Capture", 2, 7);
  accent.Activity("launching the browser");
  EXPECT_THAT(coloured.str(), HasSubstr("\x1b[36m2/7 Capture\x1b[0m · launching the browser"));
}

TEST(CountingPrintProgressTest, ABatchCountsOnTheDisplayAsItsTasksFinish) {
  std::ostringstream out;
  Progress progress({.mode = ProgressMode::kLines}, out);
  CountingPrint print(nullptr, 3);
  print.ShowOn(progress, "reviews");
  print("Completed");
  print("Failed");
  EXPECT_EQ(progress.Line(), "reviews 2/3");
}

// Work run without a display still names its phase (the spend ledger counts
// under it); a quiet command's display does too.
TEST(QuietProgressTest, NamesThePhaseAndShowsNothing) {
  QuietProgress quiet;
  quiet.BeginPhase("Import");
  EXPECT_EQ(quiet.Line(), "Import");
  ::testing::internal::CaptureStderr();
  {
    CommandProgress display(true);
    display.progress().BeginPhase("Import");
    EXPECT_EQ(display.progress().Line(), "Import");
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace vantrel::testing
