#include "support/async_semaphore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace vantrel {
namespace {

using namespace std::chrono_literals;

TEST(AsyncSemaphoreTest, BoundsTasksInFlightAndServesWaitersInOrder) {
  asio::io_context loop;
  AsyncSemaphore slots(3);
  int in_flight = 0;
  int peak = 0;
  std::vector<int> start_order;
  for (int task = 0; task < 10; ++task) {
    asio::co_spawn(
        loop,
        [&, task]() -> Task<void> {
          auto permit = co_await slots.Acquire();
          start_order.push_back(task);
          peak = std::max(peak, ++in_flight);
          co_await SleepFor(5ms);
          --in_flight;
        },
        asio::detached);
  }
  loop.run();
  EXPECT_EQ(peak, 3);
  EXPECT_EQ(start_order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(slots.available(), 3);
  EXPECT_EQ(slots.waiting(), 0);
}

TEST(AsyncSemaphoreTest, AFailingTaskGivesItsSlotBack) {
  asio::io_context loop;
  AsyncSemaphore slots(1);
  int finished = 0;
  for (int task = 0; task < 3; ++task) {
    asio::co_spawn(
        loop,
        [&, task]() -> Task<void> {
          auto permit = co_await slots.Acquire();
          co_await SleepFor(1ms);
          if (task == 0) throw std::runtime_error("first fails");
          ++finished;
        },
        [](std::exception_ptr) {});
  }
  loop.run();
  EXPECT_EQ(finished, 2);
  EXPECT_EQ(slots.available(), 1);
}

}  // namespace
}  // namespace vantrel
