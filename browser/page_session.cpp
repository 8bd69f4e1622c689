/*
 * Wraps one driver page and turns the driver events of its context and main frame into time-keyed
 * records of console text, handler failures, network traffic and actions. Request events also
 * maintain a set of pending tracked requests and a marker for the main frame's navigation in
 * flight. Every change to either wakes the waits in progress, which WaitUntil runs on per-wait
 * timers instead of polling. TakeAction runs an operation, then waits for the navigation to
 * commit, for "load" and optionally for network quiet, measuring each step against one budget.
 * Tasks spawned from handlers hold a shared Alive flag so they stop touching the wrapper once
 * Close has run.
 */
#include "browser/page_session.h"

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <cstdio>
#include <string_view>

#include "browser/driver/driver_error.h"
#include "browser/network_quiet.h"
#include "support/time_util.h"

namespace vantrel {

// Set to false when the wrapper closes; handlers that waited check it
// before touching the wrapper again.
struct PageSession::Alive {
  // Held through shared_ptr by the wrapper and by every spawned task, so the flag outlives the
  // wrapper and a late task reads false instead of a freed object.
  bool alive = true;
};

// A wait in progress: its timer, and whether an event cut it short.
struct PageSession::Waiter {
  explicit Waiter(asio::any_io_executor executor) : timer(std::move(executor)) {}
  asio::steady_timer timer;
  // Set by WakeWaiters just before it cancels the timer, so WaitUntil can tell its own wake-up
  // from a cancellation coming from outside.
  bool woken = false;
};

namespace {

using driver::RefGuid;

// A missing timing key becomes -1, the same placeholder used when the finished event has no
// responseEndTiming.
json NullableNumber(const json& timing, const char* key) {
  auto found = timing.find(key);
  return found == timing.end() ? json(-1) : *found;
}

// Prefixes for errors_ entries; each entry pairs a category ("dialog", "network" and so on) with a
// prefix plus the failure text.
const char* const DIALOG_ERROR = "An error occurred while dismissing dialog: ";
const char* const CONSOLE_ERROR = "An error occurred while handling page console message: ";
const char* const REQUEST_ERROR = "An error occurred while handling page requests: ";
const char* const RESPONSE_ERROR = "An error occurred while handling page response: ";
const char* const HANDLER_ERROR = "An error escaped a page event handler: ";

// "<action> [<url>] timed out after <waited, 2 decimals> s (time-out <timeout> s)".
std::string TimeOutMessage(const std::string& action, const std::optional<std::string>& url,
                           std::chrono::milliseconds timeout,
                           std::chrono::duration<double> waited) {
  char waited_text[32];
  // Two decimals: a wait of 12.3456 s prints as "12.35".
  std::snprintf(waited_text, sizeof waited_text, "%.2f", waited.count());
  return action + (url ? " " + *url : std::string()) + " timed out after " + waited_text +
         " s (time-out " + SecondsText(timeout) + " s)";
}

}  // namespace

// The context subscription receives events for every page of the context, so handlers filter by
// page guid. The frame subscription counts a navigation as a new document only when the event
// carries newDocument and no error.
PageSession::PageSession(driver::Page page, std::chrono::milliseconds page_timeout)
    : page_(std::move(page)),
      page_timeout_(page_timeout),
      main_frame_(page_.MainFrame()),
      scripts_world_(page_),
      page_guid_(page_.guid()),
      connection_(page_.connection()),
      alive_(std::make_shared<Alive>()) {
  // Starting the quiet clock here means a fresh wrapper is not stable until quiet_for has passed,
  // even with nothing pending.
  tracking_.last_activity = std::chrono::steady_clock::now();
  // The driver sends page events on the page's context, naming the page.
  const std::string context_guid = connection_->Get(page_guid_)->parent;
  subscription_ = connection_->Subscribe(
      context_guid,
      [this](const std::string& method, const json& params) { OnContextEvent(method, params); });
  frame_subscription_ = connection_->Subscribe(
      main_frame_.guid(), [this](const std::string& method, const json& params) {
        if (method == "navigated" && params.contains("newDocument") && !params.contains("error"))
          OnNewDocument();
      });
}

PageSession::~PageSession() { Close(); }

// Each subscription is reset after unsubscribing, so a second Close, including the destructor's,
// skips it.
void PageSession::Close() {
  for (std::optional<driver::SubscriptionId>* subscription :
       {&subscription_, &frame_subscription_}) {
    if (!*subscription) continue;
    connection_->Unsubscribe(**subscription);
    subscription->reset();
  }
  // Cleared before the waits are woken, so spawned tasks that resume afterwards see the wrapper
  // closed and record nothing.
  alive_->alive = false;
  console_.clear();
  errors_.clear();
  network_traffic_.clear();
  actions_.clear();
  tracking_.pending_requests.clear();
  tracking_.last_activity = std::chrono::steady_clock::now();
  main_frame_navigation_.reset();
  // With the pending set and the navigation marker now empty, woken commit waits finish and quiet
  // waits re-arm for quiet_for from this moment.
  WakeWaiters();
  // A default page makes Url() return an empty string, since it tests page_.
  page_ = driver::Page();
  main_frame_ = driver::Frame();
  scripts_world_ = driver::IsolatedWorld();
}

bool PageSession::IsOwnPage(const json& params) const {
  return RefGuid(params, "page") == page_guid_;
}

void PageSession::Spawn(Task<void> task) {
  // The handlers record their own failures; one that still escapes (a
  // malformed event) is recorded the same way instead of vanishing.
  asio::co_spawn(
      connection_->executor(), std::move(task), [this, alive = alive_](std::exception_ptr error) {
        if (!error || !alive->alive) return;
        try {
          // Rethrown only to reach the failure's what() text.
          std::rethrow_exception(error);
        } catch (const std::exception& failure) {
          errors_.Add(WallNow(), {"handler", HANDLER_ERROR + std::string(failure.what())});
        } catch (...) {
          errors_.Add(WallNow(), {"handler", HANDLER_ERROR + std::string("unknown failure")});
        }
      });
}

void PageSession::OnContextEvent(const std::string& method, const json& params) {
  const WallTime t = WallNow();
  // Dialogs bypass IsOwnPage; OnDialog compares the dialog object's own page instead.
  if (method == "dialog") {
    OnDialog(t, params);
    return;
  }
  // Events of other pages, and methods not listed below, are ignored.
  if (!IsOwnPage(params)) return;
  if (method == "console") {
    OnConsole(t, params);
  } else if (method == "request") {
    OnRequest(t, params);
  } else if (method == "response") {
    OnResponse(params);
  } else if (method == "requestFinished") {
    OnRequestFinished(t, params);
  } else if (method == "requestFailed") {
    OnRequestFailed(t, params);
  }
}

void PageSession::OnConsole(WallTime t, const json& params) {
  try {
    console_.Add(t, driver::ConsoleMessage::FromEvent(params).text);
  } catch (const std::exception& failure) {
    errors_.Add(t, {"console", CONSOLE_ERROR + std::string(failure.what())});
  }
}

void PageSession::OnDialog(WallTime t, const json& params) {
  std::optional<driver::Dialog> dialog;
  try {
    dialog.emplace(connection_, RefGuid(params, "dialog"));
    // A dialog of another page in the same context is left alone.
    if (dialog->PageGuid() != page_guid_) return;
  } catch (const std::exception& failure) {
    errors_.Add(t, {"dialog", DIALOG_ERROR + std::string(failure.what())});
    return;
  }
  // Every dialog of this page is dismissed in a spawned task, so the event handler returns at
  // once. The coroutine takes self, alive, dialog and t as parameters, so they are copied into its
  // frame and stay valid after this lambda temporary is gone.
  Spawn([](PageSession* self, std::shared_ptr<Alive> alive, driver::Dialog dialog,
           WallTime t) -> Task<void> {
    try {
      co_await dialog.Dismiss();
    } catch (const std::exception& failure) {
      if (alive->alive)
        self->errors_.Add(t, {"dialog", DIALOG_ERROR + std::string(failure.what())});
    }
  }(this, alive_, *dialog, t));
}

// Every request is logged whether tracked or not; only tracked ones enter the pending set.
void PageSession::OnRequest(WallTime t, const json& params) {
  try {
    driver::Request request(connection_, RefGuid(params, "request"));
    ordered_json entry;
    entry["type"] = "request";
    entry["url"] = request.Url();
    entry["method"] = request.Method();
    entry["resource_type"] = request.ResourceType();
    entry["timestamp"] = EpochSeconds(t);
    network_traffic_.Add(t, std::move(entry));
    // A navigation request of the main frame becomes the marker that WaitForNavigationCommit waits
    // on; a later one replaces it.
    if (request.initializer().value("isNavigationRequest", false) &&
        RefGuid(request.initializer(), "frame") == main_frame_.guid()) {
      main_frame_navigation_ = request.guid();
    }
    if (IsTrackedRequest(request.ResourceType(), request.Url(), request.Header("purpose"),
                         request.Header("sec-fetch-dest"))) {
      tracking_.pending_requests.insert(request.guid());
      // A tracked start restarts the quiet period.
      tracking_.last_activity = std::chrono::steady_clock::now();
      WakeWaiters();
    }
  } catch (const std::exception& failure) {
    errors_.Add(t, {"network", REQUEST_ERROR + std::string(failure.what())});
  }
}

void PageSession::OnResponse(const json& params) {
  try {
    driver::Response response(connection_, RefGuid(params, "response"));
    const std::string request = RefGuid(response.initializer(), "request");
    // Responses to untracked requests change nothing. For example, a tracked script answered as
    // text/event-stream is dropped from the set here.
    if (!tracking_.pending_requests.contains(request)) return;
    // Untracking here leaves last_activity alone: the request ends quietly.
    if (!KeepsTrackingResponse(response.Header("content-type"),
                               response.Header("content-length"))) {
      tracking_.pending_requests.erase(request);
      WakeWaiters();
    }
  } catch (const std::exception& failure) {
    errors_.Add(WallNow(), {"network", RESPONSE_ERROR + std::string(failure.what())});
  }
}

void PageSession::OnRequestFinished(WallTime t, const json& params) {
  const std::string request_guid = RefGuid(params, "request");
  const std::string response_guid = RefGuid(params, "response");
  try {
    driver::Request request(connection_, request_guid);
    // With no response guid the request is logged as failed, with a null failure text.
    if (response_guid.empty()) {
      RecordFailed(t, request, std::nullopt);
      return;
    }
    // The response has ended: quiet waits no longer, only its entry waits for its size.
    Spawn(RecordFinished(t, driver::Response(connection_, response_guid),
                         params.value("responseEndTiming", json(-1))));
  } catch (const std::exception& failure) {
    errors_.Add(t, {"network", RESPONSE_ERROR + std::string(failure.what())});
  }
  // Tracking ends at once, before the spawned RecordFinished has the body size, so quiet does not
  // wait on that query. It also runs after a failure above. When RecordFailed has already ended
  // tracking, this call finds nothing to erase and changes nothing.
  EndTracking(request_guid);
}

Task<void> PageSession::RecordFinished(WallTime t, driver::Response response, json response_end) {
  // Copied before the first await; after it this wrapper may be closed, so the flag is checked
  // before any record is touched.
  auto alive = alive_;
  try {
    const long long body_size = co_await response.BodySize();
    if (!alive->alive) co_return;
    const json& timing = response.Timing();
    ordered_json entry;
    entry["type"] = "finished";
    entry["url"] = response.Url();
    entry["status"] = response.Status();
    entry["timestamp"] = EpochSeconds(t);
    entry["start_time"] = NullableNumber(timing, "startTime");
    entry["request_start"] = NullableNumber(timing, "requestStart");
    entry["response_start"] = NullableNumber(timing, "responseStart");
    entry["response_end"] = std::move(response_end);
    entry["payloadSize"] = body_size;
    network_traffic_.Add(t, std::move(entry));
  } catch (const std::exception& failure) {
    if (!alive->alive) co_return;
    errors_.Add(t, {"network", RESPONSE_ERROR + std::string(failure.what())});
  }
}

void PageSession::OnRequestFailed(WallTime t, const json& params) {
  const std::string request_guid = RefGuid(params, "request");
  try {
    driver::Request request(connection_, request_guid);
    std::optional<std::string> failure;
    if (auto text = params.find("failureText"); text != params.end() && text->is_string())
      failure = *text;
    RecordFailed(t, request, failure);
  } catch (const std::exception& failure) {
    errors_.Add(t, {"network", REQUEST_ERROR + std::string(failure.what())});
    // Tracking ends here because RecordFailed, which would end it, may not have run.
    EndTracking(request_guid);
  }
}

void PageSession::RecordFailed(WallTime t, const driver::Request& request,
                               const std::optional<std::string>& failure) {
  ordered_json entry;
  entry["type"] = "failed";
  entry["url"] = request.Url();
  entry["method"] = request.Method();
  entry["resource_type"] = request.ResourceType();
  entry["failure"] = failure ? ordered_json(*failure) : ordered_json(nullptr);
  entry["timestamp"] = EpochSeconds(t);
  network_traffic_.Add(t, std::move(entry));
  EndTracking(request.guid());
}

void PageSession::OnNewDocument() {
  ++new_documents_;
  main_frame_navigation_.reset();
  WakeWaiters();
}

// Only erasing a pending request moves last_activity; ending an untracked request leaves the quiet
// clock where it was.
void PageSession::EndTracking(const std::string& request_guid) {
  // A main-frame navigation that ends without a new document (a download,
  // an empty answer, a failure) is over too.
  if (main_frame_navigation_ == request_guid) {
    main_frame_navigation_.reset();
    WakeWaiters();
  }
  if (tracking_.pending_requests.erase(request_guid) == 0) return;
  tracking_.last_activity = std::chrono::steady_clock::now();
  WakeWaiters();
}

void PageSession::WakeWaiters() {
  // Expired entries are skipped here and pruned by the next WaitUntil.
  for (const auto& weak : waiters_) {
    if (const auto waiter = weak.lock()) {
      waiter->woken = true;
      waiter->timer.cancel();
    }
  }
}

// All timings are measured from m0 against one budget. timed_out starts true and is cleared only
// when "load" arrives within the budget, so an overrunning operation, or a time-out thrown by any
// step, produces the message. Example: with a 10 s timeout, an operation taking 3 s and "load" at
// 5 s, domcontentloaded is 3 s, load is 5 s, and the network wait gets at most 5 s.
Task<TimedAction> PageSession::TakeAction(const std::string& action_name, Operation operation,
                                          std::chrono::milliseconds timeout,
                                          std::optional<std::string> url, bool wait_network) {
  const TimedAction::Timing budget = timeout;
  TimedAction record;
  record.action = action_name;
  record.url_a = Url();
  record.start_time = WallNow();
  const auto m0 = std::chrono::steady_clock::now();
  auto elapsed = [m0] { return TimedAction::Timing(std::chrono::steady_clock::now() - m0); };
  bool timed_out = true;
  try {
    co_await operation();
    const TimedAction::Timing dt1 = elapsed();
    if (dt1 < budget) {
      record.domcontentloaded_timing = dt1;
      // A navigation the operation started is waited for, to its new
      // document's load; one that commits only while the network settles
      // gets one more round.
      for (int round = 0; round < 2 && elapsed() < budget; ++round) {
        const int documents = new_documents_;
        co_await WaitForNavigationCommit(budget - elapsed());
        co_await WaitForLoadState(
            "load", std::chrono::duration_cast<std::chrono::milliseconds>(budget - elapsed()));
        const TimedAction::Timing dt2 = elapsed();
        if (dt2 >= budget) break;
        record.load_timing = dt2;
        timed_out = false;
        if (wait_network) {
          // A zero quiet period: stable as soon as nothing tracked is pending.
          co_await WaitNetwork(std::chrono::seconds(0), budget - dt2);
          record.network_stable_timing = elapsed();
        }
        if (new_documents_ == documents) break;
      }
    }
  } catch (const driver::DriverError& failure) {
    // A time-out ends the sequence and is no error; the rest propagates.
    if (!driver::IsTimeoutError(failure)) throw;
  }
  // Measured here, not taken from the budget: the driver's own deadline and
  // the loop's load can make the real wait differ from the configured one.
  if (timed_out) record.timed_out = TimeOutMessage(action_name, url, timeout, elapsed());
  record.final_time = WallNow();
  record.url_b = Url();
  // Recorded only when a requested URL differs from where the page ended.
  if (url && *url != record.url_b) record.redirect_from = url;
  // Copied first, because record is moved into Add and argument evaluation order is unspecified.
  const WallTime start_time = record.start_time;
  co_return actions_.Add(start_time, std::move(record));
}

Task<std::pair<WallTime, TimedAction>> PageSession::Navigate(const std::string& action_name,
                                                             NavigationStep step,
                                                             std::chrono::milliseconds timeout,
                                                             std::optional<std::string> url,
                                                             bool wait_network) {
  std::optional<int> status;
  // status is captured by reference; the lambda runs only inside this co_await, while status
  // lives. A step cut short leaves status empty.
  TimedAction record = co_await TakeAction(
      action_name, [&step, &status, timeout]() -> Task<void> { status = co_await step(timeout); },
      timeout, std::move(url), wait_network);
  record.status = status;
  co_return std::make_pair(record.start_time, record);
}

Task<std::pair<WallTime, TimedAction>> PageSession::GoTo(const std::string& url,
                                                         std::chrono::milliseconds timeout,
                                                         bool wait_network) {
  const driver::Frame frame = main_frame_;
  co_return co_await Navigate(
      "goto",
      [frame, url](std::chrono::milliseconds timeout) -> Task<std::optional<int>> {
        const std::optional<driver::Response> response =
            co_await frame.Goto(url, "domcontentloaded", timeout);
        // A navigation that yields no response leaves the status empty.
        co_return response ? std::optional<int>(response->Status()) : std::nullopt;
      },
      timeout, url, wait_network);
}

Task<std::pair<WallTime, TimedAction>> PageSession::GoBack(std::chrono::milliseconds timeout,
                                                           bool wait_network) {
  const driver::Page page = page_;
  co_return co_await Navigate(
      "back",
      [page](std::chrono::milliseconds timeout) -> Task<std::optional<int>> {
        // Back and forward navigations record no status.
        co_await page.GoBack("domcontentloaded", timeout);
        co_return std::nullopt;
      },
      timeout, std::nullopt, wait_network);
}

Task<std::pair<WallTime, TimedAction>> PageSession::GoForward(std::chrono::milliseconds timeout,
                                                              bool wait_network) {
  const driver::Page page = page_;
  co_return co_await Navigate(
      "forward",
      [page](std::chrono::milliseconds timeout) -> Task<std::optional<int>> {
        co_await page.GoForward("domcontentloaded", timeout);
        co_return std::nullopt;
      },
      timeout, std::nullopt, wait_network);
}

namespace {

// Chromium refuses a capture now and then while its compositor is busy
// ("Unable to capture screenshot"); the same capture a moment later works.
constexpr int SCREENSHOT_ATTEMPTS = 3;
constexpr auto SCREENSHOT_RETRY_PAUSE = std::chrono::milliseconds(200);

bool IsTransientCaptureFailure(const std::exception& failure) {
  return std::string_view(failure.what()).find("Unable to capture screenshot") !=
         std::string_view::npos;
}

}  // namespace

Task<std::string> PageSession::Screenshot(bool full_page,
                                          std::optional<driver::ScreenshotClip> clip) {
  // Only the transient capture failure is retried, up to SCREENSHOT_ATTEMPTS tries with a pause
  // between them; any other error, or the third failure, propagates.
  for (int attempt = 1;; ++attempt) {
    try {
      co_return co_await page_.Screenshot(full_page, driver::DEFAULT_PAGE_CALL_TIMEOUT, clip);
    } catch (const std::exception& failure) {
      if (attempt == SCREENSHOT_ATTEMPTS || !IsTransientCaptureFailure(failure)) throw;
    }
    // The pause sits outside the catch because co_await may not appear in an exception handler.
    co_await SleepFor(SCREENSHOT_RETRY_PAUSE);
  }
}

Task<std::array<int, 4>> PageSession::ViewportBox() {
  // An emulated viewport's size is used directly, without a script.
  if (auto size = page_.ViewportSize())
    co_return std::array<int, 4>{0, 0, size->first, size->second};
  // Without an emulated viewport the window decides its size.
  const json size = co_await scripts_world_.Run("[window.innerWidth, window.innerHeight]");
  co_return std::array<int, 4>{0, 0, size.at(0).get<int>(), size.at(1).get<int>()};
}

// Empty after Close.
std::string PageSession::Url() const { return page_ ? main_frame_.Url() : std::string(); }

Task<json> PageSession::Evaluate(const std::string& script, std::optional<json> args) {
  co_return co_await main_frame_.Evaluate(script, args);
}

Task<driver::JsHandle> PageSession::EvaluateHandle(const std::string& script,
                                                   std::optional<json> args) {
  co_return co_await main_frame_.EvaluateHandle(script, args);
}

Task<json> PageSession::WaitForEvent(const std::string& event_name,
                                     std::optional<std::chrono::milliseconds> timeout) {
  const std::chrono::milliseconds wait = timeout.value_or(std::chrono::seconds(30));
  const std::string message = "Timeout " + std::to_string(wait.count()) +
                              "ms exceeded while waiting for event \"" + event_name + "\"";
  const std::string page_guid = page_guid_;
  // A page already closed answers "close" at once with an empty object.
  if (event_name == "close" && page_.IsClosed()) co_return json::object();
  if (event_name == "load" || event_name == "domcontentloaded") {
    co_await main_frame_.WaitForLoadState(event_name, wait, page_guid);
    co_return json::object();
  }
  static const std::map<std::string, std::string> PAGE_EVENTS = {
      {"close", "close"}, {"crash", "crash"}, {"pageerror", "pageError"}, {"download", "download"}};
  static const std::map<std::string, std::string> CONTEXT_EVENTS = {
      {"console", "console"},
      {"request", "request"},
      {"response", "response"},
      {"requestfinished", "requestFinished"},
      {"requestfailed", "requestFailed"},
      {"dialog", "dialog"}};
  // Page events are awaited on the page's own guid; context events are awaited on the context with
  // a filter, and unknown names throw.
  if (auto found = PAGE_EVENTS.find(event_name); found != PAGE_EVENTS.end()) {
    co_return co_await connection_->WaitForEvent(page_guid, found->second, nullptr, wait, message);
  }
  auto found = CONTEXT_EVENTS.find(event_name);
  if (found == CONTEXT_EVENTS.end()) throw Error("Unsupported page event: " + event_name);
  auto connection = connection_;
  // Dialog events are matched through the dialog object's page; an unknown dialog object does not
  // match.
  auto own_page = [connection, page_guid, dialog = event_name == "dialog"](const json& params) {
    if (!dialog) return RefGuid(params, "page") == page_guid;
    auto object = connection->Find(RefGuid(params, "dialog"));
    return object && RefGuid(object->initializer, "page") == page_guid;
  };
  co_return co_await connection_->WaitForEvent(connection->Get(page_guid)->parent, found->second,
                                               own_page, wait, message);
}

Task<void> PageSession::WaitForLoadState(const std::string& state,
                                         std::chrono::milliseconds timeout) {
  co_await main_frame_.WaitForLoadState(state, timeout, page_guid_);
}

bool PageSession::IsNetworkStable(std::chrono::duration<double> quiet_for) const {
  // Both must hold: nothing pending and a quiet gap since the last start or end.
  return tracking_.pending_requests.empty() &&
         std::chrono::steady_clock::now() - tracking_.last_activity >= quiet_for;
}

Task<void> PageSession::WaitNetwork(std::chrono::duration<double> quiet_for,
                                    std::optional<std::chrono::duration<double>> max_wait) {
  const auto quiet = std::chrono::duration_cast<std::chrono::steady_clock::duration>(quiet_for);
  // Example: quiet_for 1 s, last activity at T, nothing pending. The timer is due at T+1 s, and
  // done() then holds unless a new tracked request woke the wait first.
  co_await WaitUntil([this, quiet_for] { return IsNetworkStable(quiet_for); },
                     // With nothing pending the quiet period's end is due; otherwise
                     // only an event can bring quiet.
                     [this, quiet] {
                       return tracking_.pending_requests.empty()
                                  ? tracking_.last_activity + quiet
                                  : std::chrono::steady_clock::time_point::max();
                     },
                     max_wait);
}

Task<void> PageSession::WaitForNavigationCommit(std::chrono::duration<double> max_wait) {
  // No due time: only a wake or the deadline ends this wait.
  co_await WaitUntil([this] { return !main_frame_navigation_; },
                     [] { return std::chrono::steady_clock::time_point::max(); }, max_wait);
}

Task<void> PageSession::WaitUntil(std::function<bool()> done,
                                  std::function<std::chrono::steady_clock::time_point()> due,
                                  std::optional<std::chrono::duration<double>> max_wait) {
  using Clock = std::chrono::steady_clock;
  // Without max_wait only done() ends the loop. Reaching the deadline returns normally, so a
  // time-out here is silent and the caller must check the state itself.
  const auto deadline = max_wait
                            ? Clock::now() + std::chrono::duration_cast<Clock::duration>(*max_wait)
                            : Clock::time_point::max();
  // Every change of what the waits look at wakes them to look again.
  const auto waiter = std::make_shared<Waiter>(connection_->executor());
  // Waiters whose waits have returned are pruned so the list does not grow with each wait.
  std::erase_if(waiters_, [](const auto& other) { return other.expired(); });
  waiters_.push_back(waiter);
  while (!done() && Clock::now() < deadline) {
    // Wakes at the earlier of the due time and the deadline.
    waiter->timer.expires_at(std::min(due(), deadline));
    // Reset before each wait, so a wake from the previous round is not taken for this one.
    waiter->woken = false;
    boost::system::error_code error;
    co_await waiter->timer.async_wait(asio::redirect_error(asio::use_awaitable, error));
    // A cancellation from outside (a caller's deadline) ends the wait as a failure.
    if (error == asio::error::operation_aborted && !waiter->woken)
      throw boost::system::system_error(error);
  }
}

std::vector<std::string> PageSession::ExtractConsole(WallTime t1,
                                                     std::optional<WallTime> t2) const {
  // Delegated to the record's own range lookup; the extract methods differ only in which record
  // they read.
  return console_.Range(t1, t2);
}

std::vector<std::pair<std::string, std::string>> PageSession::ExtractErrors(
    WallTime t1, std::optional<WallTime> t2) const {
  return errors_.Range(t1, t2);
}

std::vector<ordered_json> PageSession::ExtractNetwork(WallTime t1,
                                                      std::optional<WallTime> t2) const {
  return network_traffic_.Range(t1, t2);
}

}  // namespace vantrel
