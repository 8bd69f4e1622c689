#include "support/run_lock.h"

#include <optional>

#include "support/errors.h"

namespace vantrel {
namespace {

FileLock TakeOrRefuse(const std::filesystem::path& run_dir) {
  std::optional<FileLock> lock = FileLock::TryTake(run_dir / RUN_LOCK_FILE);
  if (!lock) {
    throw Error("Another command is working on the run " + run_dir.string() +
                "; start this one when it has ended.");
  }
  return std::move(*lock);
}

}  // namespace

RunLock::RunLock(const std::filesystem::path& run_dir)
    : lock_(TakeOrRefuse(run_dir)), lock_on_interrupt_(run_dir / RUN_LOCK_FILE) {}

}  // namespace vantrel
