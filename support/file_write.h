// Writing a file whole or not at all. Every file the program leaves behind
// (run files, records, result files, reports) goes through here, so that a
// full disk, a file-size limit or an interruption never leaves a file cut
// short in place of a good one.
#pragma once

#include <filesystem>
#include <string_view>

#include "support/errors.h"

namespace vantrel {

// A file the program had to leave could not be written: a fault of the
// machine (a full disk, a name the file system refuses), never a verdict on
// the site under test.
class FileWriteError : public Error {
 public:
  using Error::Error;
};

// Writes content to path: the bytes go to a temporary file in the same
// folder, which then replaces path by a rename. When writing fails the
// temporary file is removed, an earlier file at path stays as it was, and
// the FileWriteError names path, the system's reason and the space left on its disk.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view content);

}  // namespace vantrel
