#include "browser/launch_session.h"

#include <boost/asio/signal_set.hpp>
#include <csignal>
#include <iostream>

#include "browser/browser_session.h"
#include "browser/driver/driver_error.h"
#include "support/interruption.h"

namespace vantrel {
namespace {

// How often the wait for the page's end looks at the stop signals.
constexpr std::chrono::milliseconds CLOSE_POLL = std::chrono::milliseconds(250);
constexpr std::chrono::milliseconds GOTO_TIMEOUT = std::chrono::seconds(60);

// Waits until the page is gone or `stop` is set.
Task<void> WaitUntilClosed(PageSession& page, const bool& stop) {
  while (!stop) {
    try {
      co_await page.WaitForEvent("close", CLOSE_POLL);
      co_return;
    } catch (const std::exception& failure) {
      // A dead driver or browser means the page is gone too.
      if (!driver::IsTimeoutError(failure)) co_return;
    }
  }
}

}  // namespace

Task<bool> LaunchUntilClosed(BrowserOptions config, std::string url) {
  // Handled from the start, so that a signal during the launch still closes
  // the session instead of ending the process around its children.
  asio::signal_set signals(co_await asio::this_coro::executor, SIGINT, SIGTERM, SIGHUP);
  const interruption::LeftToCommand graceful_stop;
  bool stop = false;
  signals.async_wait([&stop](const boost::system::error_code& error, int) {
    if (!error) stop = true;
  });
  co_await WithBrowserSession([&](BrowserSession& session) -> Task<void> {
    co_await session.CreateContext(config);
    if (stop) co_return;
    std::shared_ptr<PageSession> page = co_await session.NewPage();
    if (stop) co_return;
    co_await page->GoTo(url, GOTO_TIMEOUT, false);
    std::cout << "Opened " << url << "; close the page (or press Ctrl+C) to end." << std::endl;
    co_await WaitUntilClosed(*page, stop);
  });
  signals.cancel();
  co_return stop;
}

}  // namespace vantrel
