// Farewells run when the program is interrupted, before it stops; one that
// hangs does not keep the program from stopping.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "support/event_loop.h"
#include "support/farewell_on_interrupt.h"
#include "tests/support/test_files.h"

namespace vantrel {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

Task<void> WriteAfter(fs::path file, std::chrono::milliseconds wait) {
  co_await SleepFor(wait);
  testing::WriteFile(file, "said");
}

// The command at work when the signal comes, with one farewell registered.
void InterruptedWhileAtWork(const fs::path& file, std::chrono::milliseconds farewell_takes) {
  RunToCompletion([&]() -> Task<void> {
    const interruption::FarewellOnInterrupt farewell(
        [&] { return WriteAfter(file, farewell_takes); });
    std::raise(SIGINT);
    co_await SleepFor(60s);
  }());
}

TEST(FarewellTest, RunsBeforeTheProgramStopsAndIsCutOffAtItsDeadline) {
  struct Case {
    std::chrono::milliseconds takes;
    bool said;
  };
  for (const Case& c : {Case{100ms, true}, Case{60s, false}}) {
    SCOPED_TRACE(c.takes.count());
    testing::TempDir dir;
    const fs::path file = dir.path() / "farewell.txt";
    EXPECT_EXIT(InterruptedWhileAtWork(file, c.takes), ::testing::ExitedWithCode(130),
                "Interrupted by SIGINT: stopping.");
    EXPECT_EQ(fs::exists(file), c.said);
  }
}

}  // namespace
}  // namespace vantrel
