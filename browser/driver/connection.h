// The protocol client's dispatch layer: numbers calls and resumes the
// coroutine awaiting each reply, keeps the table of remote objects that the
// driver creates (__create__), moves (__adopt__) and drops (__dispose__), and
// hands events to the subscribers of the object they name, on the loop
// thread. A message that cannot be decoded is reported with its text.
// Owned through a shared_ptr; everything runs on one event loop.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "browser/driver/transport.h"
#include "support/event_loop.h"
#include "support/json.h"

namespace vantrel::driver {

// What the client knows of one object of the driver. `initializer` is kept
// current for the few values that events change (frame URL and load states,
// page closed, page viewport).
struct RemoteObject {
  std::string type;
  std::string guid;
  std::string parent;  // "" for the root's direct children
  json initializer;
  std::vector<std::string> children;  // in creation order
  bool disposed = false;
};

// How long a call may go unanswered beyond its own time-out. Generous on
// purpose: a capture of a huge page is slow but alive.
inline constexpr std::chrono::milliseconds DEFAULT_CALL_DEADLINE = std::chrono::minutes(5);

using EventHandler = std::function<void(const std::string& method, const json& params)>;
using SubscriptionId = std::uint64_t;

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  // `report` receives messages that fail to decode or that name unknown
  // objects (with their text); by default they go to standard error.
  static std::shared_ptr<Connection> Create(asio::any_io_executor executor,
                                            std::unique_ptr<Transport> transport,
                                            std::function<void(const std::string&)> report = {});
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Starts reading the driver's messages.
  void Start();
  // Sends one call and waits for its reply; a driver error is raised as
  // DriverError. `timeout` travels as the call's time-out (zero: none). A
  // driver that stops answering does not hang the caller: without a reply
  // by the call's deadline (the call deadline after its time-out, or after
  // sending when it has none) the call fails with DriverError "Error".
  Task<json> Call(const std::string& guid, const std::string& method, json params = json::object(),
                  std::chrono::milliseconds timeout = std::chrono::milliseconds::zero());
  // Waits for the next `method` event on `guid` whose params satisfy
  // `accept`; raises TimeoutError after `timeout` (zero: no limit) and
  // TargetClosedError when the connection ends first, or when the
  // `closed_by` event (for instance a page's "close") arrives first.
  struct CloseEvent {
    std::string guid;
    std::string method;
  };
  Task<json> WaitForEvent(const std::string& guid, const std::string& method,
                          std::function<bool(const json&)> accept,
                          std::chrono::milliseconds timeout, std::string timeout_message,
                          std::optional<CloseEvent> closed_by = std::nullopt);

  SubscriptionId Subscribe(const std::string& guid, EventHandler handler);
  void Unsubscribe(SubscriptionId id);

  // The object with this guid; null when unknown or disposed.
  std::shared_ptr<RemoteObject> Find(const std::string& guid) const;
  // Like Find, but a missing object is an error.
  std::shared_ptr<RemoteObject> Get(const std::string& guid) const;
  std::vector<std::shared_ptr<RemoteObject>> Children(const std::string& guid,
                                                      const std::string& type) const;

  // Ends the stream towards the driver; pending calls and waits fail with
  // TargetClosedError once the driver's side ends.
  void Close();
  bool closed() const { return closed_; }
  void set_call_deadline(std::chrono::milliseconds deadline) { call_deadline_ = deadline; }
  asio::any_io_executor executor() const { return executor_; }

 private:
  struct PendingCall;
  Connection(asio::any_io_executor executor, std::unique_ptr<Transport> transport,
             std::function<void(const std::string&)> report);
  Task<void> ReadLoop();
  void Dispatch(const std::string& text);
  void HandleReply(const json& message);
  void HandleEvent(const std::string& guid, const std::string& method, const json& params);
  void CreateObject(const std::string& parent, const json& params);
  void DisposeObject(const std::string& guid);
  void FailAll();

  asio::any_io_executor executor_;
  std::unique_ptr<Transport> transport_;
  std::function<void(const std::string&)> report_;
  std::map<std::string, std::shared_ptr<RemoteObject>> objects_;
  std::map<std::int64_t, std::shared_ptr<PendingCall>> pending_;
  std::map<SubscriptionId, std::pair<std::string, EventHandler>> subscribers_;
  std::multimap<std::string, SubscriptionId> subscribers_by_guid_;
  std::int64_t next_id_ = 1;
  SubscriptionId next_subscription_ = 1;
  std::chrono::milliseconds call_deadline_ = DEFAULT_CALL_DEADLINE;
  bool started_ = false;
  bool closed_ = false;
};

}  // namespace vantrel::driver
