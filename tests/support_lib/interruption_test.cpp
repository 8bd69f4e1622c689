// Every signal that ends a command (Ctrl+C, SIGTERM, a closed terminal) takes
// the same road: the registered paths go, one line names the signal, and the
// exit code is the shell's 128 + the signal's number.
#include "support/interruption.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "support/event_loop.h"
#include "tests/support/test_files.h"

namespace vantrel {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A command at work on a scratch folder when the signal comes.
void SignalledWhileAtWork(const fs::path& scratch, int signal_number) {
  RunToCompletion([&]() -> Task<void> {
    const interruption::RemovedOnInterrupt scratch_on_interrupt(scratch);
    std::raise(signal_number);
    co_await SleepFor(60s);
  }());
}

TEST(InterruptionTest, EachEndingSignalRemovesTheRegisteredPathsAndExitsWithItsCode) {
  struct Case {
    int signal_number;
    int exit_code;
    const char* line;
  };
  const Case cases[] = {
      {SIGINT, 130, "Interrupted by SIGINT: stopping."},
      {SIGTERM, 143, "Interrupted by SIGTERM: stopping."},
      {SIGHUP, 129, "Interrupted by SIGHUP: stopping."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    testing::TempDir dir;
    const fs::path scratch = dir.path() / "scratch";
    fs::create_directories(scratch / "profile");
    testing::WriteFile(scratch / "profile" / "partial.webm", "half a video");
    EXPECT_EXIT(SignalledWhileAtWork(scratch, c.signal_number),
                ::testing::ExitedWithCode(c.exit_code), c.line);
    EXPECT_FALSE(fs::exists(scratch));
    EXPECT_TRUE(fs::exists(dir.path()));
  }
}

}  // namespace
}  // namespace vantrel
