/*
 * Creates a folder for the lifetime of a ScratchFolder and deletes it on destruction only when it
 * did not exist before.
 */
#include "authoring/scratch_folder.h"

#include <system_error>

namespace vantrel {

ScratchFolder::ScratchFolder(std::filesystem::path path, Log& log)
    : path_(std::move(path)), log_(log), existed_(std::filesystem::exists(path_)) {
  std::filesystem::create_directories(path_);
  if (!existed_) on_interrupt_.Reset(path_);
}

ScratchFolder::~ScratchFolder() {
  if (existed_) return;
  std::error_code error;
  // The error_code overload keeps the destructor from throwing.
  std::filesystem::remove_all(path_, error);
  if (error)
    log_.Warn("WARNING: Failed to cleanup and remove scratch directory: " + path_.string());
}

}  // namespace vantrel
