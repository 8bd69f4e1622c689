// Keeps a command's AI spend ledger in its run folder: usage.json is written
// when the command ends, whether it completed or failed (also when the
// token budget stopped it; a failed CI gate alone still counts as
// completed), and when the program is interrupted, which then names the run
// folder as every other ending does. A command
// that calls the AI holds one from the moment its run folder exists, and
// with it the run folder's lock (support/run_lock.h).
#pragma once

#include <filesystem>

#include "ai/usage_ledger.h"
#include "support/interruption.h"
#include "support/run_lock.h"

namespace vantrel {

class UsageFile {
 public:
  // Raises the run lock's Error when a live command holds the run.
  UsageFile(std::filesystem::path run_dir, const UsageLedger& ledger);
  // Writes usage.json; a failure to write is reported, never raised.
  ~UsageFile();
  UsageFile(const UsageFile&) = delete;
  UsageFile& operator=(const UsageFile&) = delete;

 private:
  std::filesystem::path run_dir_;
  const UsageLedger& ledger_;
  RunLock run_lock_;
  int exceptions_at_start_;
  interruption::SavedOnInterrupt on_interrupt_;
};

}  // namespace vantrel
