// HTTP requests awaited on the program's event loop: one curl multi handle
// per loop drives every transfer through the loop's own sockets and timers,
// so many requests are in flight on the single thread.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/errors.h"
#include "support/event_loop.h"

namespace vantrel {

struct HttpHeader {
  std::string name;
  std::string value;
};

struct HttpRequest {
  std::string method = "POST";
  std::string url;
  std::vector<HttpHeader> headers;
  std::string body;
  std::chrono::milliseconds timeout{std::chrono::minutes(10)};
  std::chrono::milliseconds connect_timeout{std::chrono::seconds(30)};
  // Bytes of the (decoded) body to keep; the transfer ends there and the
  // response says its body was cut. None: the whole body.
  std::optional<std::size_t> body_limit;
  // Redirects followed, to http and https addresses only; 0 answers with
  // the redirect itself.
  int max_redirects = 0;
};

struct HttpResponse {
  long status = 0;
  std::vector<HttpHeader> headers;
  std::string body;
  bool body_cut = false;  // the body reached the request's body_limit
  std::string url;        // the address that answered, after any redirects
};

// A transport failure (connect refused, time-out, TLS): carries curl's message.
class HttpError : public Error {
 public:
  explicit HttpError(const std::string& message, bool timed_out = false)
      : Error(message), timed_out_(timed_out) {}
  // The connection or the whole transfer took longer than its time-out.
  bool timed_out() const { return timed_out_; }

 private:
  bool timed_out_;
};

// The seam: tests may substitute their own implementation.
class HttpClient {
 public:
  virtual ~HttpClient() = default;
  virtual Task<HttpResponse> Send(HttpRequest request) = 0;
};

// One per event loop; lives as long as requests are in flight.
std::unique_ptr<HttpClient> MakeCurlHttpClient(asio::any_io_executor executor);

}  // namespace vantrel
