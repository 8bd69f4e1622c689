// Starts a browser server for a test through the pinned driver package
// (tests/support/browser_server.js): Debian's Chromium, headless, on a free
// port of 127.0.0.1, with the build's browser folder (its ffmpeg records the
// videos). Ready once the constructor returns; closed with its browser on
// destruction. Link it through vantrel_use_browser_server(<test target>).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/paths.h"
#include "tests/browser/browser_test_support.h"
#include "tests/support/server_process.h"

namespace vantrel::testing {

class BrowserServerProcess {
 public:
  // temp_dir, when given, is the server's TMPDIR: its browser records there.
  explicit BrowserServerProcess(const std::filesystem::path& temp_dir = {})
      // A browser launch on a busy machine takes a while.
      : server_(Command(temp_dir), std::chrono::seconds(60)) {}

  int port() const { return server_.port(); }
  pid_t pid() const { return server_.pid(); }
  // ws://127.0.0.1:<port>/<path>
  std::string endpoint() const {
    const std::string& line = server_.first_line();
    return line.substr(line.find(' ') + 1);
  }

 private:
  static std::vector<std::string> Command(const std::filesystem::path& temp_dir) {
    std::vector<std::string> command = {
        "/usr/bin/env",
        "PLAYWRIGHT_BROWSERS_PATH=" + (WorkingPath() / "managed-browsers").string()};
    if (!temp_dir.empty()) command.push_back("TMPDIR=" + temp_dir.string());
    command.insert(command.end(),
                   {"node", VANTREL_BROWSER_SERVER_SCRIPT,
                    (WorkingPath() / "driver" / "node_modules" / "playwright-core").string(),
                    CHROMIUM_EXECUTABLE});
    return command;
  }

  ServerProcess server_;
};

// A loopback port that nothing listens on: bound, then released.
inline int ClosedLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), size);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  close(fd);
  return ntohs(address.sin_port);
}

}  // namespace vantrel::testing
