// Advisory locks between the program's processes (flock on a lock file),
// for the files that several commands may change at once: a records file
// that a command reads, adds to and writes back, and a run folder that a
// command works in. The lock file goes when the lock is released; a lock
// taken on a file that was removed meanwhile is taken again. The POSIX
// variant is the only one so far.
#pragma once

#include <filesystem>
#include <optional>

namespace vantrel {

class FileLock {
 public:
  // Waits until lock_file is held. Meant for short read-modify-write
  // sections: the holder keeps it for a file's read and write only.
  static FileLock Wait(const std::filesystem::path& lock_file);
  // Takes lock_file when no other process holds it, else nothing.
  static std::optional<FileLock> TryTake(const std::filesystem::path& lock_file);

  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) = delete;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

 private:
  FileLock(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}
  static std::optional<FileLock> Take(const std::filesystem::path& lock_file, bool wait);

  std::filesystem::path path_;
  int fd_ = -1;
};

// The lock file of a records file: ".<name>.lock" beside it.
std::filesystem::path LockFileOf(const std::filesystem::path& file);

}  // namespace vantrel
