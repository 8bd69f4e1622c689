// The scratch folder of a test phase (run_dir/scratch): created for the
// phase and removed again on every path when the phase created it, so a
// failed phase leaves no browser profiles or information pages behind.
#pragma once

#include <filesystem>

#include "support/interruption.h"
#include "support/log.h"

namespace vantrel {

class ScratchFolder {
 public:
  // Creates path (with its parents) unless it exists. log must outlive this.
  ScratchFolder(std::filesystem::path path, Log& log);
  // Removes the folder when this created it; a failure is logged as
  // "WARNING: Failed to cleanup and remove scratch directory: <path>".
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  Log& log_;
  bool existed_;
  interruption::RemovedOnInterrupt on_interrupt_;  // when this created it
};

}  // namespace vantrel
