// Runs a program on a pseudo-terminal, as from an interactive shell: its
// standard input, output and error are the terminal, and everything it
// writes there is captured in order. Bounded in time: a program still
// running after the limit is killed.
#pragma once

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

namespace vantrel::testing {

struct TerminalResult {
  int status = -1;     // the exit status, -1 when killed or not started
  std::string output;  // the terminal's bytes, as the program wrote them
};

inline TerminalResult RunInTerminal(const std::string& command, int columns = 160,
                                    std::chrono::seconds limit = std::chrono::seconds(120)) {
  TerminalResult result;
  winsize size{};
  size.ws_row = 50;
  size.ws_col = static_cast<unsigned short>(columns);
  int master = -1;
  const pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) return result;
  if (child == 0) {
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + limit;
  char buffer[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      ::kill(child, SIGKILL);
      break;
    }
    pollfd ready{master, POLLIN, 0};
    const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) continue;
    const ssize_t got = ::read(master, buffer, sizeof buffer);
    if (got > 0) {
      result.output.append(buffer, static_cast<std::size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // EIO: every holder of the terminal's other end has closed it
    }
  }
  ::close(master);
  int raw = 0;
  if (::waitpid(child, &raw, 0) == child && WIFEXITED(raw)) result.status = WEXITSTATUS(raw);
  return result;
}

}  // namespace vantrel::testing
