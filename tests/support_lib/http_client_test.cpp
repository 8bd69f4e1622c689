// The curl-on-Asio HTTP client against a loopback cpp-httplib server.
#include "support/http_client.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "tests/support/await_all.h"
#include "tools/common/burst_server.h"

namespace vantrel {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Serves /echo (method, headers and body as JSON), /slow?ms=N[&gather=N], /big?bytes=N
// and /status?code=N on a free port, on threads of its own.
class LoopbackServer {
 public:
  LoopbackServer() : server_(256) {
    server_.set_keep_alive_max_count(1000);
    auto echo = [](const httplib::Request& request, httplib::Response& response) {
      json headers = json::object();
      for (const auto& [name, value] : request.headers) headers[name] = value;
      json reply = {{"method", request.method}, {"headers", headers}, {"body", request.body}};
      response.status = 201;
      response.set_header("X-Reply", "echoed");
      response.set_content(reply.dump(), "application/json");
    };
    server_.Post("/echo", echo);
    server_.Put("/echo", echo);
    server_.Get("/echo", echo);
    server_.Get("/slow", [this](const httplib::Request& request, httplib::Response& response) {
      int now = ++in_flight_;
      int peak = peak_in_flight_.load();
      while (now > peak && !peak_in_flight_.compare_exchange_weak(peak, now)) {
      }
      std::this_thread::sleep_for(
          std::chrono::milliseconds(std::stoi(request.get_param_value("ms"))));
      // With gather=N the answer also waits (5 s at most) until N requests
      // arrived, so a loaded machine slows the batch down but cannot make a
      // client that does send them all at once look serial.
      if (request.has_param("gather")) {
        int wanted = std::stoi(request.get_param_value("gather"));
        std::unique_lock lock(gather_mutex_);
        ++arrived_;
        gathered_.notify_all();
        gathered_.wait_for(lock, std::chrono::seconds(5), [&] { return arrived_ >= wanted; });
      }
      --in_flight_;
      response.set_content("done", "text/plain");
    });
    server_.Get("/big", [](const httplib::Request& request, httplib::Response& response) {
      std::string body(std::stoul(request.get_param_value("bytes")), 'x');
      for (size_t i = 0; i < body.size(); i += 4096)
        body[i] = static_cast<char>('a' + (i / 4096) % 26);
      response.set_content(body, "application/octet-stream");
    });
    server_.Get("/status", [](const httplib::Request& request, httplib::Response& response) {
      response.status = std::stoi(request.get_param_value("code"));
      response.set_content("{\"error\": \"as asked\"}", "application/json");
    });
    port_ = server_.Bind("127.0.0.1", 0, 512);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~LoopbackServer() {
    server_.stop();
    thread_.join();
  }

  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  int peak_in_flight() const { return peak_in_flight_; }

 private:
  tools::BurstServer server_;
  int port_ = -1;
  std::thread thread_;
  std::atomic<int> in_flight_{0};
  std::atomic<int> peak_in_flight_{0};
  std::mutex gather_mutex_;
  std::condition_variable gathered_;
  int arrived_ = 0;
};

// A loopback port that nothing listens on: bound, read, closed again.
int UnusedPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

HttpRequest Get(std::string url) {
  HttpRequest request;
  request.method = "GET";
  request.url = std::move(url);
  return request;
}

std::string HeaderValue(const HttpResponse& response, const std::string& name) {
  for (const HttpHeader& header : response.headers) {
    if (header.name == name) return header.value;
  }
  return "";
}

TEST(HttpClient, MethodsHeadersAndBodiesRoundTrip) {
  LoopbackServer server;
  struct Case {
    std::string method;
    std::string body;
  };
  for (const Case& c : {Case{"POST", "{\"a\": 1, \"text\": \"h\xc3\xa9llo\"}"},
                        Case{"PUT", "put body"}, Case{"GET", ""}, Case{"POST", ""}}) {
    SCOPED_TRACE(c.method + " " + c.body);
    HttpResponse response = RunToCompletion([&]() -> Task<HttpResponse> {
      auto client = MakeCurlHttpClient(co_await asio::this_coro::executor);
      HttpRequest request;
      request.method = c.method;
      request.url = server.Url("/echo");
      request.headers = {{"Content-Type", "application/json"}, {"x-api-key", "k-123"}};
      request.body = c.body;
      co_return co_await client->Send(std::move(request));
    }());
    EXPECT_EQ(response.status, 201);
    EXPECT_EQ(HeaderValue(response, "X-Reply"), "echoed");
    json echoed = json::parse(response.body);
    EXPECT_EQ(echoed["method"], c.method);
    EXPECT_EQ(echoed["body"], c.body);
    EXPECT_EQ(echoed["headers"]["x-api-key"], "k-123");
    EXPECT_EQ(echoed["headers"]["Content-Type"], "application/json");
    // Bodies are sent at once, without waiting for a "100 Continue".
    EXPECT_FALSE(echoed["headers"].contains("Expect"));
  }
}

TEST(HttpClient, ErrorStatusesAreAnswersNotFailures) {
  LoopbackServer server;
  for (int code : {404, 429, 500, 529}) {
    HttpResponse response = RunToCompletion([&]() -> Task<HttpResponse> {
      auto client = MakeCurlHttpClient(co_await asio::this_coro::executor);
      co_return co_await client->Send(Get(server.Url("/status?code=" + std::to_string(code))));
    }());
    EXPECT_EQ(response.status, code);
    EXPECT_EQ(response.body, "{\"error\": \"as asked\"}");
  }
}

// Many requests in flight on one thread: the server sees them all at once,
// so the whole batch takes about one server delay.
TEST(HttpClient, ManyConcurrentRequestsOnOneThread) {
  LoopbackServer server;
  constexpr int COUNT = 128;
  constexpr int DELAY_MS = 200;
  std::vector<HttpResponse> responses(COUNT);
  auto thread_id = std::this_thread::get_id();
  auto start = std::chrono::steady_clock::now();
  RunToCompletion([&]() -> Task<void> {
    auto client = MakeCurlHttpClient(co_await asio::this_coro::executor);
    std::vector<Task<void>> requests;
    // Coroutine lambdas take what they use as parameters: captures would die with the lambda.
    auto one = [](HttpClient& client, std::string url, HttpResponse& out,
                  std::thread::id loop_thread) -> Task<void> {
      out = co_await client.Send(Get(url));
      EXPECT_EQ(std::this_thread::get_id(), loop_thread);
    };
    for (int i = 0; i < COUNT; ++i) {
      requests.push_back(one(
          *client,
          server.Url("/slow?ms=" + std::to_string(DELAY_MS) + "&gather=" + std::to_string(COUNT)),
          responses[i], thread_id));
    }
    co_await testing::AwaitAll(std::move(requests));
  }());
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (const HttpResponse& response : responses) {
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "done");
  }
  EXPECT_EQ(server.peak_in_flight(), COUNT);
  std::printf("%d concurrent requests, %d ms each: %.3f s (%.2f server delays)\n", COUNT, DELAY_MS,
              seconds, seconds * 1000 / DELAY_MS);
}

TEST(HttpClient, LargeBodiesArriveWhole) {
  LoopbackServer server;
  constexpr size_t BYTES = 8 * 1024 * 1024;
  auto [big, echoed] = RunToCompletion([&]() -> Task<std::pair<HttpResponse, HttpResponse>> {
    auto client = MakeCurlHttpClient(co_await asio::this_coro::executor);
    HttpResponse big =
        co_await client->Send(Get(server.Url("/big?bytes=" + std::to_string(BYTES))));
    HttpRequest upload;
    upload.url = server.Url("/echo");
    upload.headers = {{"Content-Type", "application/octet-stream"}};
    upload.body = std::string(3 * 1024 * 1024, 'u');
    HttpResponse echoed = co_await client->Send(std::move(upload));
    co_return std::pair{std::move(big), std::move(echoed)};
  }());
  ASSERT_EQ(big.body.size(), BYTES);
  EXPECT_EQ(big.body[4096 * 27], 'b');
  ASSERT_EQ(echoed.status, 201) << echoed.body;
  EXPECT_EQ(json::parse(echoed.body)["body"].get<std::string>().size(), 3u * 1024 * 1024);
}

// Transport failures raise HttpError with curl's message.
TEST(HttpClient, TransportFailuresRaiseHttpError) {
  LoopbackServer server;
  int closed_port = UnusedPort();
  struct Case {
    std::string name;
    std::string url;
    std::chrono::milliseconds timeout;
    std::string message_part;
  };
  for (const Case& c : {Case{"time-out", server.Url("/slow?ms=1000"), 150ms, "timed out"},
                        Case{"refused", "http://127.0.0.1:" + std::to_string(closed_port) + "/x",
                             900ms, "connect"}}) {
    SCOPED_TRACE(c.name);
    try {
      RunToCompletion([&]() -> Task<void> {
        auto client = MakeCurlHttpClient(co_await asio::this_coro::executor);
        HttpRequest request = Get(c.url);
        request.timeout = c.timeout;
        co_await client->Send(std::move(request));
      }());
      ADD_FAILURE() << "no HttpError";
    } catch (const HttpError& error) {
      std::string message = error.what();
      EXPECT_NE(message.find(c.message_part), std::string::npos) << message;
      EXPECT_NE(message.find(c.url), std::string::npos) << message;
    }
  }
}

// A request that loses a race is cancelled, and the client goes on working.
TEST(HttpClient, CancelledRequestLeavesClientUsable) {
  using namespace asio::experimental::awaitable_operators;
  LoopbackServer server;
  auto [first, second] = RunToCompletion([&]() -> Task<std::pair<size_t, std::string>> {
    auto executor = co_await asio::this_coro::executor;
    auto client = MakeCurlHttpClient(executor);
    asio::steady_timer timer(executor, 100ms);
    auto winner = co_await (client->Send(Get(server.Url("/slow?ms=1000"))) ||
                            timer.async_wait(asio::use_awaitable));
    HttpResponse after = co_await client->Send(Get(server.Url("/slow?ms=1")));
    co_return std::pair{winner.index(), after.body};
  }());
  EXPECT_EQ(first, 1u);
  EXPECT_EQ(second, "done");
}

// A client that goes away ends its requests in flight instead of leaving
// them waiting forever.
TEST(HttpClient, DestroyedClientAbortsRequestsInFlight) {
  LoopbackServer server;
  bool aborted = RunToCompletion([&]() -> Task<bool> {
    auto executor = co_await asio::this_coro::executor;
    auto client = MakeCurlHttpClient(executor);
    bool aborted = false;
    auto request = [](HttpClient& client, std::string url, bool& aborted) -> Task<void> {
      try {
        co_await client.Send(Get(url));
      } catch (const boost::system::system_error& error) {
        aborted = error.code() == asio::error::operation_aborted;
      }
    };
    auto drop_client = [](std::unique_ptr<HttpClient>& client) -> Task<void> {
      co_await SleepFor(50ms);
      client.reset();
    };
    std::vector<Task<void>> tasks;
    tasks.push_back(request(*client, server.Url("/slow?ms=1000"), aborted));
    tasks.push_back(drop_client(client));
    co_await testing::AwaitAll(std::move(tasks));
    co_return aborted;
  }());
  EXPECT_TRUE(aborted);
}

}  // namespace
}  // namespace vantrel
