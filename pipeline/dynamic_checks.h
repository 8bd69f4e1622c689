// The dynamic-checks phase: generates test cases for a captured page
// (ai_gen_dynamic_checks.json) and runs them at once with the test worker
// into the run's ai_exec_results/. The standard checks run it after the
// feedback; the `dynamic-checks` command runs it on a saved run.
#pragma once

#include <string>
#include <vector>

#include "page/page_data.h"
#include "pipeline/execution_phase.h"
#include "records/test_case.h"
#include "support/log.h"
#include "support/task.h"

namespace vantrel::dynamic_checks {

inline constexpr const char* LOG_FILE = "dynamic_checks.log";

// The generated test cases of the page, tied to the run's application and
// label (the worker's), also written as the run's ai_gen_dynamic_checks.json.
Task<std::vector<TestCase>> GenerateForRun(const PageData& page_data,
                                           const TestPhaseOptions& options, int max_tests,
                                           Log& log);

// Stamps dynamic_time into an existing meta.json of the run; its scratch
// folder is removed afterwards, on failure too, unless it existed before.
Task<void> RunDynamicChecks(TestPhaseOptions options, PageData page_data, int max_tests, Log& log);

}  // namespace vantrel::dynamic_checks
