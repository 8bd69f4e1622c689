// Runs a test server program as a child process: started with its arguments,
// ready once it printed its port at the start of its first stdout line
// (within `startup`), stopped (SIGTERM, then SIGKILL) on destruction.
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
#include <vector>

extern char** environ;

namespace vantrel::testing {

class ServerProcess {
 public:
  explicit ServerProcess(std::vector<std::string> argv,
                         std::chrono::seconds startup = std::chrono::seconds(10))
      : name_(argv.at(0)) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error(name_ + ": pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    std::vector<char*> raw;
    for (std::string& word : argv) raw.push_back(word.data());
    raw.push_back(nullptr);
    int spawned = posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, raw.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
      close(out[0]);
      pid_ = -1;
      throw std::runtime_error(name_ + ": cannot start");
    }
    first_line_ = ReadFirstLine(out[0], startup);
    close(out[0]);
    try {
      port_ = std::stoi(first_line_);
    } catch (const std::exception&) {
      Stop();
      throw std::runtime_error(name_ + ": no port on its first line, got \"" + first_line_ + "\"");
    }
  }
  ~ServerProcess() { Stop(); }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  // The whole readiness line (a server may print more than its port).
  const std::string& first_line() const { return first_line_; }

 private:
  // The server prints its port only once it listens, so the line is the
  // readiness signal too. The wait is bounded.
  static std::string ReadFirstLine(int fd, std::chrono::seconds startup) {
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + startup;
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

  std::string name_;
  pid_t pid_ = -1;
  int port_ = 0;
  std::string first_line_;
};

}  // namespace vantrel::testing
