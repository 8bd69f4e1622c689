// Finally: the cleanup runs on every path and the first failure wins;
// OnFailure: the undo runs only after a failed body, whose failure wins; and
// RunBlocking: the work runs off the loop while the loop goes on.
#include "support/cleanup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/blocking_job.h"

namespace vantrel {
namespace {

struct Case {
  const char* name;
  bool body_fails;
  bool cleanup_fails;
  std::string expected;  // the result, or the message of the failure raised
  int cleanups = 1;      // how often the cleanup (or undo) ran
};

// helper(body, cleanup) over a body and a cleanup that each pause and then
// fail when the case says so: the result, or the message of the failure.
template <typename Helper>
std::string RunCase(Helper helper, const Case& c, int& cleanups) {
  auto run = [&]() -> Task<std::string> {
    co_return co_await helper(
        [&]() -> Task<std::string> {
          co_await SleepFor(std::chrono::milliseconds(1));
          if (c.body_fails) throw std::runtime_error("body failed");
          co_return "value";
        },
        [&]() -> Task<void> {
          co_await SleepFor(std::chrono::milliseconds(1));
          ++cleanups;
          if (c.cleanup_fails) throw std::runtime_error("cleanup failed");
        });
  };
  try {
    return RunToCompletion(run());
  } catch (const std::runtime_error& failure) {
    return failure.what();
  }
}

const std::vector<Case> CASES = {
    {"both succeed", false, false, "value"},
    {"body fails", true, false, "body failed"},
    {"cleanup fails", false, true, "cleanup failed"},
    {"both fail: the body's failure wins", true, true, "body failed"},
};

TEST(FinallyTest, TheCleanupRunsOnEveryPathAndTheFirstFailureIsRaised) {
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.name);
    int cleanups = 0;
    EXPECT_EQ(RunCase([](auto body, auto cleanup) { return Finally(body, cleanup); }, c, cleanups),
              c.expected);
    EXPECT_EQ(cleanups, c.cleanups);
  }
}

TEST(OnFailureTest, TheUndoRunsOnlyWhenTheBodyFailsAndTheBodysFailureIsRaised) {
  const std::vector<Case> cases = {
      {"body succeeds: nothing to undo", false, false, "value", 0},
      {"body fails", true, false, "body failed"},
      {"both fail: the body's failure wins", true, true, "body failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int undos = 0;
    EXPECT_EQ(RunCase([](auto body, auto undo) { return OnFailure(body, undo); }, c, undos),
              c.expected);
    EXPECT_EQ(undos, c.cleanups);
  }
}

TEST(FinallyTest, VoidBodiesAndPlainCleanupsWorkTheSameWay) {
  std::vector<std::string> steps;
  EXPECT_THROW(RunToCompletion(Finally(
                   [&]() -> Task<void> {
                     steps.push_back("body");
                     co_await SleepFor(std::chrono::milliseconds(1));
                     throw std::runtime_error("body failed");
                   },
                   [&] { steps.push_back("cleanup"); })),
               std::runtime_error);
  EXPECT_EQ(steps, (std::vector<std::string>{"body", "cleanup"}));
}

TEST(RunBlockingTest, WorkRunsOnAnotherThreadWhileTheLoopGoesOnAndItsFailureComesBack) {
  const std::thread::id loop_thread = std::this_thread::get_id();
  std::optional<std::thread::id> work_thread;
  std::atomic<bool> loop_ran{false};
  auto run = [&]() -> Task<std::string> {
    auto ticker = [&]() -> Task<void> {
      co_await SleepFor(std::chrono::milliseconds(1));
      loop_ran = true;
    };
    asio::co_spawn(co_await asio::this_coro::executor, ticker(), asio::detached);
    // The work waits for the loop: it ends only if the loop kept running.
    std::string result = co_await RunBlocking([&] {
      work_thread = std::this_thread::get_id();
      const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!loop_ran && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      return std::string(loop_ran ? "copied" : "the loop was blocked");
    });
    const bool resumed_on_loop = std::this_thread::get_id() == loop_thread;
    try {
      co_await RunBlocking([] { throw std::runtime_error("copy failed"); });
      result += " / no failure";
    } catch (const std::runtime_error& failure) {
      result += std::string(" / ") + failure.what();
    }
    co_return result + (resumed_on_loop ? " / on the loop" : " / elsewhere");
  };
  EXPECT_EQ(RunToCompletion(run()), "copied / copy failed / on the loop");
  ASSERT_TRUE(work_thread);
  EXPECT_NE(*work_thread, loop_thread);
}

}  // namespace
}  // namespace vantrel
