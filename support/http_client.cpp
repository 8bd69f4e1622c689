/*
 * Implements HttpClient with libcurl easy handles driven by a shared CurlLoop. Send builds a
 * Transfer, which configures its handle from the HttpRequest, hands it to the loop and suspends
 * until the loop completes it with a CURLcode; meanwhile curl calls OnHeader and OnBody to fill
 * the HttpResponse. The Transfer lives in Send's coroutine frame and, when destroyed, has the loop
 * forget its handle before freeing it and its header list. Destroying the client aborts every
 * transfer still in flight.
 */
#include "support/http_client.h"

#include <boost/asio/associated_cancellation_slot.hpp>
#include <boost/asio/async_result.hpp>

#include "support/curl_library.h"
#include "support/curl_loop.h"
#include "support/version.h"

namespace vantrel {
namespace {

// Folds bytes one by one with tolower, so "Expect" equals "expect"; strings of different lengths
// never match.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// Strips blanks, tabs, CR and LF at both ends, which removes the CRLF curl leaves on each header
// line; all-blank text gives an empty string.
std::string Trim(std::string_view text) {
  size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string_view::npos) return "";
  size_t end = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(begin, end - begin + 1));
}

// One request's easy handle and the buffers curl reads from and writes to.
class Transfer {
 public:
  // The error buffer is emptied before configuring, so FailureMessage can tell whether curl wrote
  // a detail into it.
  Transfer(std::shared_ptr<CurlLoop> loop, HttpRequest request)
      : loop_(std::move(loop)), request_(std::move(request)), easy_(Curl().easy_init()) {
    if (!easy_) throw HttpError("Could not create an HTTP transfer.");
    error_[0] = '\0';
    Configure();
  }
  // Forget runs before cleanup, so the loop drops the handle before it is freed.
  ~Transfer() {
    loop_->Forget(easy_);
    Curl().easy_cleanup(easy_);
    Curl().slist_free_all(headers_);
  }
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  // async_initiate passes the completion handler with its cancellation slot to the loop;
  // use_awaitable throws a non-zero error code, such as operation_aborted, and returns curl's
  // result otherwise.
  Task<HttpResponse> Run() {
    CURLcode result = co_await asio::async_initiate<decltype(asio::use_awaitable),
                                                    void(boost::system::error_code, CURLcode)>(
        [this](auto handler) {
          auto slot = asio::get_associated_cancellation_slot(handler);
          loop_->Start(easy_, slot, std::move(handler));
        },
        asio::use_awaitable);
    // The body limit ends a transfer by refusing the rest of its body.
    if (result == CURLE_WRITE_ERROR && response_.body_cut) result = CURLE_OK;
    // Only the time-out code marks the HttpError as timed out; HTTP error statuses such as 404 are
    // no failure here and come back in status.
    if (result != CURLE_OK)
      throw HttpError(FailureMessage(result), result == CURLE_OPERATION_TIMEDOUT);
    Curl().easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &response_.status);
    char* answered = nullptr;
    Curl().easy_getinfo(easy_, CURLINFO_EFFECTIVE_URL, &answered);
    if (answered) response_.url = answered;
    // Moved out, because the Transfer is destroyed as soon as Send returns.
    co_return std::move(response_);
  }

 private:
  void Configure() {
    Curl().easy_setopt(easy_, CURLOPT_URL, request_.url.c_str());
    Curl().easy_setopt(easy_, CURLOPT_ERRORBUFFER, error_);
    Curl().easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    Curl().easy_setopt(easy_, CURLOPT_TIMEOUT_MS, static_cast<long>(request_.timeout.count()));
    Curl().easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS,
                       static_cast<long>(request_.connect_timeout.count()));
    Curl().easy_setopt(easy_, CURLOPT_USERAGENT, (std::string("vantrel/") + VERSION).c_str());
    // Every encoding this curl can decode; the body arrives decoded.
    Curl().easy_setopt(easy_, CURLOPT_ACCEPT_ENCODING, "");
    // Asks for HTTP/2 only over TLS; plain HTTP stays on HTTP/1.1.
    Curl().easy_setopt(easy_, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
    // Over TLS, a burst of requests to one service waits for the first
    // connection's handshake and then shares it when it speaks HTTP/2. Plain
    // HTTP would wait for a whole answer first, which serialises bursts.
    if (request_.url.rfind("https://", 0) == 0) Curl().easy_setopt(easy_, CURLOPT_PIPEWAIT, 1L);
#ifdef _WIN32
    // On Windows the system's certificate store verifies servers.
    Curl().easy_setopt(easy_, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));
#endif
    // The callbacks are static: curl calls them back with this as their last argument.
    Curl().easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    Curl().easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    Curl().easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    Curl().easy_setopt(easy_, CURLOPT_HEADERDATA, this);
    ConfigureMethod();
    // With no redirects allowed curl does not follow Location, so a 3xx comes back as the response
    // itself.
    if (request_.max_redirects > 0) {
      Curl().easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
      Curl().easy_setopt(easy_, CURLOPT_MAXREDIRS, static_cast<long>(request_.max_redirects));
      Curl().easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    }
    // A caller's own Expect header, in any case, suppresses the empty one added below.
    bool has_expect = false;
    for (const HttpHeader& header : request_.headers) {
      has_expect = has_expect || EqualsIgnoringCase(header.name, "expect");
      AddHeader(header.name + ": " + header.value);
    }
    // Large bodies (screenshots) would otherwise wait for a "100 Continue".
    if (!has_expect) AddHeader("Expect:");
    Curl().easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
  }

  // Any method but a bodiless GET or HEAD sends the body as POST fields, and CUSTOMREQUEST then
  // renames the verb, so PUT or DELETE keep their body; HEAD asks for no body at all.
  void ConfigureMethod() {
    const std::string& method = request_.method;
    if (method == "GET" && request_.body.empty()) {
      Curl().easy_setopt(easy_, CURLOPT_HTTPGET, 1L);
      return;
    }
    if (method == "HEAD") {
      Curl().easy_setopt(easy_, CURLOPT_NOBODY, 1L);
      return;
    }
    // curl reads these fields from request_.body during the transfer rather than copying them, so
    // the body must stay in request_ until the handle is freed.
    Curl().easy_setopt(easy_, CURLOPT_POSTFIELDS, request_.body.data());
    Curl().easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE,
                       static_cast<curl_off_t>(request_.body.size()));
    if (method != "POST") Curl().easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, method.c_str());
  }

  // headers_ keeps the old list when appending fails, so the destructor still frees what was
  // built.
  void AddHeader(const std::string& line) {
    curl_slist* grown = Curl().slist_append(headers_, line.c_str());
    if (!grown) throw HttpError("Could not create an HTTP transfer.");
    headers_ = grown;
  }

  std::string FailureMessage(CURLcode result) const {
    // Prefers curl's detailed text when it wrote one, else the generic text for the code.
    std::string detail = error_[0] ? error_ : Curl().easy_strerror(result);
    return request_.method + " " + request_.url + " failed: " + detail;
  }

  // With a limit of 10, 8 bytes kept and 5 arriving, 2 more are appended and 0 returned; curl ends
  // the transfer with a write error, which Run turns back into success because body_cut is set.
  static size_t OnBody(char* data, size_t size, size_t count, void* self) {
    auto& transfer = *static_cast<Transfer*>(self);
    std::string& body = transfer.response_.body;
    const std::optional<std::size_t>& limit = transfer.request_.body_limit;
    if (limit && body.size() + size * count > *limit) {
      body.append(data, *limit - body.size());
      transfer.response_.body_cut = true;
      return 0;
    }
    body.append(data, size * count);
    return size * count;
  }

  // Returning the full count tells curl the line was handled; lines without a colon, such as the
  // final blank line, are skipped.
  static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
    auto& headers = static_cast<Transfer*>(self)->response_.headers;
    std::string_view line(data, size * count);
    // A new status line starts a new header block (after "100 Continue" or a proxy's answer).
    if (line.rfind("HTTP/", 0) == 0) {
      // Also runs for each followed redirect, so only the final answer's headers remain.
      headers.clear();
    } else if (size_t colon = line.find(':'); colon != std::string_view::npos) {
      headers.push_back({Trim(line.substr(0, colon)), Trim(line.substr(colon + 1))});
    }
    return size * count;
  }

  std::shared_ptr<CurlLoop> loop_;
  HttpRequest request_;
  CURL* easy_;
  curl_slist* headers_ = nullptr;
  char error_[CURL_ERROR_SIZE];
  HttpResponse response_;
};

class CurlHttpClient : public HttpClient {
 public:
  explicit CurlHttpClient(asio::any_io_executor executor)
      : loop_(std::make_shared<CurlLoop>(executor)) {}
  // Requests still in flight end with operation_aborted.
  ~CurlHttpClient() override { loop_->AbortAll(); }

  Task<HttpResponse> Send(HttpRequest request) override {
    // The transfer keeps the loop alive, so the coroutine never touches `this` after suspending.
    Transfer transfer(loop_, std::move(request));
    // transfer stays alive until Run finishes and is destroyed on return or throw, detaching and
    // freeing its handle either way.
    co_return co_await transfer.Run();
  }

 private:
  std::shared_ptr<CurlLoop> loop_;
};

}  // namespace

std::unique_ptr<HttpClient> MakeCurlHttpClient(asio::any_io_executor executor) {
  Curl();  // loads and initialises libcurl before the first handle
  return std::make_unique<CurlHttpClient>(executor);
}

}  // namespace vantrel
