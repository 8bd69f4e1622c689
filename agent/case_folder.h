// Where the results of one test case live, and the names of its files. A test case's identifier
// comes from the AI or from a user's file, so it is never used as a path as it stands: every folder
// and file named after it goes through TestCaseFolderName, the one mapping that writers and readers
// share.
#pragma once

#include <filesystem>
#include <string>

#include "support/run_folder.h"

namespace vantrel {

// The test case as it was run, written when the test starts.
inline constexpr const char* TEST_INFO_FILE = "test_info.json";
// The test's verdict, written when it ends.
inline constexpr const char* TEST_RESULT_FILE = "results.json";
// One numbered folder per action under it.
inline constexpr const char* TEST_STEPS_FOLDER = "steps";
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
