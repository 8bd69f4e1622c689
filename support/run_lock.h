// The lock a command holds on the run folder it works in, from the moment
// the folder exists to the command's end: a second command on the same run
// is refused while the first one lives, so neither reads what the other has
// half done nor loses the other's records. The lock file goes with the lock,
// also when the program is interrupted.
#pragma once

#include <filesystem>

#include "support/file_lock.h"
#include "support/interruption.h"

namespace vantrel {

inline constexpr const char* RUN_LOCK_FILE = ".vantrel.lock";

// Raises Error naming the first link found in run_dir, at any depth, whose
// target lies outside run_dir: a command never writes or deletes through
// one, so it refuses the run folder before working in it. A link that stays
// inside (a browser profile's lock, for instance) is no danger.
void RefuseLinksOut(const std::filesystem::path& run_dir);

class RunLock {
 public:
  // Raises Error "Another command is working on the run <run_dir>; ..." when
  // a live command holds the run, and RefuseLinksOut's Error when run_dir
  // holds a link to a place outside it.
  explicit RunLock(const std::filesystem::path& run_dir);

 private:
  FileLock lock_;
  interruption::RemovedOnInterrupt lock_on_interrupt_;
};

}  // namespace vantrel
