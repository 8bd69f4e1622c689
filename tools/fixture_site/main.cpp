// fixture_site: serves the fixture website of the browser tests on
// 127.0.0.1 (reachable as 127.0.0.1 and as localhost, two origins).
// Usage: fixture_site [--port N] [--root DIR]; --port 0 picks a free port.
// The first line on standard output is the port, printed once listening.
#include <httplib.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "tools/common/burst_server.h"
#include "tools/fixture_site/shop_routes.h"
#include "tools/fixture_site/site_routes.h"

namespace {

// Enough threads for a browser's keep-alive connections on both host names
// plus slow answers, so one held connection never stalls another page.
constexpr size_t THREADS = 64;
constexpr int BACKLOG = 128;

int Usage(const char* message) {
  std::cerr << "fixture_site: " << message << "\nusage: fixture_site [--port N] [--root DIR]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int port = 0;
  std::string root = VANTREL_FIXTURE_SITE_ROOT;
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    if ((word == "--port" || word == "--root") && i + 1 < argc) {
      std::string value = argv[++i];
      if (word == "--root") {
        root = value;
        continue;
      }
      try {
        port = std::stoi(value);
      } catch (const std::exception&) {
        return Usage("--port needs a number");
      }
      if (port < 0 || port > 65535) return Usage("--port must be between 0 and 65535");
    } else {
      return Usage(("unknown argument: " + word).c_str());
    }
  }

  // SIGINT and SIGTERM stop the server from a thread of their own.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  vantrel::tools::BurstServer server(THREADS);
  if (!server.set_mount_point("/", root)) return Usage(("no such folder: " + root).c_str());
  fixture_site::AddSiteRoutes(server);
  fixture_site::AddShopRoutes(server, root);

  const char* host = "127.0.0.1";
  port = server.Bind(host, port, BACKLOG);
  if (port <= 0) {
    std::cerr << "fixture_site: cannot listen on " << host << "\n";
    return 1;
  }
  std::cout << port << std::endl;

  std::thread stopper([&server, &stop_signals] {
    int signal = 0;
    sigwait(&stop_signals, &signal);
    server.stop();
  });
  bool served = server.listen_after_bind();
  // Wakes the stopper when listening ended without a signal; a pending,
  // blocked signal after a normal stop is harmless.
  kill(getpid(), SIGTERM);
  stopper.join();
  return served ? 0 : 1;
}
