#include "browser/batch_browser.h"

#include "browser/browser_session.h"
#include "browser/driver/driver.h"
#include "browser/driver/driver_error.h"
#include "support/errors.h"

namespace vantrel {
namespace {

bool Stopped(const DriverHandle& driver) { return driver->connection()->closed(); }

// The driver drops a browser's object once the browser is gone (closed,
// crashed or killed).
bool Gone(const driver::Browser& browser) { return !browser.connection()->Find(browser.guid()); }

}  // namespace

BatchBrowser::BatchBrowser(BrowserOptions config, Log& log)
    : config_(std::move(config)), log_(log) {}

bool BatchBrowser::SharesBrowser() const {
  return !config_.user_data_path && !config_.shared_driver->remote();
}

Task<BrowserOptions> BatchBrowser::SessionOptions() {
  auto permit = co_await opening_.Acquire();
  if (!config_.shared_driver) {
    own_driver_ = co_await driver::Driver::StartFor(config_);
    config_.shared_driver = own_driver_;
  } else if (Stopped(config_.shared_driver)) {
    co_await ReplaceDriver();
  }
  if (SharesBrowser() && (!config_.shared_browser || Gone(*config_.shared_browser))) {
    if (config_.shared_browser)
      log_.Warn("The browser closed unexpectedly; launching a new one for the next tests.");
    config_.shared_browser.reset();
    config_.shared_browser = co_await LaunchSharedBrowser(config_);
    own_browser_ = true;
  }
  co_return config_;
}

Task<void> BatchBrowser::ReplaceDriver() {
  if (driver_replaced_) {
    throw Error("The browser driver stopped again; the remaining tests cannot run.");
  }
  driver_replaced_ = true;
  log_.Warn("The browser driver stopped; starting a new one for the remaining tests.");
  config_.shared_browser.reset();
  own_browser_ = false;
  config_.shared_driver.reset();
  if (own_driver_) {
    const DriverHandle dead = std::move(own_driver_);
    own_driver_.reset();
    try {
      co_await dead->Stop();
    } catch (const std::exception&) {
      // Already gone: stopping only collects the process.
    }
  }
  own_driver_ = co_await driver::Driver::StartFor(config_);
  config_.shared_driver = own_driver_;
}

std::optional<std::string> BatchBrowser::LossOf(const BrowserOptions& session_config) {
  if (session_config.shared_driver && Stopped(session_config.shared_driver))
    return "The browser driver stopped during the test.";
  if (session_config.shared_browser && Gone(*session_config.shared_browser))
    return "The browser closed or crashed during the test.";
  return std::nullopt;
}

Task<void> BatchBrowser::Close() {
  if (own_browser_ && config_.shared_browser && !Gone(*config_.shared_browser)) {
    const BrowserHandle browser = std::move(config_.shared_browser);
    try {
      co_await browser->Close();
    } catch (const std::exception& failure) {
      if (!driver::IsTargetClosedError(failure))
        log_.OnError({.msg = "Failed to close the browser.", .exp = &failure});
    }
  }
  config_.shared_browser.reset();
  if (!own_driver_) co_return;
  config_.shared_driver.reset();
  const DriverHandle driver = std::move(own_driver_);
  own_driver_.reset();
  try {
    co_await driver->Stop();
  } catch (const std::exception& stop_failure) {
    log_.OnError({.msg = "Failed to stop the browser driver.", .exp = &stop_failure});
  }
}

}  // namespace vantrel
