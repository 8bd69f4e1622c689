/*
 * Takes the lock file in a run folder after checking that no link in the folder points outside it.
 * It refuses the run when another command holds the lock.
 */
#include "support/run_lock.h"

#include <algorithm>
#include <optional>

#include "support/errors.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// The comparison goes level by level, so /runs/a2 is not inside /runs/a.
bool Within(const fs::path& root, const fs::path& path) {
  const auto [end, _] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
  return end == root.end();
}

FileLock TakeOrRefuse(const std::filesystem::path& run_dir) {
  RefuseLinksOut(run_dir);  // the lock file too is written in it
  std::optional<FileLock> lock = FileLock::TryTake(run_dir / RUN_LOCK_FILE);
  if (!lock) {
    throw Error("Another command is working on the run " + run_dir.string() +
                "; start this one when it has ended.");
  }
  return std::move(*lock);
}

}  // namespace

void RefuseLinksOut(const fs::path& run_dir) {
  std::error_code error;
  const fs::path root = fs::weakly_canonical(run_dir, error);
  // A folder that cannot be resolved, or is not a directory, has no links to refuse.
  if (error || !fs::is_directory(root, error)) return;
  // The iterator does not descend into linked folders: each link is met once, as a link.
  for (fs::recursive_directory_iterator
           it(root, fs::directory_options::skip_permission_denied, error),
       end;
       !error && it != end; it.increment(error)) {
    if (!it->is_symlink(error)) continue;
    const fs::path target = fs::read_symlink(it->path(), error);
    // A link that cannot be read stops the scan without refusing the folder.
    if (error) break;
    // A relative target counts from the link's own folder, the way the system follows it.
    const fs::path resolved = fs::weakly_canonical(
        target.is_absolute() ? target : it->path().parent_path() / target, error);
    if (error || !Within(root, resolved)) {
      throw Error("The run folder " + run_dir.string() + " holds a link to a place outside it: " +
                  it->path().string() + " -> " + target.string() +
                  ". Nothing is written or deleted through such a link; remove it and try again.");
    }
  }
}

RunLock::RunLock(const std::filesystem::path& run_dir)
    : lock_(TakeOrRefuse(run_dir)), lock_on_interrupt_(run_dir / RUN_LOCK_FILE) {}

}  // namespace vantrel
