/*
 * Bridges curl's multi-socket interface to an Asio executor: curl names sockets to watch through
 * OnSocket and a deadline through OnTimer, the loop turns them into descriptor waits and a
 * steady_timer, and each readiness or expiry calls back into curl through Act. Act drains finished
 * transfers, and Finish removes each handle and posts its stored completion. pending_ maps each
 * easy handle to its completion and slot; watches_ maps sockets to their Watch. Asynchronous
 * handlers hold a weak reference, so one that fires after the loop is gone does nothing.
 */
#include "support/curl_loop.h"

#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/post.hpp>

namespace vantrel {

// A socket curl asked us to watch. curl owns the descriptor: the Asio object
// only registers it with the reactor and is released, never closed.
struct CurlLoop::Watch {
  Watch(asio::any_io_executor executor, curl_socket_t fd) : socket(fd), descriptor(executor, fd) {}
  ~Watch() { Stop(); }
  // Cancel makes any outstanding async_wait complete with an error, so its handler clears its flag
  // and returns; release hands the descriptor back unclosed, and the is_open check makes a second
  // Stop do nothing.
  void Stop() {
    if (!descriptor.is_open()) return;
    boost::system::error_code ignored;
    descriptor.cancel(ignored);
    descriptor.release();
  }

  curl_socket_t socket;
  asio::posix::stream_descriptor descriptor;
  int wanted = 0;  // CURL_POLL_IN / OUT / INOUT
  // True while a wait for that direction is outstanding, so Arm never queues a second one.
  bool reading = false;
  bool writing = false;
};

CurlLoop::CurlLoop(asio::any_io_executor executor)
    : executor_(executor), multi_(Curl().multi_init()), timer_(executor) {
  Curl().multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &CurlLoop::OnSocket);
  Curl().multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
  Curl().multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &CurlLoop::OnTimer);
  Curl().multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
}

CurlLoop::~CurlLoop() {
  for (auto& [easy, pending] : pending_) Curl().multi_remove_handle(multi_, easy);
  pending_.clear();
  Curl().multi_cleanup(multi_);
  watches_.clear();
}

void CurlLoop::Start(CURL* easy, asio::cancellation_slot slot, Done done) {
  if (slot.is_connected()) {
    slot.assign([weak = weak_from_this(), easy](asio::cancellation_type) {
      if (auto self = weak.lock())
        self->Finish(easy, asio::error::operation_aborted, CURLE_ABORTED_BY_CALLBACK);
    });
  }
  // Registered before multi_add_handle so that a failure to add can still be reported through
  // Finish, which finds the handle here.
  pending_.emplace(easy, Pending{std::move(done), slot});
  // curl answers with a zero time-out through OnTimer, which starts the work.
  CURLMcode added = Curl().multi_add_handle(multi_, easy);
  if (added != CURLM_OK) Finish(easy, {}, CURLE_FAILED_INIT);
}

// Unlike Finish, nothing is posted: done is destroyed with the map entry, and the slot is cleared
// first so a later cancellation cannot reach this handle.
void CurlLoop::Forget(CURL* easy) {
  auto found = pending_.find(easy);
  if (found == pending_.end()) return;
  if (found->second.slot.is_connected()) found->second.slot.clear();
  pending_.erase(found);
  Curl().multi_remove_handle(multi_, easy);
}

void CurlLoop::AbortAll() {
  while (!pending_.empty())
    Finish(pending_.begin()->first, asio::error::operation_aborted, CURLE_ABORTED_BY_CALLBACK);
}

void CurlLoop::Finish(CURL* easy, boost::system::error_code error, CURLcode result) {
  auto found = pending_.find(easy);
  if (found == pending_.end()) return;
  // Moved out and erased first, so a second Finish for the same handle, from cancellation or from
  // curl, finds nothing and returns.
  Pending pending = std::move(found->second);
  pending_.erase(found);
  Curl().multi_remove_handle(multi_, easy);
  if (pending.slot.is_connected()) pending.slot.clear();
  // Posted, never run inline: the awaiting coroutine may start new transfers.
  asio::post(executor_, [done = std::move(pending.done), error, result]() mutable {
    std::move(done)(error, result);
  });
}

int CurlLoop::OnSocket(CURL*, curl_socket_t socket, int what, void* self, void*) {
  static_cast<CurlLoop*>(self)->UpdateWatch(socket, what);
  return 0;
}

int CurlLoop::OnTimer(CURLM*, long timeout_ms, void* self) {
  auto* loop = static_cast<CurlLoop*>(self);
  if (timeout_ms < 0) {
    loop->timer_.cancel();
    return 0;
  }
  // expires_after cancels a wait already pending, whose handler sees the error and returns, so
  // only the newest deadline drives curl; even a zero time-out completes through the executor
  // rather than inside curl's callback.
  loop->timer_.expires_after(std::chrono::milliseconds(timeout_ms));
  loop->timer_.async_wait([weak = loop->weak_from_this()](boost::system::error_code error) {
    if (error) return;
    if (auto self = weak.lock()) self->Act(CURL_SOCKET_TIMEOUT, 0);
  });
  return 0;
}

void CurlLoop::UpdateWatch(curl_socket_t socket, int what) {
  auto found = watches_.find(socket);
  if (what == CURL_POLL_REMOVE) {
    if (found == watches_.end()) return;
    // Pending waits finish as aborted; they hold their own reference.
    found->second->wanted = 0;
    found->second->Stop();
    watches_.erase(found);
    return;
  }
  if (found == watches_.end())
    found = watches_.emplace(socket, std::make_shared<Watch>(executor_, socket)).first;
  found->second->wanted = what;
  Arm(found->second);
}

void CurlLoop::Arm(const std::shared_ptr<Watch>& watch) {
  // One wait per direction curl wants and none is pending for yet.
  struct Direction {
    int poll;
    bool Watch::*pending;
    asio::posix::descriptor_base::wait_type wait;
    int select;
  };
  static constexpr Direction DIRECTIONS[] = {
      {CURL_POLL_IN, &Watch::reading, asio::posix::descriptor_base::wait_read, CURL_CSELECT_IN},
      {CURL_POLL_OUT, &Watch::writing, asio::posix::descriptor_base::wait_write, CURL_CSELECT_OUT}};
  for (const Direction& direction : DIRECTIONS) {
    // Example: wanted is INOUT and a read wait is outstanding, so only the write wait is queued.
    if (!(watch->wanted & direction.poll) || (*watch).*direction.pending) continue;
    (*watch).*direction.pending = true;
    watch->descriptor.async_wait(direction.wait, [weak = weak_from_this(), watch,
                                                  direction](boost::system::error_code error) {
      (*watch).*direction.pending = false;
      if (error) return;
      if (auto self = weak.lock()) self->OnReady(watch, direction.select);
    });
  }
}

void CurlLoop::OnReady(const std::shared_ptr<Watch>& watch, int direction) {
  // A watch dropped by curl (CURL_POLL_REMOVE) is no longer ours to report.
  auto current = watches_.find(watch->socket);
  // After CURL_POLL_REMOVE, or when the same descriptor number now belongs to a new Watch, this
  // object is not the one mapped, so its readiness is dropped.
  if (current == watches_.end() || current->second != watch) return;
  Act(watch->socket, direction);
  // Looked up again because Act may have changed watches_ through OnSocket; each wait fires once,
  // so the watch is re-armed only while it still belongs to this socket.
  current = watches_.find(watch->socket);
  if (current != watches_.end() && current->second == watch) Arm(watch);
}

void CurlLoop::Act(curl_socket_t socket, int direction) {
  int running = 0;
  Curl().multi_socket_action(multi_, socket, direction, &running);
  CollectFinished();
}

void CurlLoop::CollectFinished() {
  int left = 0;
  while (CURLMsg* message = Curl().multi_info_read(multi_, &left)) {
    if (message->msg == CURLMSG_DONE) Finish(message->easy_handle, {}, message->data.result);
  }
}

}  // namespace vantrel
