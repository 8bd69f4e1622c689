// Drives one curl multi handle from an Asio executor: curl's sockets are
// watched by the loop's reactor and curl's timer is a steady_timer, so every
// transfer added here runs on the loop's single thread.
// Used by the HTTP client only; the loop object must be used from its executor.
#pragma once

#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/steady_timer.hpp>
#include <memory>
#include <unordered_map>

#include "support/curl_library.h"
#include "support/event_loop.h"

namespace vantrel {

class CurlLoop : public std::enable_shared_from_this<CurlLoop> {
 public:
  // Receives operation_aborted when the transfer was cancelled, else the
  // transfer's curl result.
  using Done = asio::any_completion_handler<void(boost::system::error_code, CURLcode)>;

  explicit CurlLoop(asio::any_io_executor executor);
  ~CurlLoop();
  CurlLoop(const CurlLoop&) = delete;
  CurlLoop& operator=(const CurlLoop&) = delete;

  asio::any_io_executor executor() const { return executor_; }

  // Adds a configured easy handle; `done` is posted once it ends. The
  // caller keeps `easy` alive until then. Cancelling `slot` aborts it.
  void Start(CURL* easy, asio::cancellation_slot slot, Done done);
  // Drops a transfer without completing it (its owner is going away).
  void Forget(CURL* easy);
  // Ends every transfer in flight with operation_aborted.
  void AbortAll();

 private:
  struct Watch;
  struct Pending {
    Done done;
    asio::cancellation_slot slot;
  };

  static int OnSocket(CURL* easy, curl_socket_t socket, int what, void* self, void* watch);
  static int OnTimer(CURLM* multi, long timeout_ms, void* self);

  void UpdateWatch(curl_socket_t socket, int what);
  void Arm(const std::shared_ptr<Watch>& watch);
  void OnReady(const std::shared_ptr<Watch>& watch, int direction);
  void Act(curl_socket_t socket, int direction);
  void CollectFinished();
  void Finish(CURL* easy, boost::system::error_code error, CURLcode result);

  asio::any_io_executor executor_;
  CURLM* multi_;
  asio::steady_timer timer_;
  std::unordered_map<curl_socket_t, std::shared_ptr<Watch>> watches_;
  std::unordered_map<CURL*, Pending> pending_;
};

}  // namespace vantrel
