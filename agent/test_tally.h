// How a batch of test cases ended, read back from the results folders the
// worker left: the counts that close a command's output.
#pragma once

#include <filesystem>
#include <vector>

#include "support/json.h"

namespace vantrel {

struct TestTally {
  int passed = 0;
  int failed = 0;
  int without_result = 0;  // skipped, or stopped before its results.json
};

// Reads <out_dir>/ai_exec_results/<test case>/results.json of each test
// case; a missing or unreadable file counts as without a result.
TestTally TallyTestResults(const std::filesystem::path& out_dir,
                           const std::vector<ordered_json>& test_cases);

}  // namespace vantrel
