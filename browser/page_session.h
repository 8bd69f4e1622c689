// PageSession wraps one page of the driver. From construction on it
// records the page's console messages, its own handler failures, the network
// traffic and an action log, all keyed by wall-clock time; it runs
// navigations and agent actions through TakeAction, which measures how long
// the page took to reach DOM-content-loaded, "load" and network quiet; and
// it decides when the network is quiet by tracking only the requests that
// shape the rendered page (browser/network_quiet.h).
//
// Owned by the session that created it (BrowserSession::NewPage) or by
// the caller; used by one task at a time on the command's event loop, where
// its event handlers also run. The page's context must have its page events
// switched on (BrowserSession does this when it creates the context).
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "browser/browser_options.h"
#include "browser/driver/isolated_world.h"
#include "browser/driver/objects.h"
#include "browser/timed_action.h"
#include "browser/timed_records.h"
#include "browser/wall_time.h"
#include "support/json.h"
#include "support/task.h"

namespace vantrel {

// The network-quiet tracker: requests that hold up quiet, and the last time
// one started or ended.
struct NetworkQuietTracking {
  std::set<std::string> pending_requests;
  std::chrono::steady_clock::time_point last_activity;
};

// Navigations and actions give up waiting after this long by default.
inline constexpr std::chrono::milliseconds DEFAULT_ACTION_TIMEOUT = std::chrono::seconds(60);

class PageSession {
 public:
  // What an action does; it keeps its own result (an operation cut short
  // by a time-out leaves none).
  using Operation = std::function<Task<void>()>;

  // Subscribes at once to the page's console, dialog, request, response,
  // request-finished and request-failed events.
  // page_timeout: the user's limit for the page's navigations, captures and
  // actions (BrowserOptions::page_timeout), which callers read here.
  explicit PageSession(driver::Page page,
                       std::chrono::milliseconds page_timeout = DEFAULT_PAGE_TIMEOUT);
  ~PageSession();
  PageSession(const PageSession&) = delete;
  PageSession& operator=(const PageSession&) = delete;

  // Unsubscribes, empties the records and drops the page; safe to repeat.
  void Close();

  // The driver's page, for operations not wrapped here (key presses, clicks
  // by selector, the video file path).
  const driver::Page& page() const { return page_; }

  // Runs operation, then waits for "load" and, with wait_network, for
  // network quiet, all within timeout; a time-out ends the waiting and is no
  // error. The record is also kept in actions().
  Task<TimedAction> TakeAction(const std::string& action_name, Operation operation,
                               std::chrono::milliseconds timeout = DEFAULT_ACTION_TIMEOUT,
                               std::optional<std::string> url = std::nullopt,
                               bool wait_network = false);
  // Each returns (start time, action record).
  Task<std::pair<WallTime, TimedAction>> GoTo(
      const std::string& url, std::chrono::milliseconds timeout = DEFAULT_ACTION_TIMEOUT,
      bool wait_network = false);
  Task<std::pair<WallTime, TimedAction>> GoBack(
      std::chrono::milliseconds timeout = DEFAULT_ACTION_TIMEOUT, bool wait_network = false);
  Task<std::pair<WallTime, TimedAction>> GoForward(
      std::chrono::milliseconds timeout = DEFAULT_ACTION_TIMEOUT, bool wait_network = false);

  // A PNG as base64 text (of the clip only, when one is given).
  Task<std::string> Screenshot(bool full_page = false,
                               std::optional<driver::ScreenshotClip> clip = std::nullopt);
  // [0, 0, viewport width, viewport height].
  Task<std::array<int, 4>> ViewportBox();
  std::string Url() const;
  std::chrono::milliseconds page_timeout() const { return page_timeout_; }

  Task<json> Evaluate(const std::string& script, std::optional<json> args = std::nullopt);
  // Where our own page scripts run, out of the page's reach.
  driver::IsolatedWorld& scripts_world() { return scripts_world_; }
  // The caller disposes of the handle.
  Task<driver::JsHandle> EvaluateHandle(const std::string& script,
                                        std::optional<json> args = std::nullopt);
  // Waits for one page event ("close", "console", "dialog", "request",
  // "response", "requestfinished", "requestfailed", "load",
  // "domcontentloaded", "crash", "pageerror", "download", "popup") and
  // returns its parameters; none waits up to 30 s, 0 without limit.
  Task<json> WaitForEvent(const std::string& event_name,
                          std::optional<std::chrono::milliseconds> timeout = std::nullopt);
  // TimeoutError after timeout; TargetClosedError when the page closes first.
  Task<void> WaitForLoadState(const std::string& state = "load",
                              std::chrono::milliseconds timeout = std::chrono::seconds(30));

  // No tracked request pending, and none started or ended for quiet_for.
  bool IsNetworkStable(std::chrono::duration<double> quiet_for = std::chrono::seconds(1)) const;
  // Waits until the network is stable or max_wait has passed (none: no
  // limit), woken by the tracked requests' events, not by polling.
  Task<void> WaitNetwork(
      std::chrono::duration<double> quiet_for = std::chrono::seconds(1),
      std::optional<std::chrono::duration<double>> max_wait = std::chrono::seconds(5));

  // Values keyed t1 <= k < t2 (no upper bound without t2), ascending.
  std::vector<std::string> ExtractConsole(WallTime t1,
                                          std::optional<WallTime> t2 = std::nullopt) const;
  std::vector<std::pair<std::string, std::string>> ExtractErrors(
      WallTime t1, std::optional<WallTime> t2 = std::nullopt) const;
  std::vector<ordered_json> ExtractNetwork(WallTime t1,
                                           std::optional<WallTime> t2 = std::nullopt) const;

  // The records, keyed by wall-clock time.
  const TimedRecords<std::string>& console() const { return console_; }
  const TimedRecords<std::pair<std::string, std::string>>& errors() const { return errors_; }
  const TimedRecords<ordered_json>& network_traffic() const { return network_traffic_; }
  const TimedRecords<TimedAction>& actions() const { return actions_; }
  const NetworkQuietTracking& network_quiet_tracking() const { return tracking_; }

 private:
  struct Alive;
  void OnContextEvent(const std::string& method, const json& params);
  void OnConsole(WallTime t, const json& params);
  void OnDialog(WallTime t, const json& params);
  void OnRequest(WallTime t, const json& params);
  void OnResponse(const json& params);
  void OnRequestFinished(WallTime t, const json& params);
  // The "finished" entry, once the driver has told the body's size.
  Task<void> RecordFinished(WallTime t, driver::Response response, json response_end);
  void OnRequestFailed(WallTime t, const json& params);
  void RecordFailed(WallTime t, const driver::Request& request,
                    const std::optional<std::string>& failure);
  void EndTracking(const std::string& request_guid);
  void OnNewDocument();
  // Wakes the waits in progress to look again: a tracked request started or
  // ended, or the main frame's navigation moved on.
  void WakeWaiters();
  // Until a main-frame navigation in flight has committed or ended, or
  // max_wait has passed.
  Task<void> WaitForNavigationCommit(std::chrono::duration<double> max_wait);
  // Until done() holds or max_wait has passed (none: no limit), looking
  // again at each wake and at due(), when done() may turn true by itself.
  Task<void> WaitUntil(std::function<bool()> done,
                       std::function<std::chrono::steady_clock::time_point()> due,
                       std::optional<std::chrono::duration<double>> max_wait);
  // One body for GoTo, GoBack and GoForward: step gets the time-out and
  // answers the main document's HTTP status when the navigation has one.
  using NavigationStep = std::function<Task<std::optional<int>>(std::chrono::milliseconds timeout)>;
  Task<std::pair<WallTime, TimedAction>> Navigate(const std::string& action_name,
                                                  NavigationStep step,
                                                  std::chrono::milliseconds timeout,
                                                  std::optional<std::string> url,
                                                  bool wait_network);
  bool IsOwnPage(const json& params) const;
  void Spawn(Task<void> task);

  driver::Page page_;
  std::chrono::milliseconds page_timeout_;
  driver::Frame main_frame_;  // kept: the driver forgets it once the page closes
  driver::IsolatedWorld scripts_world_;
  std::string page_guid_;
  std::shared_ptr<driver::Connection> connection_;
  std::optional<driver::SubscriptionId> subscription_;
  std::optional<driver::SubscriptionId> frame_subscription_;  // the main frame's navigations
  std::shared_ptr<Alive> alive_;  // lets spawned handlers notice the wrapper's end

  TimedRecords<std::string> console_;
  TimedRecords<std::pair<std::string, std::string>> errors_;
  TimedRecords<ordered_json> network_traffic_;
  TimedRecords<TimedAction> actions_;
  NetworkQuietTracking tracking_;
  // The main frame's navigation request in flight, and how many new
  // documents it has committed.
  std::optional<std::string> main_frame_navigation_;
  int new_documents_ = 0;
  struct Waiter;
  std::vector<std::weak_ptr<Waiter>> waiters_;  // the waits in progress
};

}  // namespace vantrel
