// One driver and one headless Chromium (Debian's, or $VANTREL_TEST_CHROMIUM)
// for a whole test binary, on one event loop that each test runs until its
// body ends; every test gets a fresh context and page wrapper on the fixture
// website. Pages and contexts are closed after each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "browser/driver/driver.h"
#include "browser/page_session.h"
#include "support/event_loop.h"
#include "tests/support/fixture_site_process.h"

namespace vantrel::testing {

class BrowserHarness : public ::testing::Environment {
 public:
  using Body = std::function<Task<void>(PageSession& page)>;

  static BrowserHarness& Get() {
    static BrowserHarness* harness = [] {
      auto* created = new BrowserHarness;
      ::testing::AddGlobalTestEnvironment(created);  // gtest owns it from here
      return created;
    }();
    return *harness;
  }

  const FixtureSiteProcess& site() {
    if (!site_) site_ = std::make_unique<FixtureSiteProcess>();
    return *site_;
  }

  // Runs body on a fresh page; a failure of the body fails the test.
  void Run(const Body& body) {
    RunOnLoop([this, &body]() -> Task<void> {
      if (!browser_) co_await Launch();
      driver::BrowserContext context = co_await browser_.NewContext(ContextOptions());
      for (const char* event :
           {"console", "dialog", "request", "response", "requestFinished", "requestFailed"}) {
        co_await context.UpdateSubscription(event, true);
      }
      driver::Page page = co_await context.NewPage();
      std::exception_ptr failure;
      {
        PageSession wrapper(page);
        try {
          co_await body(wrapper);
        } catch (...) {
          failure = std::current_exception();
        }
        wrapper.Close();
      }
      co_await context.Close();
      if (failure) std::rethrow_exception(failure);
    });
  }

  void TearDown() override {
    if (!driver_) return;
    RunOnLoop([this]() -> Task<void> {
      if (browser_) co_await browser_.Close();
      co_await driver_->Stop();
    });
    driver_.reset();
    site_.reset();
  }

 private:
  static json ContextOptions() { return {{"viewport", {{"width", 1280}, {"height", 720}}}}; }

  Task<void> Launch() {
    if (!driver_) driver_ = co_await driver::Driver::Start();
    const char* chromium = std::getenv("VANTREL_TEST_CHROMIUM");
    json options = {{"executablePath", chromium ? chromium : "/usr/bin/chromium"},
                    {"headless", true}};
    browser_ = co_await driver_->playwright().Engine("chromium").Launch(options);
  }

  void RunOnLoop(std::function<Task<void>()> task) {
    std::exception_ptr failure;
    bool done = false;
    asio::co_spawn(loop_, task(), [&](std::exception_ptr error) {
      failure = error;
      done = true;
    });
    loop_.restart();
    while (!done && loop_.run_one() > 0) {
    }
    if (failure) std::rethrow_exception(failure);
  }

  asio::io_context loop_;
  std::unique_ptr<FixtureSiteProcess> site_;
  DriverHandle driver_;
  driver::Browser browser_;
};

}  // namespace vantrel::testing
