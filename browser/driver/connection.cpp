/*
 * Runs the message protocol with the browser driver over a transport. Outgoing calls get
 * increasing ids and wait on a per-call timer, while a detached read loop dispatches each incoming
 * message as a reply, an object lifecycle message or an event. It mirrors the driver's object tree
 * in objects_, keyed by guid under a root with the empty guid, and updates some initializer values
 * as events arrive. Event handlers are registered per guid, and WaitForEvent builds on them. Once
 * reading ends, everything in flight fails with a target-closed error, and later calls fail at
 * once.
 */
#include "browser/driver/connection.h"

#include <algorithm>
#include <boost/asio/redirect_error.hpp>
#include <iostream>

#include "browser/driver/driver_error.h"
#include "support/errors.h"
#include "support/stringified_json.h"
#include "support/surrogate_escapes.h"

namespace vantrel::driver {

// A call or wait in flight: the awaiting coroutine sleeps on the timer until
// the reply (or event) arrives and cancels it, or the deadline passes.
struct Connection::PendingCall {
  // The timer starts at the far future, so an awaiter sleeps until Finish or Fail cancels it or a
  // caller sets a real deadline.
  explicit PendingCall(const asio::any_io_executor& executor)
      : timer(executor, asio::steady_timer::time_point::max()) {}
  // Only the first of Finish and Fail counts; later outcomes are ignored. Cancelling the timer is
  // what wakes the awaiting coroutine.
  void Finish(json value) {
    if (done) return;
    done = true;
    result = std::move(value);
    timer.cancel();
  }
  void Fail(std::exception_ptr failure) {
    if (done) return;
    done = true;
    error = std::move(failure);
    timer.cancel();
  }
  asio::steady_timer timer;
  bool done = false;
  json result;
  std::exception_ptr error;
};

namespace {

// Keeps the initializer current for the values that events change.
void UpdateObjectState(RemoteObject& object, const std::string& method, const json& params) {
  // Frames: a navigation without an error updates the url. For loadstate, an added state is stored
  // only once, and a removed state has every copy dropped; for example, adding "load" to
  // ["domcontentloaded"] holds both.
  if (object.type == "Frame") {
    if (method == "navigated" && !params.contains("error")) {
      object.initializer["url"] = params.value("url", "");
    } else if (method == "loadstate") {
      json& states = object.initializer["loadStates"];
      if (!states.is_array()) states = json::array();
      if (auto add = params.find("add"); add != params.end()) {
        if (std::find(states.begin(), states.end(), *add) == states.end()) states.push_back(*add);
      }
      if (auto remove = params.find("remove"); remove != params.end()) {
        states.erase(std::remove(states.begin(), states.end(), *remove), states.end());
      }
    }
  } else if (object.type == "Page") {
    // A page's close event marks it closed; a viewport change stores the new size, or null when it
    // is absent.
    if (method == "close") object.initializer["isClosed"] = true;
    if (method == "viewportSizeChanged")
      object.initializer["viewportSize"] = params.value("viewportSize", json());
  }
}

void RemoveChild(RemoteObject& parent, const std::string& guid) {
  parent.children.erase(std::remove(parent.children.begin(), parent.children.end(), guid),
                        parent.children.end());
}

// A structured error keeps its name and message, with defaults for each. Any other value is dumped
// whole into a generic message.
DriverError ErrorFromReply(const json& error) {
  if (auto inner = error.find("error"); inner != error.end() && inner->is_object()) {
    return DriverError(inner->value("name", "Error"),
                       inner->value("message", "Unknown driver error"));
  }
  return DriverError("Error", "The driver raised a value: " + error.dump());
}

}  // namespace

// Construction goes through this factory so the object is owned by a shared_ptr, which
// shared_from_this in Start, ReadLoop, Call and WaitForEvent requires. Without a report function,
// diagnostics go to standard error with a prefix.
std::shared_ptr<Connection> Connection::Create(asio::any_io_executor executor,
                                               std::unique_ptr<Transport> transport,
                                               std::function<void(const std::string&)> report) {
  if (!report) report = [](const std::string& text) { std::cerr << "[driver] " << text << '\n'; };
  return std::shared_ptr<Connection>(
      new Connection(std::move(executor), std::move(transport), std::move(report)));
}

Connection::Connection(asio::any_io_executor executor, std::unique_ptr<Transport> transport,
                       std::function<void(const std::string&)> report)
    : executor_(std::move(executor)), transport_(std::move(transport)), report_(std::move(report)) {
  // The root, under the empty guid, parents the driver's top-level objects.
  auto root = std::make_shared<RemoteObject>();
  root->type = "Root";
  objects_[""] = root;
}

Connection::~Connection() = default;

void Connection::Start() {
  // A second Start returns without spawning a second reader.
  if (started_) return;
  started_ = true;
  asio::co_spawn(
      executor_, [self = shared_from_this()]() { return self->ReadLoop(); }, asio::detached);
}

Task<void> Connection::ReadLoop() {
  // Holding self keeps the connection alive while the loop runs, even after every other owner lets
  // go.
  auto self = shared_from_this();
  try {
    while (auto text = co_await transport_->Receive()) Dispatch(*text);
  } catch (const std::exception& failure) {
    report_(std::string("Reading from the driver failed: ") + failure.what());
  }
  // Both the end of input and a read failure arrive here. From now on Call and WaitForEvent throw
  // at once, and every pending entry fails.
  closed_ = true;
  FailAll();
}

void Connection::Dispatch(const std::string& text) {
  json message;
  try {
    // A page's text may hold unpaired surrogates, which the driver passes on
    // as escapes that no parser takes; only a message that fails pays for
    // replacing them.
    try {
      message = ParseStringifiedJson<json>(text);
    } catch (const Error&) {
      message = ParseStringifiedJson<json>(ReplaceLoneSurrogateEscapes(text));
    }
  } catch (const std::exception& failure) {
    // Undecodable text is reported, cut to 2000 characters, and dropped; reading continues.
    report_(std::string("Undecodable message from the driver (") + failure.what() +
            "): " + text.substr(0, 2000));
    return;
  }
  try {
    // Only replies carry an id; everything else is addressed by guid.
    if (message.contains("id")) {
      HandleReply(message);
      return;
    }
    const std::string guid = message.value("guid", "");
    const std::string method = message.value("method", "");
    const json params = message.value("params", json::object());
    if (method == "__create__") {
      CreateObject(guid, params);
    } else if (method == "__dispose__") {
      DisposeObject(guid);
    } else if (method == "__adopt__") {
      // Adopt moves a child to a new parent. If either object is unknown, nothing changes.
      auto child = Find(params.value("guid", ""));
      auto parent = Find(guid);
      if (child && parent) {
        if (auto old_parent = Find(child->parent)) RemoveChild(*old_parent, child->guid);
        child->parent = guid;
        parent->children.push_back(child->guid);
      }
    } else {
      HandleEvent(guid, method, params);
    }
  } catch (const std::exception& failure) {
    // A failure while handling is reported, not rethrown, so one bad message does not end the read
    // loop.
    report_(std::string("Failed to handle a message from the driver (") + failure.what() +
            "): " + text.substr(0, 2000));
  }
}

void Connection::HandleReply(const json& message) {
  // A reply whose id has no entry, such as one for a call that already timed out and erased it, is
  // reported and dropped.
  const auto id = message.at("id").get<std::int64_t>();
  auto found = pending_.find(id);
  if (found == pending_.end()) {
    report_("Reply to an unknown call: " + message.dump().substr(0, 2000));
    return;
  }
  // The shared pointer is copied before erasing, so the call outlives its map entry.
  auto call = found->second;
  pending_.erase(found);
  // An error field fails the call; otherwise the result, or an empty object, finishes it.
  if (auto error = message.find("error"); error != message.end()) {
    call->Fail(std::make_exception_ptr(ErrorFromReply(*error)));
  } else {
    call->Finish(message.value("result", json::object()));
  }
}

void Connection::HandleEvent(const std::string& guid, const std::string& method,
                             const json& params) {
  // State is updated before handlers run, so they see the new values.
  if (auto object = Find(guid)) UpdateObjectState(*object, method, params);
  // Copy the ids first: a handler may subscribe or unsubscribe.
  std::vector<SubscriptionId> ids;
  auto range = subscribers_by_guid_.equal_range(guid);
  for (auto it = range.first; it != range.second; ++it) ids.push_back(it->second);
  for (SubscriptionId id : ids) {
    auto found = subscribers_.find(id);
    // An id unsubscribed by an earlier handler in this same event is skipped.
    if (found == subscribers_.end()) continue;
    // The handler is copied so it survives even if it unsubscribes itself while running.
    EventHandler handler = found->second.second;
    handler(method, params);
  }
}

void Connection::CreateObject(const std::string& parent, const json& params) {
  auto object = std::make_shared<RemoteObject>();
  // A missing type or guid throws here, and Dispatch reports it.
  object->type = params.at("type").get<std::string>();
  object->guid = params.at("guid").get<std::string>();
  object->parent = parent;
  object->initializer = params.value("initializer", json::object());
  // An object with an unknown parent is still stored, but it appears in no child list.
  if (auto owner = Find(parent)) owner->children.push_back(object->guid);
  objects_[object->guid] = object;
}

void Connection::DisposeObject(const std::string& guid) {
  auto object = Find(guid);
  if (!object) return;
  // Children go first, iterated over a copy because each recursive call edits this list. Marking
  // the object disposed lets anyone still holding it notice.
  for (const auto& child : std::vector<std::string>(object->children)) DisposeObject(child);
  if (auto owner = Find(object->parent)) RemoveChild(*owner, guid);
  object->disposed = true;
  objects_.erase(guid);
}

Task<json> Connection::Call(const std::string& guid, const std::string& method, json params,
                            std::chrono::milliseconds timeout) {
  auto self = shared_from_this();
  // A closed connection fails before anything is sent.
  if (closed_) throw TargetClosedFailure();
  const std::int64_t id = next_id_++;
  json metadata = json::object();
  // The driver takes milliseconds, as a number with a fraction.
  if (timeout > timeout.zero())
    metadata["timeout"] = std::chrono::duration<double, std::milli>(timeout).count();
  json message = {{"id", id},
                  {"guid", guid},
                  {"method", method},
                  {"params", std::move(params)},
                  {"metadata", std::move(metadata)}};
  auto call = std::make_shared<PendingCall>(executor_);
  // The reply races the deadline on the call's timer.
  const std::chrono::milliseconds own_timeout = std::max(timeout, timeout.zero());
  call->timer.expires_after(own_timeout + call_deadline_);
  // The entry is registered before sending, so the reply always finds it.
  pending_[id] = call;
  // Invalid UTF-8 is replaced while dumping instead of throwing.
  transport_->Send(message.dump(-1, ' ', false, json::error_handler_t::replace));
  boost::system::error_code ignored;
  // The wait ends when the timer is cancelled or expires; the done flag, not the error code, tells
  // which.
  co_await call->timer.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
  if (!call->done) {
    // On timeout the entry is erased, so a late reply is reported as unknown.
    pending_.erase(id);
    throw DriverError("Error", "The browser driver did not answer " + method + " within " +
                                   std::to_string((own_timeout + call_deadline_).count()) + " ms.");
  }
  if (call->error) std::rethrow_exception(call->error);
  co_return std::move(call->result);
}

Task<json> Connection::WaitForEvent(const std::string& guid, const std::string& method,
                                    std::function<bool(const json&)> accept,
                                    std::chrono::milliseconds timeout, std::string timeout_message,
                                    std::optional<CloseEvent> closed_by) {
  auto self = shared_from_this();
  if (closed_) throw TargetClosedFailure();
  auto wait = std::make_shared<PendingCall>(executor_);
  // A zero or negative timeout keeps the far-future expiry, which means waiting without a limit.
  if (timeout > timeout.zero()) wait->timer.expires_after(timeout);
  // Waits are kept with the calls (under negative ids) so that the end of
  // the connection fails them too.
  const std::int64_t key = -static_cast<std::int64_t>(next_subscription_);
  pending_[key] = wait;
  const SubscriptionId subscription =
      Subscribe(guid, [wait, method, accept](const std::string& event, const json& params) {
        // Only an event with the matching method that passes the optional filter finishes the
        // wait, and only the first one counts.
        if (event == method && (!accept || accept(params))) wait->Finish(params);
      });
  std::optional<SubscriptionId> close_subscription;
  if (closed_by) {
    // An optional closing event on another object fails the wait with a target-closed error.
    close_subscription = Subscribe(
        closed_by->guid, [wait, method = closed_by->method](const std::string& event, const json&) {
          if (event == method) wait->Fail(std::make_exception_ptr(TargetClosedFailure()));
        });
  }
  boost::system::error_code ignored;
  co_await wait->timer.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
  // Both subscriptions and the pending entry are removed on every outcome before any throw.
  Unsubscribe(subscription);
  if (close_subscription) Unsubscribe(*close_subscription);
  pending_.erase(key);
  // If nothing finished the wait, the timer expired, and the caller's message is used.
  if (!wait->done) throw TimeoutFailure(timeout_message);
  if (wait->error) std::rethrow_exception(wait->error);
  co_return std::move(wait->result);
}

SubscriptionId Connection::Subscribe(const std::string& guid, EventHandler handler) {
  // Ids only increase. The guid index is a multimap, so one guid can have many handlers.
  const SubscriptionId id = next_subscription_++;
  subscribers_[id] = {guid, std::move(handler)};
  subscribers_by_guid_.emplace(guid, id);
  return id;
}

void Connection::Unsubscribe(SubscriptionId id) {
  auto found = subscribers_.find(id);
  // Unknown or already removed ids are ignored, so unsubscribing twice does nothing.
  if (found == subscribers_.end()) return;
  // Only this id's entry in the guid index is removed; other handlers on the same guid stay.
  auto range = subscribers_by_guid_.equal_range(found->second.first);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second == id) {
      subscribers_by_guid_.erase(it);
      break;
    }
  }
  subscribers_.erase(found);
}

std::shared_ptr<RemoteObject> Connection::Find(const std::string& guid) const {
  auto found = objects_.find(guid);
  return found == objects_.end() ? nullptr : found->second;
}

// Unlike Find, this throws DriverError for a guid with no live object.
std::shared_ptr<RemoteObject> Connection::Get(const std::string& guid) const {
  auto object = Find(guid);
  if (!object) throw DriverError("Error", "Unknown driver object: " + guid);
  return object;
}

// Child guids with no live object, or of another type, are skipped.
std::vector<std::shared_ptr<RemoteObject>> Connection::Children(const std::string& guid,
                                                                const std::string& type) const {
  std::vector<std::shared_ptr<RemoteObject>> result;
  if (auto object = Find(guid)) {
    for (const auto& child_guid : object->children) {
      auto child = Find(child_guid);
      if (child && child->type == type) result.push_back(child);
    }
  }
  return result;
}

// Pending calls are not failed here; FailAll does that once the read loop ends.
void Connection::Close() {
  if (transport_) transport_->Close();
}

void Connection::FailAll() {
  // The map is emptied before failing its entries, so coroutines that wake later find no key to
  // erase.
  auto pending = std::move(pending_);
  pending_.clear();
  for (auto& [id, call] : pending) call->Fail(std::make_exception_ptr(TargetClosedFailure()));
}

}  // namespace vantrel::driver
