// The processes below a process, read from /proc, so that tests can check by
// process id (never by name) that nothing a program started outlives it.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_files.h"

namespace vantrel::testing {

// A process seen in /proc: its parent, command name and start time (which
// tells a process from a later one that reuses its id).
struct ProcessInfo {
  pid_t parent = 0;
  std::string name;
  std::string start_time;
  char state = '?';
};

inline std::optional<ProcessInfo> ReadProcess(pid_t pid) {
  std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  size_t open = stat.find('('), close = stat.rfind(')');
  if (open == std::string::npos || close == std::string::npos) return std::nullopt;
  ProcessInfo info;
  info.name = stat.substr(open + 1, close - open - 1);
  std::istringstream fields(stat.substr(close + 2));
  std::vector<std::string> values{std::istream_iterator<std::string>(fields), {}};
  if (values.size() < 20) return std::nullopt;
  info.state = values[0][0];
  info.parent = std::stoi(values[1]);
  info.start_time = values[19];
  return info;
}

inline std::map<pid_t, ProcessInfo> Descendants(pid_t root) {
  std::map<pid_t, ProcessInfo> all;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (auto info = ReadProcess(std::stoi(name))) all[std::stoi(name)] = *info;
  }
  std::map<pid_t, ProcessInfo> found;
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [pid, info] : all) {
      if ((info.parent == root || found.count(info.parent)) && !found.count(pid)) {
        found[pid] = info;
        grew = true;
      }
    }
  }
  return found;
}

inline bool StillRunning(pid_t pid, const ProcessInfo& recorded) {
  auto now = ReadProcess(pid);
  return now && now->start_time == recorded.start_time && now->state != 'Z';
}

}  // namespace vantrel::testing
