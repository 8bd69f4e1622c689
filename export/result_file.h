// The result files that CI jobs upload (JUnit, SARIF): their path is checked
// before a run starts, and they are written whole or not at all, so that an
// upload never sees half a file.
#pragma once

#include <filesystem>
#include <string>

namespace vantrel {

// Makes the file's folder when it is missing and checks that a file can be
// written there. Raises Error "Cannot write the <what> file <path>: <why>."
void CheckResultFileWritable(const std::filesystem::path& path, const std::string& what);

// Writes content to a temporary file beside path and renames it over path.
// Raises Error as above; no temporary file is left behind.
void WriteResultFile(const std::filesystem::path& path, const std::string& content,
                     const std::string& what);

}  // namespace vantrel
