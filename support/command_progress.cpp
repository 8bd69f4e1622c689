/*
 * Picks how progress is shown from the terminal state and sets it up for one command's lifetime.
 * ProgressOptionsFor chooses from quiet, whether both standard streams are terminals, TERM and
 * NO_COLOR. The CommandProgress constructor applies the choice and, in terminal mode, routes cout
 * and cerr through buffers bound to the progress. The destructor undoes this in reverse order.
 */
#include "support/command_progress.h"

#include <cstdlib>
#include <iostream>
#include <string_view>

#include "support/terminal.h"

namespace vantrel {
ProgressOptions ProgressOptionsFor(const DisplayPlace& place) {
  ProgressOptions settings;
  // Quiet keeps the default options, whatever the streams are.
  if (place.quiet) return settings;
  // Either stream redirected, or TERM set to dumb, gives plain lines.
  if (!place.error_is_terminal || !place.output_is_terminal ||
      (place.term && std::string_view(place.term) == "dumb")) {
    settings.mode = ProgressMode::kLines;
    return settings;
  }
  settings.mode = ProgressMode::kTerminal;
  // NO_COLOR turns colour off only when it is set to a non-empty value.
  settings.colour = !place.no_color || *place.no_color == '\0';
  // The width is asked of stderr each time the lambda is called, not fixed here.
  settings.columns = [] { return TerminalColumns(StandardStream::kError); };
  return settings;
}

CommandProgress::CommandProgress(bool quiet)
    : saved_out_(std::cout.rdbuf()), saved_err_(std::cerr.rdbuf()), err_(saved_err_) {
  ProgressOptions settings =
      ProgressOptionsFor({.quiet = quiet,
                          .error_is_terminal = IsTerminal(StandardStream::kError),
                          .output_is_terminal = IsTerminal(StandardStream::kOutput),
                          .no_color = std::getenv("NO_COLOR"),
                          .term = std::getenv("TERM")});
  const bool terminal = settings.mode == ProgressMode::kTerminal;
  // Progress gets err_, built on the saved stderr buffer, and the saved stdout buffer, so its own
  // writes skip the guards installed next.
  progress_ = std::make_unique<Progress>(std::move(settings), err_, saved_out_);
  if (terminal) {
    err_guard_ = std::make_unique<ProgressGuardedBuffer>(saved_err_, *progress_);
    std::cerr.rdbuf(err_guard_.get());
    out_guard_ = std::make_unique<ProgressGuardedBuffer>(saved_out_, *progress_);
    std::cout.rdbuf(out_guard_.get());
  }
  finished_on_interrupt_.emplace(*progress_);
}

CommandProgress::~CommandProgress() {
  // Flushing while the guards are still installed lets pending text pass through them. The
  // original buffers are restored before the guard members are destroyed, so neither stream points
  // at a freed buffer.
  progress_->Finish();
  std::cout.flush();
  std::cerr.flush();
  finished_on_interrupt_.reset();
  std::cout.rdbuf(saved_out_);
  std::cerr.rdbuf(saved_err_);
}

}  // namespace vantrel
