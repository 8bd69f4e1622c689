/*
 * Generates test cases for a captured page and runs them as a test phase. GenerateForRun passes
 * max_tests and the custom prompt to the AI generator, tags each case with the worker's app name
 * and label, and saves the list to the run folder. RunDynamicChecks defers that generation into
 * RunTestPhase, so it happens after the setup script is prepared.
 */
#include "pipeline/dynamic_checks.h"

#include "authoring/generate.h"
#include "support/json_write.h"
#include "support/run_folder.h"

namespace vantrel::dynamic_checks {

Task<std::vector<TestCase>> GenerateForRun(const PageData& page_data,
                                           const TestPhaseOptions& options, int max_tests,
                                           Log& log) {
  std::vector<TestCase> test_cases =
      co_await Generate(options.worker.ai, log, page_data, max_tests, options.custom_prompt);
  for (TestCase& test_case : test_cases) {
    test_case.Set("app_name", options.worker.app_name);
    test_case.Set("label", options.worker.label);
  }
  // Written before any test runs, so the generated list stays on disk even when the run later
  // fails.
  WriteJsonFile(RunFolder(options.worker.out_dir).GeneratedTests(), ToJson(test_cases));
  co_return test_cases;
}

Task<void> RunDynamicChecks(TestPhaseOptions options, PageData page_data, int max_tests, Log& log) {
  // Captures page_data, options and log by reference; they outlive the lambda because RunTestPhase
  // is awaited here.
  auto generate = [&]() -> Task<std::vector<TestCase>> {
    log.Write("Begin dynamic checks.");
    std::vector<TestCase> test_cases = co_await GenerateForRun(page_data, options, max_tests, log);
    log.Write("Total dynamic checks: " + std::to_string(test_cases.size()));
    co_return test_cases;
  };
  // A copy: the generator reads the run's names and prompts while the phase runs.
  co_await RunTestPhase(options, meta_stamp::DYNAMIC, generate, log);
  log.Write("Dynamic checks complete.");
}

}  // namespace vantrel::dynamic_checks
