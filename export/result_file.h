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

// Makes the folder as above, then writes content whole or not at all
// (WriteFileAtomically, whose Error names a failed write).
void WriteResultFile(const std::filesystem::path& path, const std::string& content,
                     const std::string& what);

}  // namespace vantrel
