// The progress display of the running command. A command opens a
// CommandProgress and hands its display to the phases and the AI request
// layer it runs; the display picks its form from standard error (terminal or
// not), --quiet and NO_COLOR, and guards std::cout and std::cerr so that
// their text never lands in the middle of the line.
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <streambuf>

#include "support/interruption.h"
#include "support/progress.h"

namespace vantrel {

// Where the display would show: the command's --quiet, whether standard
// error and standard output are terminals, and the environment's NO_COLOR
// and TERM (null: unset).
struct DisplayPlace {
  bool quiet = false;
  bool error_is_terminal = false;
  bool output_is_terminal = false;
  const char* no_color = nullptr;
  const char* term = nullptr;
};

// The display's form: nothing when quiet; plain lines when standard error is
// no terminal or the terminal cannot move the cursor (TERM=dumb), and when
// standard output is no terminal (piped through tee, its lines reach the
// terminal behind the display's back); otherwise the updating line,
// coloured unless NO_COLOR is set to a non-empty value.
ProgressOptions ProgressOptionsFor(const DisplayPlace& place);

// The display of one command for its lifetime; the line is cleared and the
// standard streams restored when it ends (or when the program is
// interrupted). One at a time, on the main thread.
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
  std::optional<interruption::FinishedOnInterrupt> finished_on_interrupt_;
};

}  // namespace vantrel
