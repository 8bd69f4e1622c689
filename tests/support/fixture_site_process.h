// Starts the fixture website server (tools/fixture_site) for a test: on a free
// port of 127.0.0.1, ready once the constructor returns, stopped on
// destruction. The same site answers as http://127.0.0.1:<port> and as
// http://localhost:<port>, which browsers treat as two origins.
// Link it through vantrel_use_fixture_site(<test target>) in CMake.
#pragma once

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

extern char** environ;

namespace vantrel::testing {

class FixtureSiteProcess {
 public:
  explicit FixtureSiteProcess(std::string binary = VANTREL_FIXTURE_SITE_BINARY) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("fixture site: pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    std::string port_flag = "--port", zero = "0";
    char* argv[] = {binary.data(), port_flag.data(), zero.data(), nullptr};
    int spawned = posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
      close(out[0]);
      throw std::runtime_error("fixture site: cannot start " + binary);
    }
    std::string line = ReadFirstLine(out[0]);
    close(out[0]);
    try {
      port_ = std::stoi(line);
    } catch (const std::exception&) {
      Stop();
      throw std::runtime_error("fixture site: no port on its first line, got \"" + line + "\"");
    }
  }
  ~FixtureSiteProcess() { Stop(); }
  FixtureSiteProcess(const FixtureSiteProcess&) = delete;
  FixtureSiteProcess& operator=(const FixtureSiteProcess&) = delete;

  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  // Base URLs without a trailing slash: append "/login.html" and so on.
  std::string Url127() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string UrlLocalhost() const { return "http://localhost:" + std::to_string(port_); }

 private:
  // The server prints its port only after it listens, so the line is the
  // readiness signal too.
  static std::string ReadFirstLine(int fd) {
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd ready{fd, POLLIN, 0};
      if (poll(&ready, 1, 100) <= 0) continue;
      char c;
      if (read(fd, &c, 1) != 1 || c == '\n') break;
      line += c;
    }
    return line;
  }

  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 50; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace vantrel::testing
