/*
 * Checks and writes CI result files at their absolute, normalized path. Both entry points first
 * make the file's folder through PrepareFolder, which reports each problem as an Error naming the
 * file. Then they either probe the folder with a throwaway file or hand the content to
 * WriteFileAtomically.
 */
#include "export/result_file.h"

#include <unistd.h>

#include <fstream>

#include "support/errors.h"
#include "support/file_write.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void Refuse(const fs::path& path, const std::string& what, const std::string& why) {
  throw Error("Cannot write the " + what + " file " + path.string() + ": " + why + ".");
}

void PrepareFolder(const fs::path& path, const std::string& what) {
  // A path ending in a separator, such as "out/", has an empty filename and is refused before any
  // folder is made.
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
  // A name beside path that no other process checking the same file uses.
  const fs::path probe = absolute.parent_path() / ("." + absolute.filename().string() + "." +
                                                   std::to_string(getpid()) + ".probe");
  // Opening the probe creates it, and it is removed whether or not that worked, so the check
  // leaves no file behind; only the folder's writability is tested, not that of an existing target
  // file.
  const bool written = std::ofstream(probe, std::ios::binary).is_open();
  std::error_code ignored;
  fs::remove(probe, ignored);
  if (!written) Refuse(absolute, what, "its folder is not writable");
}

void WriteResultFile(const fs::path& path, const std::string& content, const std::string& what) {
  const fs::path absolute = fs::absolute(path).lexically_normal();
  PrepareFolder(absolute, what);
  WriteFileAtomically(absolute, content);
}

}  // namespace vantrel
