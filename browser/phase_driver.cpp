#include "browser/phase_driver.h"

#include "browser/driver/driver.h"
#include "support/cleanup.h"

namespace vantrel {

Task<void> WithPhaseDriver(BrowserOptions& config, Log& log, std::function<Task<void>()> body) {
  // A driver handed in is its owner's to stop.
  if (config.shared_driver) {
    co_await body();
    co_return;
  }
  DriverHandle driver;
  co_await Finally(
      [&]() -> Task<void> {
        driver = co_await driver::Driver::StartFor(config);
        config.shared_driver = driver;
        co_await body();
      },
      [&]() -> Task<void> {
        config.shared_driver.reset();
        if (!driver) co_return;
        try {
          co_await driver->Stop();
        } catch (const std::exception& stop_failure) {
          log.OnError({.msg = "Failed to stop the browser driver.", .exp = &stop_failure});
        }
        driver.reset();  // released while the loop still runs
      });
}

}  // namespace vantrel
