/*
 * Rebuilds the copy from scratch each time: an earlier copy is deleted, the folder is recreated,
 * and then each top-level profile entry is copied recursively, except the three Singleton lock
 * entries.
 */
#include "browser/profile_copy.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

bool IsProfileLock(const fs::path& name) {
  return name == "SingletonLock" || name == "SingletonSocket" || name == "SingletonCookie";
}

}  // namespace

void CopyBrowserProfile(const fs::path& profile, const fs::path& copy) {
  // symlink_status also sees a dangling link at copy, so that link is removed as well.
  if (fs::exists(fs::symlink_status(copy))) fs::remove_all(copy);
  fs::create_directories(copy);
  if (!fs::exists(profile)) return;
  for (const auto& entry : fs::directory_iterator(profile)) {
    if (IsProfileLock(entry.path().filename())) continue;
    fs::copy(entry.path(), copy / entry.path().filename(),
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  }
}

}  // namespace vantrel
