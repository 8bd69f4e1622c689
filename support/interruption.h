// What an interrupted command (Ctrl+C, SIGTERM, a CI time-out) leaves
// behind. Every command's event loop watches for SIGINT, SIGTERM and SIGHUP
// (a closed terminal); on each it ends the child processes registered here (the browser driver,
// with the browsers and video encoders it started), removes the registered
// paths (scratch folders with their profile copies, videos being recorded),
// and exits with 128 + the signal's number. The signal is taken between two
// handlers of the loop, so no file is half-written when the program stops.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>

namespace vantrel {
class Progress;
}

namespace vantrel::interruption {

// Ended when the program is interrupted, with every process it started,
// while this object lives.
class StoppedOnInterrupt {
 public:
  explicit StoppedOnInterrupt(int pid);
  ~StoppedOnInterrupt();
  StoppedOnInterrupt(const StoppedOnInterrupt&) = delete;
  StoppedOnInterrupt& operator=(const StoppedOnInterrupt&) = delete;

 private:
  int pid_;
};

// A file or folder removed when the program is interrupted, while this
// object lives (and until Release).
class RemovedOnInterrupt {
 public:
  RemovedOnInterrupt() = default;
  explicit RemovedOnInterrupt(std::filesystem::path path);
  ~RemovedOnInterrupt();
  RemovedOnInterrupt(const RemovedOnInterrupt&) = delete;
  RemovedOnInterrupt& operator=(const RemovedOnInterrupt&) = delete;

  // Registers path instead of the one held.
  void Reset(std::optional<std::filesystem::path> path);
  void Release() { Reset(std::nullopt); }

 private:
  std::optional<std::filesystem::path> path_;
};

// Runs save when the program is interrupted, after the processes ended and
// before the paths go, while this object lives: a command writes what it
// keeps in memory (the AI usage ledger). save must not throw.
class SavedOnInterrupt {
 public:
  explicit SavedOnInterrupt(std::function<void()> save);
  ~SavedOnInterrupt();
  SavedOnInterrupt(const SavedOnInterrupt&) = delete;
  SavedOnInterrupt& operator=(const SavedOnInterrupt&) = delete;

 private:
  std::function<void()> save_;
};

// The progress display whose line is cleared first when the program is
// interrupted, while this object lives, or the shell's prompt would follow
// the line.
class FinishedOnInterrupt {
 public:
  explicit FinishedOnInterrupt(Progress& progress);
  ~FinishedOnInterrupt();
  FinishedOnInterrupt(const FinishedOnInterrupt&) = delete;
  FinishedOnInterrupt& operator=(const FinishedOnInterrupt&) = delete;

 private:
  Progress& progress_;
};

// While one lives, the first of those signals is left to the command, which
// stops gracefully on its own (`launch` closes its browser); a second one
// still ends the program as above, for a graceful stop that hangs.
class LeftToCommand {
 public:
  LeftToCommand();
  ~LeftToCommand();
  LeftToCommand(const LeftToCommand&) = delete;
  LeftToCommand& operator=(const LeftToCommand&) = delete;
};

// True once per LeftToCommand's life: for the first signal while one lives.
bool TakenByCommand();

// How long the registered children get to end on their own (the driver
// closes its browsers on SIGTERM) before they and what they started are
// killed. Well within the 5 s in which an interrupted command ends.
inline constexpr int GRACE_MILLISECONDS = 2500;

// Ends the registered children and everything they started, runs the
// registered saves, removes the registered paths and prints one line on
// standard error. Called on the
// loop's thread by the signal watch; exposed for that watch only.
void CleanUp(int signal_number);

// 130 for SIGINT, 143 for SIGTERM, 129 for SIGHUP: the shells' code for a process ended by
// that signal.
int ExitCodeFor(int signal_number);

}  // namespace vantrel::interruption
