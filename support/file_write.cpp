#include "support/file_write.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <system_error>

#include "support/errors.h"
#include "support/short_id.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// The most bytes a file name may hold (ext4, APFS, NTFS).
constexpr std::size_t MAX_FILE_NAME_BYTES = 255;

// A name beside path that no other writer of the same file draws. It holds
// the file's name, so that a leftover tells what it was, where that fits: a
// file whose own name is near the limit gets the random part alone.
fs::path TemporaryBeside(const fs::path& path) {
  const std::string random = "." + NewShortId() + ".tmp";
  const std::string named = "." + path.filename().string() + random;
  return path.parent_path() / (named.size() <= MAX_FILE_NAME_BYTES ? named : random);
}

// "512 bytes", "24.0 KB", "1.5 GB": enough to tell a full disk from a limit.
std::string FormatBytes(std::uintmax_t bytes) {
  const char* units[] = {"KB", "MB", "GB", "TB"};
  if (bytes < 1000) return std::to_string(bytes) + " bytes";
  double amount = static_cast<double>(bytes) / 1000;
  std::size_t unit = 0;
  for (; amount >= 1000 && unit + 1 < std::size(units); ++unit) amount /= 1000;
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", amount, units[unit]);
  return text;
}

// The space left on the disk that holds folder (or its nearest existing
// parent), for the error message.
std::string FreeSpace(const fs::path& folder) {
  std::error_code error;
  fs::path existing = fs::absolute(folder.empty() ? fs::path(".") : folder, error);
  while (!fs::exists(existing, error) && existing.has_relative_path()) {
    existing = existing.parent_path();
  }
  const fs::space_info space = fs::space(existing, error);
  if (error) return "the free space on its disk is unknown";
  return FormatBytes(space.available) + " free on its disk";
}

// Writes content to a new file; the errno of the first failure, else 0.
int WriteNew(const fs::path& file, std::string_view content) {
  std::FILE* out = std::fopen(file.string().c_str(), "wb");
  if (!out) return errno;
  int failure = 0;
  if (std::fwrite(content.data(), 1, content.size(), out) != content.size() ||
      std::fflush(out) != 0) {
    failure = errno;
  }
  if (std::fclose(out) != 0 && failure == 0) failure = errno;
  return failure;
}

}  // namespace

void WriteFileAtomically(const fs::path& path, std::string_view content) {
  const fs::path temporary = TemporaryBeside(path);
  std::string reason;
  if (const int failure = WriteNew(temporary, content); failure != 0) {
    reason = std::strerror(failure);
  } else {
    std::error_code error;
    fs::rename(temporary, path, error);
    if (!error) return;
    reason = error.message();
  }
  std::error_code ignored;
  fs::remove(temporary, ignored);
  throw FileWriteError("Failed to write " + path.string() + ": " + reason + " (" +
                       FreeSpace(path.parent_path()) + ").");
}

}  // namespace vantrel
