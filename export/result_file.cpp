#include "export/result_file.h"

#include <unistd.h>

#include <fstream>

#include "support/errors.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void Refuse(const fs::path& path, const std::string& what, const std::string& why) {
  throw Error("Cannot write the " + what + " file " + path.string() + ": " + why + ".");
}

// A name beside path that no other process writing the same file uses.
fs::path TemporaryBeside(const fs::path& path, const char* kind) {
  return path.parent_path() /
         ("." + path.filename().string() + "." + std::to_string(getpid()) + "." + kind);
}

// Writes content to file; false when any byte could not be written.
bool WriteAll(const fs::path& file, const std::string& content) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  out.close();
  return static_cast<bool>(out);
}

void PrepareFolder(const fs::path& path, const std::string& what) {
  if (path.filename().empty()) Refuse(path, what, "the path names a folder, not a file");
  std::error_code error;
  if (fs::is_directory(path, error)) Refuse(path, what, "it is a folder");
  const fs::path folder = path.parent_path();
  if (folder.empty()) return;
  fs::create_directories(folder, error);
  if (error) Refuse(path, what, "its folder cannot be made (" + error.message() + ")");
  if (!fs::is_directory(folder, error)) Refuse(path, what, "its folder is not a folder");
}

}  // namespace

void CheckResultFileWritable(const fs::path& path, const std::string& what) {
  const fs::path absolute = fs::absolute(path).lexically_normal();
  PrepareFolder(absolute, what);
  const fs::path probe = TemporaryBeside(absolute, "probe");
  const bool written = WriteAll(probe, "");
  std::error_code ignored;
  fs::remove(probe, ignored);
  if (!written) Refuse(absolute, what, "its folder is not writable");
}

void WriteResultFile(const fs::path& path, const std::string& content, const std::string& what) {
  const fs::path absolute = fs::absolute(path).lexically_normal();
  PrepareFolder(absolute, what);
  const fs::path temporary = TemporaryBeside(absolute, "tmp");
  std::error_code error;
  if (!WriteAll(temporary, content)) {
    fs::remove(temporary, error);
    Refuse(absolute, what, "writing failed");
  }
  fs::rename(temporary, absolute, error);
  if (error) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    Refuse(absolute, what, error.message());
  }
}

}  // namespace vantrel
