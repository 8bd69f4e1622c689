#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <stdexcept>

#include "support/printing_log.h"
#include "tests/support/test_files.h"

namespace vantrel {
namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;
using vantrel::testing::ReadFile;
using vantrel::testing::TempDir;
using vantrel::testing::WriteFile;

TEST(ConsoleLogTest, PrefixesTheAgentOnlyWhenGiven) {
  ConsoleLog log;
  CaptureStdout();
  log.Write("Begin generating feedback.");
  log.Write("1 / 3 - GENERAL success", "corwin");
  EXPECT_EQ(GetCapturedStdout(), "Begin generating feedback.\n[corwin] 1 / 3 - GENERAL success\n");
}

TEST(FileLogTest, WritesTimestampedLinesWithItsOwnAgentAndNothingAfterClose) {
  TempDir dir;
  auto path = dir.path() / "run.log";
  WriteFile(path, "old content\n");
  FileLog log(path);
  log.Write("Begin generating feedback.");
  log.Write("shard done", "corwin");
  log.Close();
  log.Write("after close");
  log.Close();
  std::string text = ReadFile(path);
  EXPECT_TRUE(std::regex_match(text, std::regex("\\[\\d{8}_\\d{6} - Corwin\\] Begin generating "
                                                "feedback\\.\n\\[\\d{8}_\\d{6} - corwin\\] shard "
                                                "done\n")))
      << text;
}

// A run ended by SIGKILL (a CI time-out) never closes its log.
TEST(FileLogTest, LinesReachTheFileBeforeTheLogIsClosed) {
  TempDir dir;
  auto path = dir.path() / "scrape.log";
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    FileLog log(path);
    log.Write("Scraping page.");
    raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_THAT(ReadFile(path), ::testing::EndsWith("] Scraping page.\n"));
}

TEST(FileLogTest, IncludeConsoleEchoesTheFullLine) {
  TempDir dir;
  FileLog log(dir.path() / "run.log", {.lines = {.agent = "Agent"}, .include_console = true});
  CaptureStdout();
  log.Write("hello");
  std::string printed = GetCapturedStdout();
  log.Close();
  EXPECT_THAT(printed, ::testing::MatchesRegex("\\[[0-9_]+ - Agent\\] hello\n"));
  EXPECT_EQ(ReadFile(dir.path() / "run.log"), printed);
}

// A record is for the file alone: the console log drops it, and a file log
// that echoes its lines does not echo it.
TEST(FileLogTest, RecordsReachTheFileOnly) {
  TempDir dir;
  FileLog log(dir.path() / "run.log", {.lines = {.agent = "Agent"}, .include_console = true});
  ConsoleLog console;
  CaptureStdout();
  log.Record("the whole message");
  console.Record("the whole message");
  EXPECT_EQ(GetCapturedStdout(), "");
  log.Close();
  EXPECT_THAT(ReadFile(dir.path() / "run.log"),
              ::testing::MatchesRegex("\\[[0-9_]+ - Agent\\] the whole message\n"));
}

TEST(FileLogTest, RefusesEmptyPathsAndFolders) {
  TempDir dir;
  EXPECT_THROW(
      {
        try {
          FileLog log("");
        } catch (const std::exception& e) {
          EXPECT_STREQ(e.what(), "Path to log is invalid: ");
          throw;
        }
      },
      std::exception);
  try {
    FileLog log(dir.path());
    FAIL() << "a folder was accepted";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()),
              "Path to log already exists and is a directory: " + dir.path().string());
  }
}

// The error rule, as a table of flag combinations and reports.
TEST(LogErrorRuleTest, PrintsByDebugFlags) {
  std::runtime_error failure("boom");
  struct Case {
    bool debug;
    bool ai_debug;
    ErrorReport report;
    std::string expected;
  };
  const Case cases[] = {
      {false, false, {.msg = "m", .msg_ai = "ai", .exp = &failure, .trace_info = "t"}, ""},
      {false, true, {.msg = "m", .msg_ai = "ai", .exp = &failure}, "ai\n"},
      {false, true, {.msg = "m"}, ""},
      {true,
       false,
       {.msg = "m", .msg_ai = "ai", .exp = &failure, .trace_info = "t"},
       "[ERROR] m\nboom\nt\n"},
      {true, true, {.msg = "m", .msg_ai = "ai"}, "[ERROR] m\nai\n"},
      {true, true, {.msg_ai = "ai"}, "[ERROR] ai\n"},
      {true, false, {.msg = ""}, "[ERROR] \n"},
      {true, false, {.exp = &failure, .agent = "x"}, "[x] boom\n"},
  };
  for (const auto& c : cases) {
    ConsoleLog log({.debug = c.debug, .ai_debug = c.ai_debug});
    CaptureStdout();
    log.OnError(c.report);
    EXPECT_EQ(GetCapturedStdout(), c.expected) << "debug=" << c.debug << " ai_debug=" << c.ai_debug;
  }
}

TEST(LogTest, SilentLogPrintsNothing) {
  CaptureStdout();
  Log::Silent().Write("x", "y");
  Log::Silent().OnError({.msg = "m"});
  EXPECT_EQ(GetCapturedStdout(), "");
}

}  // namespace
}  // namespace vantrel
