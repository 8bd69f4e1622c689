/*
 * Holds a process-wide registry, guarded by one mutex, of what an interruption must undo: child
 * pids, paths, save callbacks and progress displays. Each guard class adds its entry in its
 * constructor and removes it in its destructor. CleanUp copies the registry under the lock and
 * then works without it: it finishes displays, prints one line, sends SIGTERM, waits up to
 * GRACE_MILLISECONDS, SIGKILLs the whole descendant tree, runs saves and removes paths.
 * LeftToCommand and TakenByCommand hand the first signal of each stretch to the command.
 */
#include "support/interruption.h"

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/progress.h"

namespace vantrel::interruption {
namespace {

namespace fs = std::filesystem;

// pids and paths are multisets so two guards may register the same value; each guard's destructor
// erases one occurrence, so the value stays registered while another guard holds it. saves and
// displays point into guard objects and are valid only while those live.
struct Registry {
  std::mutex mutex;
  std::multiset<int> pids;
  std::multiset<fs::path> paths;
  std::vector<const std::function<void()>*> saves;
  std::vector<Progress*> displays;
  // command_took_one tells whether the current stretch of living LeftToCommand objects has already
  // given its first signal to the command.
  int left_to_command = 0;  // LeftToCommand guards alive
  bool command_took_one = false;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

#ifdef __linux__
// pid -> its parent, for every process /proc shows; a pid whose stat cannot be
// read (it just ended) is left out.
std::map<int, int> ParentsOfAllProcesses() {
  std::map<int, int> parents;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    // Only all-digit entries of /proc are processes.
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // "pid (command) state ppid ...": the command may hold blanks and parentheses.
    const std::size_t end_of_command = line.rfind(')');
    if (end_of_command == std::string::npos) continue;
    char state = 0;
    int parent = 0;
    // After the closing parenthesis come the state letter and the parent pid, so "42 (a (b)) S 7
    // ..." maps 42 to 7.
    if (std::sscanf(line.c_str() + end_of_command + 1, " %c %d", &state, &parent) == 2) {
      parents[std::stoi(name)] = parent;
    }
  }
  return parents;
}

// An unreadable stat means the process is gone. State Z means it has ended but was not yet reaped,
// so it also counts as not running.
bool IsRunning(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const std::size_t end_of_command = line.rfind(')');
  return end_of_command != std::string::npos && end_of_command + 2 < line.size() &&
         line[end_of_command + 2] != 'Z';
}
#else
// Without /proc there is no parent map, so AddDescendants adds nothing and only registered pids
// are signalled and waited for.
std::map<int, int> ParentsOfAllProcesses() { return {}; }
bool IsRunning(int pid) { return ::kill(pid, 0) == 0; }
#endif

// Adds to family every process below one already in it.
void AddDescendants(std::set<int>& family) {
  const std::map<int, int> parents = ParentsOfAllProcesses();
  // Passes repeat until one adds nothing, since pid order may list a child before its parent
  // joins. With family {10} and parents {5:12, 12:10}, the first pass adds 12, the second adds 5
  // and the third ends the loop.
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [pid, parent] : parents) {
      if (family.contains(parent) && family.insert(pid).second) grew = true;
    }
  }
}

// Reaps those that are our own children, so that they stop counting as running.
bool AnyRunning(const std::set<int>& family) {
  bool any = false;
  for (int pid : family) {
    ::waitpid(pid, nullptr, WNOHANG);
    if (IsRunning(pid)) any = true;
  }
  return any;
}

// Polls every 50 ms and returns true once nothing in family runs, or false at the deadline.
// Watched pids that still run bring in their current descendants each round, so late-started
// processes get the later SIGKILL too.
bool WaitUntilEnded(std::set<int>& family, const std::set<int>& watched,
                    std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (AnyRunning(family)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // Processes started meanwhile (a browser still launching) join the family.
    std::set<int> alive;
    for (int pid : watched) {
      if (IsRunning(pid)) alive.insert(pid);
    }
    AddDescendants(alive);
    family.insert(alive.begin(), alive.end());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

void StopProcesses(const std::set<int>& registered) {
  if (registered.empty()) return;
  // Known before the first signal: once a child ends, its own children are
  // handed to init and can no longer be told apart from other processes.
  std::set<int> family = registered;
  AddDescendants(family);
  // SIGTERM goes only to the registered pids, which may end their own children; the descendants
  // found get only the SIGKILL below.
  for (int pid : registered) ::kill(pid, SIGTERM);
  if (WaitUntilEnded(family, registered, std::chrono::milliseconds(GRACE_MILLISECONDS))) return;
  for (int pid : family) {
    if (IsRunning(pid)) ::kill(pid, SIGKILL);
  }
  // The final wait watches nothing new and its outcome is ignored, so CleanUp goes on after at
  // most one second.
  WaitUntilEnded(family, {}, std::chrono::milliseconds(1000));
}

const char* SignalName(int signal_number) {
  switch (signal_number) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      // Any other signal is named only as "a signal" in the message.
      return "a signal";
  }
}

}  // namespace

StoppedOnInterrupt::StoppedOnInterrupt(int pid) : pid_(pid) {
  std::lock_guard lock(TheRegistry().mutex);
  TheRegistry().pids.insert(pid_);
}

StoppedOnInterrupt::~StoppedOnInterrupt() {
  std::lock_guard lock(TheRegistry().mutex);
  auto& pids = TheRegistry().pids;
  if (auto found = pids.find(pid_); found != pids.end()) pids.erase(found);
}

RemovedOnInterrupt::RemovedOnInterrupt(fs::path path) { Reset(std::move(path)); }

RemovedOnInterrupt::~RemovedOnInterrupt() { Release(); }

// The held path is unregistered before the new one is registered, so resetting to the same path
// leaves it registered once. Release unregisters without deleting anything.
void RemovedOnInterrupt::Reset(std::optional<fs::path> path) {
  std::lock_guard lock(TheRegistry().mutex);
  auto& paths = TheRegistry().paths;
  if (path_) {
    if (auto found = paths.find(*path_); found != paths.end()) paths.erase(found);
  }
  path_ = std::move(path);
  if (path_) paths.insert(*path_);
}

// The registry keeps the address of save_. The deleted copy constructor also suppresses the
// implicit move, so that address stays fixed for the object's life.
SavedOnInterrupt::SavedOnInterrupt(std::function<void()> save) : save_(std::move(save)) {
  std::lock_guard lock(TheRegistry().mutex);
  TheRegistry().saves.push_back(&save_);
}

SavedOnInterrupt::~SavedOnInterrupt() {
  std::lock_guard lock(TheRegistry().mutex);
  std::erase(TheRegistry().saves, &save_);
}

// Only a reference is stored, so the Progress must outlive this object.
FinishedOnInterrupt::FinishedOnInterrupt(Progress& progress) : progress_(progress) {
  std::lock_guard lock(TheRegistry().mutex);
  TheRegistry().displays.push_back(&progress_);
}

FinishedOnInterrupt::~FinishedOnInterrupt() {
  std::lock_guard lock(TheRegistry().mutex);
  std::erase(TheRegistry().displays, &progress_);
}

LeftToCommand::LeftToCommand() {
  std::lock_guard lock(TheRegistry().mutex);
  // Only the first of nested LeftToCommand objects clears the flag, so a new stretch gives the
  // command a fresh first signal.
  if (TheRegistry().left_to_command++ == 0) TheRegistry().command_took_one = false;
}

LeftToCommand::~LeftToCommand() {
  std::lock_guard lock(TheRegistry().mutex);
  --TheRegistry().left_to_command;
}

// With one LeftToCommand alive, the first call returns true and later calls return false, which
// leads to CleanUp. With none alive, every call returns false.
bool TakenByCommand() {
  std::lock_guard lock(TheRegistry().mutex);
  if (TheRegistry().left_to_command == 0 || TheRegistry().command_took_one) return false;
  TheRegistry().command_took_one = true;
  return true;
}

// Saves are copied as std::function values, so a guard destroyed on another thread during the slow
// work below leaves no dangling pointer. The lock is also not held while processes are awaited.
void CleanUp(int signal_number) {
  std::set<int> pids;
  std::vector<fs::path> paths;
  std::vector<std::function<void()>> saves;
  std::vector<Progress*> displays;
  {
    std::lock_guard lock(TheRegistry().mutex);
    pids.insert(TheRegistry().pids.begin(), TheRegistry().pids.end());
    paths.assign(TheRegistry().paths.begin(), TheRegistry().paths.end());
    for (const auto* save : TheRegistry().saves) saves.push_back(*save);
    displays = TheRegistry().displays;
  }
  // The progress line goes first, or the shell's prompt would follow it.
  for (Progress* display : displays) display->Finish();
  // Buffered standard output is flushed before the message so it cannot appear after it.
  std::cout.flush();
  std::cerr << "\nInterrupted by " << SignalName(signal_number) << ": stopping." << std::endl;
  StopProcesses(pids);
  for (const auto& save : saves) save();
  // After the processes: a browser still running could write into them again.
  for (const fs::path& path : paths) {
    std::error_code error;
    // The error_code overload keeps a missing or unremovable path from throwing, so the remaining
    // paths are still tried.
    fs::remove_all(path, error);
  }
}

// The number is the signal's plus 128: SIGINT, which is 2, gives 130.
int ExitCodeFor(int signal_number) { return 128 + signal_number; }

}  // namespace vantrel::interruption
