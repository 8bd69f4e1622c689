// Keeps a command's AI spend ledger in its run folder: usage.json is written
// when the command ends, whether it completed or failed (also when the
// token budget stopped it; a failed CI gate alone still counts as
// completed), and when the program is interrupted. A command
// that calls the AI holds one from the moment its run folder exists, and
// with it the run folder's lock: a second command on the same run is
// refused while the first one lives, so neither loses the other's records.
#pragma once

#include <filesystem>

#include "ai/usage_ledger.h"
#include "support/file_lock.h"
#include "support/interruption.h"

namespace vantrel {

inline constexpr const char* RUN_LOCK_FILE = ".vantrel.lock";

class UsageFile {
 public:
  // Raises Error "Another command is working on the run <run_dir>; ..." when
  // a live command holds the run.
  UsageFile(std::filesystem::path run_dir, const UsageLedger& ledger);
  // Writes usage.json; a failure to write is reported, never raised.
  ~UsageFile();
  UsageFile(const UsageFile&) = delete;
  UsageFile& operator=(const UsageFile&) = delete;

 private:
  std::filesystem::path run_dir_;
  const UsageLedger& ledger_;
  FileLock run_lock_;
  interruption::RemovedOnInterrupt lock_on_interrupt_;
  int exceptions_at_start_;
  interruption::SavedOnInterrupt on_interrupt_;
};

}  // namespace vantrel
