// Keeps a command's AI spend ledger in its run folder: usage.json is written
// when the command ends, whether it completed or failed (also when the
// token budget stopped it), and when the program is interrupted. A command
// that calls the AI holds one from the moment its run folder exists.
#pragma once

#include <filesystem>

#include "support/interruption.h"

namespace vantrel {

class UsageFile {
 public:
  explicit UsageFile(std::filesystem::path run_dir);
  // Writes usage.json; a failure to write is reported, never raised.
  ~UsageFile();
  UsageFile(const UsageFile&) = delete;
  UsageFile& operator=(const UsageFile&) = delete;

 private:
  std::filesystem::path run_dir_;
  int exceptions_at_start_;
  interruption::SavedOnInterrupt on_interrupt_;
};

}  // namespace vantrel
