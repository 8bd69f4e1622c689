#include "support/print.h"

#include <gtest/gtest.h>

#include <chrono>

#include "support/error_printer.h"
#include "support/errors.h"
#include "support/event_loop.h"
#include "support/printing_log.h"
#include "support/sleep_spacing.h"

namespace vantrel {
namespace {

using namespace std::chrono_literals;
using ::testing::internal::CaptureStderr;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStderr;
using ::testing::internal::GetCapturedStdout;

// Tasks launched in order 1..4 finish in reverse order by their timers; the
// printer numbers lines by completion.
TEST(CountingPrintTest, NumbersLinesInCompletionOrder) {
  ConsoleLog log;
  CountingPrint progress(&log, 4);
  asio::io_context loop;
  for (int task = 1; task <= 4; ++task) {
    asio::co_spawn(
        loop,
        [&progress, task]() -> Task<void> {
          co_await SleepFor((5 - task) * 15ms);
          progress("task " + std::to_string(task) + " success");
        },
        asio::detached);
  }
  CaptureStdout();
  loop.run();
  EXPECT_EQ(GetCapturedStdout(),
            "[corwin] 1 / 4 - task 4 success\n[corwin] 2 / 4 - task 3 success\n"
            "[corwin] 3 / 4 - task 2 success\n[corwin] 4 / 4 - task 1 success\n");
}

TEST(PrintTest, DefaultsToItsAgentAndIgnoresANullLog) {
  ConsoleLog log;
  CaptureStdout();
  Print("hello", &log);
  Print("nobody hears", nullptr);
  EXPECT_EQ(GetCapturedStdout(), "[rizezo] hello\n");
}

TEST(SleepSpacingTest, WaitsWithinItsBoundsWithoutBlockingTheLoop) {
  asio::io_context loop;
  double drawn = -1;
  bool other_ran = false;
  asio::co_spawn(
      loop,
      []() -> Task<Pause> {
        co_return co_await SleepSpacing(std::chrono::milliseconds(20),
                                        std::chrono::milliseconds(10));
      }(),
      [&](std::exception_ptr, Pause pause) { drawn = pause.count(); });
  asio::co_spawn(
      loop,
      [&]() -> Task<void> {
        other_ran = true;
        co_return;
      },
      asio::detached);
  auto start = std::chrono::steady_clock::now();
  loop.run();
  double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(drawn, 0.02);
  EXPECT_LT(drawn, 0.03);
  EXPECT_GE(elapsed, drawn);
  EXPECT_TRUE(other_ran);
}

TEST(ErrorPrinterTest, PrintsDetailsTraceAndSupportLinesByItsArguments) {
  Branding branding;
  branding.support_email = "help@example.com";
  branding.vendor_url = "https://example.com";
  std::runtime_error failure("bad thing");
  CaptureStderr();
  OnError("ERROR: top", true, &branding, &failure, "frame 0");
  EXPECT_EQ(GetCapturedStderr(),
            "ERROR: top\n\nError details: bad thing\n\nStack trace:\nframe 0\n\n"
            "For assistance, please email help@example.com\n"
            "For additional information, visit https://example.com\n");
  CaptureStderr();
  OnError("only the message", false, nullptr, &failure, "frame 0");
  EXPECT_EQ(GetCapturedStderr(), "only the message\n");
}

// The program's own error is its message; a bug gets its details and the
// support lines. Nothing reaches standard output.
TEST(ErrorPrinterTest, PrintFailureTellsTheProgramsErrorsApartFromBugs) {
  Branding branding;
  branding.support_email = "help@example.com";
  branding.vendor_url = "https://example.com";
  const Error own("Could not open http://127.0.0.1:9/: connection refused");
  const std::logic_error bug("index out of range");
  struct Case {
    const std::exception* failure;
    bool debug;
    std::string starts;
    bool traced;
    bool support_lines;
  };
  const Case cases[] = {
      {&own, false, "ERROR: Could not open http://127.0.0.1:9/: connection refused\n", false,
       false},
      {&own, true, "ERROR: Could not open http://127.0.0.1:9/: connection refused\n", true, false},
      {&bug, false, "ERROR: Executing command sc\n\nError details: index out of range\n", true,
       true},
  };
  for (const Case& c : cases) {
    CaptureStdout();
    CaptureStderr();
    PrintFailure("Executing command sc", *c.failure, c.debug, branding);
    const std::string err = GetCapturedStderr();
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_EQ(err.rfind(c.starts, 0), 0u) << err;
    EXPECT_EQ(err.find("Stack trace:") != std::string::npos, c.traced) << err;
    EXPECT_EQ(err.find("For assistance, please email help@example.com") != std::string::npos,
              c.support_lines)
        << err;
  }
}

}  // namespace
}  // namespace vantrel
