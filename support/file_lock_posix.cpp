#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "support/errors.h"
#include "support/file_lock.h"

namespace vantrel {

std::optional<FileLock> FileLock::Take(const std::filesystem::path& lock_file, bool wait) {
  for (;;) {
    const int fd = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
      throw Error("Cannot open the lock file " + lock_file.string() + ": " + std::strerror(errno));
    }
    int locked;
    do {
      locked = ::flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
      const int failure = errno;
      ::close(fd);
      if (failure == EWOULDBLOCK) return std::nullopt;
      throw Error("Cannot lock " + lock_file.string() + ": " + std::strerror(failure));
    }
    // The holder before us may have removed the file after we opened it:
    // then our lock is on a file nobody else will open, and we go again.
    struct stat held {};
    struct stat named {};
    if (::fstat(fd, &held) == 0 && ::stat(lock_file.c_str(), &named) == 0 &&
        held.st_ino == named.st_ino && held.st_dev == named.st_dev) {
      return FileLock(lock_file, fd);
    }
    ::close(fd);
  }
}

FileLock FileLock::Wait(const std::filesystem::path& lock_file) { return *Take(lock_file, true); }

std::optional<FileLock> FileLock::TryTake(const std::filesystem::path& lock_file) {
  return Take(lock_file, false);
}

FileLock::FileLock(FileLock&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {}

FileLock::~FileLock() {
  if (fd_ < 0) return;
  // Removed while still held, so that no process takes a lock on it after us.
  ::unlink(path_.c_str());
  ::close(fd_);
}

std::filesystem::path LockFileOf(const std::filesystem::path& file) {
  return file.parent_path() / ("." + file.filename().string() + ".lock");
}

}  // namespace vantrel
