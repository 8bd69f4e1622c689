// Starts the fixture website server (tools/fixture_site) for a test: on a free
// port of 127.0.0.1, ready once the constructor returns, stopped on
// destruction. The same site answers as http://127.0.0.1:<port> and as
// http://localhost:<port>, which browsers treat as two origins.
// Link it through vantrel_use_fixture_site(<test target>) in CMake.
#pragma once

#include <string>

#include "tests/support/server_process.h"

namespace vantrel::testing {

class FixtureSiteProcess {
 public:
  explicit FixtureSiteProcess(std::string binary = VANTREL_FIXTURE_SITE_BINARY)
      : server_({std::move(binary), "--port", "0"}) {}

  int port() const { return server_.port(); }
  pid_t pid() const { return server_.pid(); }
  // Base URLs without a trailing slash: append "/login.html" and so on.
  std::string Url127() const { return "http://127.0.0.1:" + std::to_string(port()); }
  std::string UrlLocalhost() const { return "http://localhost:" + std::to_string(port()); }

 private:
  ServerProcess server_;
};

}  // namespace vantrel::testing
