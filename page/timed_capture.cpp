#include "page/timed_capture.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <regex>

#include "browser/driver/driver_error.h"
#include "page/cookie_acceptance.h"
#include "page/dom_extraction.h"
#include "page/loading_check.h"
#include "support/text.h"
#include "support/time_util.h"

namespace vantrel {
namespace {

// How long the page an action navigated to may take to load before it is read.
constexpr std::chrono::milliseconds NAVIGATION_SETTLE_TIMEOUT = std::chrono::seconds(30);
constexpr std::chrono::minutes LOADING_WAIT_LIMIT(5);

std::vector<std::string> SplitFragments(const std::string& list) {
  std::vector<std::string> fragments = Split(list, ';');
  std::erase_if(fragments, [](const std::string& fragment) { return fragment.empty(); });
  return fragments;
}

Task<void> PauseFor(std::chrono::duration<double> wait) {
  if (wait <= wait.zero()) co_return;
  co_await SleepFor(std::chrono::duration_cast<std::chrono::steady_clock::duration>(wait));
}

Task<void> WaitOutMinimum(WallTime t0, std::chrono::duration<double> min_wait) {
  co_await PauseFor(min_wait - (WallNow() - t0));
}

// Looks at the page until the AI no longer sees it loading, the check fails
// or the limit passes; returns the latest screenshot.
Task<std::string> WaitWhileLoading(AiContext ai, PageSession& page, std::string screenshot,
                                   Log& log) {
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < LOADING_WAIT_LIMIT) {
    const std::optional<LoadingAnswer> answer = co_await CheckLoading(ai, screenshot, log);
    if (!answer || !answer->is_loading) break;
    log.Write("Wait for page loading ... " + SecondsText(answer->wait_time) +
              "s.  Reason: " + answer->reason);
    co_await PauseFor(answer->wait_time);
    screenshot = co_await page.Screenshot();
  }
  co_return screenshot;
}

void AddWindowRecords(const PageSession& page, WallTime t0, WallTime t1, PageData& page_data) {
  page_data.console = page.ExtractConsole(t0, t1);
  page_data.errors = page.ExtractErrors(t0, t1);
  page_data.network_traffic =
      WithoutOwnTraffic(page.ExtractNetwork(t0, t1), EXCLUDED_TRAFFIC_HOSTS);
}

}  // namespace

std::optional<std::string> UnreachablePageMessage(const std::string& url,
                                                  const std::string& driver_message) {
  static const std::regex NET_ERROR(R"(net::ERR_([A-Z0-9_]+))");
  std::smatch match;
  if (!std::regex_search(driver_message, match, NET_ERROR)) return std::nullopt;
  std::string reason = match[1].str();
  for (char& c : reason) c = c == '_' ? ' ' : static_cast<char>(std::tolower(c));
  return "Could not open " + url + ": " + reason;
}

const std::vector<std::string> EXCLUDED_TRAFFIC_HOSTS =
    SplitFragments(VANTREL_EXCLUDED_TRAFFIC_HOSTS);

std::vector<ordered_json> WithoutOwnTraffic(std::vector<ordered_json> entries,
                                            const std::vector<std::string>& fragments) {
  std::erase_if(entries, [&](const ordered_json& entry) {
    auto url = entry.find("url");
    if (url == entry.end() || !url->is_string()) return false;
    const auto& text = url->get_ref<const std::string&>();
    for (const auto& fragment : fragments) {
      if (text.find(fragment) != std::string::npos) return true;
    }
    return false;
  });
  return entries;
}

Task<PageData> ExtractContentWithTimingAndLogs(PageSession& page, const std::string& url,
                                               CaptureOptions options, Log& log) {
  std::pair<WallTime, TimedAction> opened;
  try {
    opened = co_await page.GoTo(url, page.page_timeout(), true);
  } catch (const driver::DriverError& failure) {
    if (auto message = UnreachablePageMessage(url, failure.what())) throw Error(*message);
    throw;
  }
  auto& [start_time, record] = opened;
  // Neither ends the capture: an error page or a page still loading is what
  // the user's visitors see too, but the user must know.
  if (record.timed_out)
    log.Warn("WARNING: " + *record.timed_out + "; capturing the page as it is.");
  if (record.status && *record.status >= 400) {
    log.Warn("WARNING: " + url + " answered with HTTP status " + std::to_string(*record.status) +
             "; capturing the page it shows.");
  }
  const WallTime t0 = start_time;
  co_await WaitOutMinimum(t0, options.min_wait);
  const WallTime t1 = WallNow();

  // The AI checks look at a picture of their own; the capture takes its own after them.
  if (options.check_loading || options.accept_cookies) {
    std::string screenshot = co_await page.Screenshot();
    if (options.check_loading)
      screenshot = co_await WaitWhileLoading(*options.ai, page, std::move(screenshot), log);
    if (options.accept_cookies)
      co_await AcceptCookies(*options.ai, page, std::move(screenshot), log);
  }

  PageData page_data =
      co_await ExtractContent(page, options.full_page, options.viewport_expansion, log);
  page_data.navigation = std::move(record);
  AddWindowRecords(page, t0, t1, page_data);
  co_return page_data;
}

Task<PageData> ExtractActionWithTimingAndLogs(PageSession& page, const std::string& action_name,
                                              PageSession::Operation operation,
                                              CaptureOptions options, Log& log) {
  const WallTime t0 = WallNow();
  // One limit for the action and the waits after it: an action that used
  // it up (a navigation that never loads) is not waited for again.
  co_await page.TakeAction(action_name, std::move(operation), page.page_timeout(), page.Url(),
                           true);
  co_await WaitOutMinimum(t0, options.min_wait);
  const WallTime t1 = WallNow();

  PageData page_data =
      co_await ExtractContent(page, options.full_page, options.viewport_expansion, log);
  // A navigation the action started (a form sent, a link followed) can
  // commit while the page is read: that capture shows the page being left.
  if (page.Url() != page_data.url) {
    try {
      co_await page.WaitForLoadState("load",
                                     std::min(NAVIGATION_SETTLE_TIMEOUT, page.page_timeout()));
    } catch (const driver::DriverError& failure) {
      if (!driver::IsTimeoutError(failure)) throw;  // a page still loading is read as it is
    }
    page_data = co_await ExtractContent(page, options.full_page, options.viewport_expansion, log);
  }
  AddWindowRecords(page, t0, t1, page_data);
  co_return page_data;
}

}  // namespace vantrel
