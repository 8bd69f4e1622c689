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
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "browser/driver/objects.h"
#include "support/event_loop.h"
#include "support/json.h"

namespace vantrel {

// One TakeAction, as stored in page snapshots (keys in this order).
struct TimedAction {
  std::string action;
  std::optional<double> domcontentloaded_timing;
  double final_time = 0;
  std::optional<double> load_timing;
  std::optional<double> network_stable_timing;
  std::optional<std::string> redirect_from;
  double start_time = 0;
  std::string url_a;
  std::string url_b;

  ordered_json ToJson() const;
};

// The network-quiet tracker: requests that hold up quiet, and the last time
// (monotonic seconds) one started or ended.
struct NetworkQuietTracking {
  std::set<std::string> pending_requests;
  double last_activity = 0;
};

struct ScrollInfo {
  double pixels_above = 0;
  double pixels_below = 0;
};

class PageSession {
 public:
  using Operation = std::function<Task<json>()>;

  // Subscribes at once to the page's console, dialog, request, response,
  // request-finished and request-failed events.
  explicit PageSession(driver::Page page);
  ~PageSession();
  PageSession(const PageSession&) = delete;
  PageSession& operator=(const PageSession&) = delete;

  // Unsubscribes, empties the records and drops the page; safe to repeat.
  void Close();

  // The driver's page, for operations not wrapped here (key presses, clicks
  // by selector, the video file path).
  const driver::Page& page() const { return page_; }

  Task<std::pair<std::optional<json>, TimedAction>> TakeAction(
      const std::string& action_name, Operation operation, double timeout_secs = 60,
      std::optional<std::string> url = std::nullopt, bool wait_network = false);
  // Each returns (start time, action record); `timeout` is in milliseconds.
  Task<std::pair<double, TimedAction>> GoTo(const std::string& url, double timeout = 60000,
                                            bool wait_network = false);
  Task<std::pair<double, TimedAction>> GoBack(double timeout = 60000, bool wait_network = false);
  Task<std::pair<double, TimedAction>> GoForward(double timeout = 60000, bool wait_network = false);

  // A PNG as base64 text.
  Task<std::string> Screenshot(bool full_page = false);
  // {image, pixels_above, pixels_below}.
  Task<ordered_json> ScreenshotWithInfo(bool full_page = false);
  Task<ScrollInfo> GetScrollInfo();
  // [0, 0, viewport width, viewport height].
  Task<std::array<int, 4>> ViewportBox();
  std::string Url() const;

  Task<json> Evaluate(const std::string& script, std::optional<json> args = std::nullopt);
  // The caller disposes of the handle.
  Task<driver::JsHandle> EvaluateHandle(const std::string& script,
                                        std::optional<json> args = std::nullopt);
  // Waits for one page event ("close", "console", "dialog", "request",
  // "response", "requestfinished", "requestfailed", "load",
  // "domcontentloaded", "crash", "pageerror", "download", "popup") and
  // returns its parameters; none waits up to 30 s, 0 without limit.
  Task<json> WaitForEvent(const std::string& event_name,
                          std::optional<double> timeout = std::nullopt);
  // TimeoutError after timeout_ms; TargetClosedError when the page closes first.
  Task<void> WaitForLoadState(const std::string& state = "load", double timeout_ms = 30000);

  bool IsNetworkStable(double num_secs_after = 1) const;
  Task<void> WaitNetwork(double num_secs_after = 1, std::optional<double> max_wait_time = 5);

  // Values keyed t1 <= k < t2 (no upper bound without t2), ascending.
  std::vector<std::string> ExtractConsole(double t1, std::optional<double> t2 = std::nullopt) const;
  std::vector<std::pair<std::string, std::string>> ExtractErrors(
      double t1, std::optional<double> t2 = std::nullopt) const;
  std::vector<ordered_json> ExtractNetwork(double t1,
                                           std::optional<double> t2 = std::nullopt) const;

  // The records, keyed by wall-clock seconds.
  const std::map<double, std::string>& console() const { return console_; }
  const std::map<double, std::pair<std::string, std::string>>& errors() const { return errors_; }
  const std::map<double, ordered_json>& network_traffic() const { return network_traffic_; }
  const std::map<double, TimedAction>& actions() const { return actions_; }
  const NetworkQuietTracking& network_quiet_tracking() const { return tracking_; }

 private:
  struct Alive;
  void OnContextEvent(const std::string& method, const json& params);
  void OnConsole(double t, const json& params);
  void OnDialog(double t, const json& params);
  void OnRequest(double t, const json& params);
  void OnResponse(const json& params);
  Task<void> OnRequestFinished(double t, json params);
  void OnRequestFailed(double t, const json& params);
  void RecordFailed(double t, const driver::Request& request,
                    const std::optional<std::string>& failure);
  void EndTracking(const std::string& request_guid);
  const TimedAction& AddAction(TimedAction record);
  bool IsOwnPage(const json& params) const;
  void Spawn(Task<void> task);

  driver::Page page_;
  driver::Frame main_frame_;  // kept: the driver forgets it once the page closes
  std::string page_guid_;
  std::shared_ptr<driver::Connection> connection_;
  std::optional<driver::SubscriptionId> subscription_;
  std::shared_ptr<Alive> alive_;  // lets spawned handlers notice the wrapper's end

  std::map<double, std::string> console_;
  std::map<double, std::pair<std::string, std::string>> errors_;
  std::map<double, ordered_json> network_traffic_;
  std::map<double, TimedAction> actions_;
  NetworkQuietTracking tracking_;
};

}  // namespace vantrel
