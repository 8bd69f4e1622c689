// Where the results of one test case live. A test case's identifier comes
// from the AI or from a user's file, so it is never used as a path as it
// stands: every folder and file named after it goes through
// TestCaseFolderName, the one mapping that writers and readers share.
#pragma once

#include <filesystem>
#include <string>

namespace vantrel {

inline constexpr const char* AI_EXEC_RESULTS_DIR = "ai_exec_results";
// The video of a test's browser, kept in its results folder.
inline constexpr const char* TEST_VIDEO_FILE = "replay.mp4";

// Letters, digits, '-', '_' and '.' are kept, everything else is escaped, so
// two different identifiers never share a name; never "", "." or "..".
// Identifiers that are already safe come back unchanged. A name too long for
// the file system (with room for the names made from it) is cut at a
// character and ends in '~' and a hash of the whole identifier.
std::string TestCaseFolderName(const std::string& test_case_id);

// <out_dir>/ai_exec_results/<TestCaseFolderName(test_case_id)>
std::filesystem::path TestCaseResultsDir(const std::filesystem::path& out_dir,
                                         const std::string& test_case_id);

}  // namespace vantrel
