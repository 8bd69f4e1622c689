/*
 * Adds the site's sign-in routes and test routes for slow, cut-off, redirected and echoed
 * requests. Sign-in state lives in one Sessions object. The login, account and logout handlers
 * share it by reference and run concurrently on the server's pool. A post-routing handler marks
 * answers no-store.
 */
#include "tools/fixture_site/site_routes.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>

namespace fixture_site {
namespace {

constexpr const char* SESSION_COOKIE = "fixture_session";

// Tokens of signed-in browsers; handlers run on the server's thread pool.
class Sessions {
 public:
  // Each token is 32 hex digits from random_device. The lock covers only the insert because
  // building the token touches no shared state.
  std::string Open() {
    std::random_device random;
    std::string token;
    const char* hex = "0123456789abcdef";
    // random_device yields unsigned int, whose range is a multiple of 16, so the modulo gives each
    // digit equal odds.
    for (int i = 0; i < 32; ++i) token += hex[random() % 16];
    std::lock_guard lock(mutex_);
    tokens_.insert(token);
    return token;
  }
  // Tokens never expire; a token stays open until Close is called with it.
  bool IsOpen(const std::string& token) {
    std::lock_guard lock(mutex_);
    return tokens_.count(token) > 0;
  }
  void Close(const std::string& token) {
    std::lock_guard lock(mutex_);
    tokens_.erase(token);
  }

 private:
  std::mutex mutex_;
  std::set<std::string> tokens_;
};

std::string SessionToken(const httplib::Request& req) {
  const std::string cookies = req.get_header_value("Cookie");
  const std::string prefix = std::string(SESSION_COOKIE) + "=";
  size_t start = 0;
  while (start < cookies.size()) {
    size_t end = cookies.find(';', start);
    if (end == std::string::npos) end = cookies.size();
    std::string part = cookies.substr(start, end - start);
    // Cookies after the first follow "; ", so leading spaces are dropped before the name is
    // compared. The first fixture_session cookie wins.
    part.erase(0, part.find_first_not_of(' '));
    if (part.rfind(prefix, 0) == 0) return part.substr(prefix.size());
    start = end + 1;
  }
  return "";
}

std::string JsonEscape(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
      out += buffer;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Redirect targets stay on this server or its other loopback host name.
bool IsLoopbackTarget(const std::string& to) {
  // A single leading slash means a path on this site. Paths starting with "//" or "/\" are
  // excluded because browsers read both as the start of another host.
  if (to.size() > 1 && to[0] == '/' && to[1] != '/' && to[1] != '\\') return true;
  if (to == "/") return true;
  // Each prefix ends in the port's colon, so a host name that merely begins with localhost does
  // not pass.
  for (const char* origin : {"http://127.0.0.1:", "http://localhost:"}) {
    if (to.rfind(origin, 0) == 0) return true;
  }
  return false;
}

void Redirect(httplib::Response& res, const std::string& to) {
  // 303 makes the browser follow with a GET, so a login POST is not sent again.
  res.status = 303;
  res.set_header("Location", to);
}

void AddLoginRoutes(httplib::Server& server, Sessions& sessions) {
  server.Post("/login", [&sessions](const httplib::Request& req, httplib::Response& res) {
    if (req.get_param_value("username") == LOGIN_USERNAME &&
        req.get_param_value("password") == LOGIN_PASSWORD) {
      res.set_header("Set-Cookie", std::string(SESSION_COOKIE) + "=" + sessions.Open() +
                                       "; Path=/; HttpOnly; SameSite=Lax");
      Redirect(res, "/account");
    } else {
      Redirect(res, "/login.html?error=1");
    }
  });
  server.Get("/account", [&sessions](const httplib::Request& req, httplib::Response& res) {
    if (!sessions.IsOpen(SessionToken(req))) return Redirect(res, "/login.html");
    res.set_content(
        "<!doctype html><html><head><title>Account</title></head><body>"
        "<h1>Welcome, tester</h1><p id=\"account-state\">signed in</p>"
        "<a href=\"/logout\">Sign out</a></body></html>",
        "text/html");
  });
  server.Get("/logout", [&sessions](const httplib::Request& req, httplib::Response& res) {
    sessions.Close(SessionToken(req));
    // The cookie is cleared with Max-Age=0 even when no session was open.
    res.set_header("Set-Cookie", std::string(SESSION_COOKIE) + "=; Path=/; Max-Age=0");
    Redirect(res, "/login.html");
  });
}

void AddTrafficRoutes(httplib::Server& server) {
  server.Get("/slow", [](const httplib::Request& req, httplib::Response& res) {
    int ms = 0;
    try {
      // A missing ms is read as empty, so stoi throws and the answer is 400. An out-of-range
      // number is clamped instead, so ms=-5 waits 0 ms. The wait holds one pool thread.
      ms = std::clamp(std::stoi(req.get_param_value("ms")), 0, MAX_SLOW_MS);
    } catch (const std::exception&) {
      res.status = 400;
      return res.set_content("ms must be a number of milliseconds\n", "text/plain");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    res.set_content("{\"waited_ms\": " + std::to_string(ms) + "}", "application/json");
  });
  // Promises a longer body than it sends, then drops the connection.
  server.Get("/abort", [](const httplib::Request&, httplib::Response& res) {
    // Announces 1024 bytes, writes 15 on the first call, then returns false, which ends the
    // response, so the client gets a body cut short.
    res.set_content_provider(1024, "text/plain",
                             [](size_t offset, size_t, httplib::DataSink& sink) {
                               if (offset == 0) sink.write("partial answer\n", 15);
                               return false;
                             });
  });
  server.Get("/status", [](const httplib::Request& req, httplib::Response& res) {
    int code = 0;
    try {
      code = std::stoi(req.get_param_value("code"));
    } catch (const std::exception&) {
    }
    // A missing, unparseable or out-of-range code gives 400; code=700 also gives 400.
    if (code < 200 || code > 599) code = 400;
    res.status = code;
    res.set_content("status " + std::to_string(code) + "\n", "text/plain");
  });
  server.Get("/redirect", [](const httplib::Request& req, httplib::Response& res) {
    const std::string to = req.get_param_value("to");
    if (!IsLoopbackTarget(to)) {
      res.status = 400;
      return res.set_content("to must be a path of this site or a loopback URL\n", "text/plain");
    }
    res.status = 302;
    res.set_header("Location", to);
  });
  // One count for the whole process, shared by every request; the first poll answers 1.
  static std::atomic<long> polls{0};
  server.Get("/api/poll", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("{\"count\": " + std::to_string(++polls) + "}", "application/json");
  });
  auto beacon = [](const httplib::Request&, httplib::Response& res) { res.status = 204; };
  server.Get("/analytics/collect", beacon);
  // Browsers ask every site for an icon; a 404 would add a console error to every page.
  server.Get("/favicon.ico", beacon);
  server.Post("/analytics/collect", beacon);
  server.Get("/scripts/plain-text.js", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("window.plainTextScriptRan = true;\n", "text/plain");
  });
  server.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
    std::string body = "{\"method\": \"" + JsonEscape(req.method) + "\", \"path\": \"" +
                       JsonEscape(req.path) + "\", \"headers\": {";
    bool first = true;
    // httplib keeps the peer and local addresses among the headers, so they are skipped. A header
    // sent twice appears twice under the same key.
    for (const auto& [name, value] : req.headers) {
      if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
          name == "LOCAL_PORT")
        continue;
      body += (first ? "\"" : ", \"") + JsonEscape(name) + "\": \"" + JsonEscape(value) + "\"";
      first = false;
    }
    res.set_content(body + "}}", "application/json");
  });
}

}  // namespace

void AddSiteRoutes(httplib::Server& server) {
  // Static, so it outlives the handlers that hold a reference to it.
  static Sessions sessions;
  AddLoginRoutes(server, sessions);
  AddTrafficRoutes(server);
  // Tests reload pages often; nothing may come from the browser's cache.
  server.set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
    res.set_header("Cache-Control", "no-store");
  });
}

}  // namespace fixture_site
