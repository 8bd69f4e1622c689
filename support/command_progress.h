// The progress display of the running command. Phases and the AI request
// layer report to CurrentProgress(); it shows nothing until a command opens
// a CommandProgress, which picks the display's form from standard error
// (terminal or not), --quiet and NO_COLOR, and guards std::cout and
// std::cerr so that their text never lands in the middle of the line.
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <streambuf>

#include "support/progress.h"

namespace vantrel {

// The installed display, or a quiet one.
Progress& CurrentProgress();

// Makes progress the current display while it lives (CommandProgress holds
// one; tests install a display of their own). Scopes nest.
class InstalledProgress {
 public:
  explicit InstalledProgress(Progress& progress);
  ~InstalledProgress();
  InstalledProgress(const InstalledProgress&) = delete;
  InstalledProgress& operator=(const InstalledProgress&) = delete;

 private:
  Progress* previous_;
};

// Where the display would show: the command's --quiet, whether standard
// error is a terminal, and the environment's NO_COLOR and TERM (null: unset).
struct DisplayPlace {
  bool quiet = false;
  bool error_is_terminal = false;
  const char* no_color = nullptr;
  const char* term = nullptr;
};

// The display's form: nothing when quiet; plain lines when standard error is
// no terminal or the terminal cannot move the cursor (TERM=dumb); otherwise
// the updating line, coloured unless NO_COLOR is set to a non-empty value.
ProgressOptions ProgressOptionsFor(const DisplayPlace& place);

// Installs the display of one command for its lifetime; the line is
// cleared and the standard streams restored when it ends. One at a time,
// on the main thread.
class CommandProgress {
 public:
  explicit CommandProgress(bool quiet);
  ~CommandProgress();
  CommandProgress(const CommandProgress&) = delete;
  CommandProgress& operator=(const CommandProgress&) = delete;

  Progress& progress() { return *progress_; }

 private:
  std::streambuf* saved_out_;
  std::streambuf* saved_err_;
  std::ostream err_;
  std::unique_ptr<Progress> progress_;
  std::unique_ptr<ProgressGuardedBuffer> out_guard_;
  std::unique_ptr<ProgressGuardedBuffer> err_guard_;
  std::optional<InstalledProgress> installed_;
};

}  // namespace vantrel
