/*
 * Turns the executed tests of a run folder into a Playwright project on disk. TestFolders
 * collects, in path order, each results subfolder that holds a test info file and reads its test
 * case. ExportPlaywrightTests passes each folder through TrustedRecording, which returns either
 * the recording or a reason; tests with a reason are printed and listed as skipped.
 * ScopeParameterVariables then decides which parameters get a variable per test, and each kept
 * test becomes a spec file. The config, package, tsconfig, .gitignore and README are written last,
 * because the config and README read the project's finished lists.
 */
#include "export/playwright_export.h"

#include <algorithm>
#include <map>
#include <set>

#include "agent/case_folder.h"
#include "agent/case_label.h"
#include "agent/replay_drift.h"
#include "export/playwright_test_file.h"
#include "export/playwright_text.h"
#include "pipeline/replay_from_run.h"
#include "site/page_address.h"
#include "support/file_write.h"
#include "support/json_fields.h"
#include "support/json_write.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// Appended to the test's folder name by TestFileName, so the file name of a test follows its
// folder name.
constexpr const char* SPEC_SUFFIX = ".spec.ts";
constexpr const char* CONFIG_FILE = "playwright.config.ts";
constexpr const char* PACKAGE_FILE = "package.json";
constexpr const char* TSCONFIG_FILE = "tsconfig.json";
constexpr const char* README_FILE = "README.md";
constexpr const char* GITIGNORE_FILE = ".gitignore";
// Keeps npm's install folder and Playwright's default result and report folders out of version
// control.
constexpr const char* GITIGNORE = "node_modules/\ntest-results/\nplaywright-report/\n";

// An address that NormalisedAddress rejects gives an empty origin, which makes
// ExportPlaywrightTests try the next test's url.
std::string OriginOfUrl(const std::string& url) {
  const std::optional<std::string> normalised = NormalisedAddress(url);
  return normalised ? OriginOf(*normalised) : "";
}

// One executed test: its results folder and the test case read from its info file. The id is read
// through TextOrEmpty.
struct TestFolder {
  fs::path dir;
  TestCase test_case;
  std::string test_case_id;
};

// The executed tests of the run, in the order of their folders.
std::vector<TestFolder> TestFolders(const fs::path& run_dir) {
  // With the error_code overload, a failed status check counts as a missing folder instead of
  // throwing filesystem_error.
  const fs::path results = run_dir / AI_EXEC_RESULTS_DIR;
  std::error_code error;
  if (!fs::is_directory(results, error))
    throw Error("The run has no executed tests to export: " + results.string() + " is missing.");
  std::vector<fs::path> dirs;
  // Subfolders without a regular TEST_INFO_FILE are passed over silently and never reach
  // TrustedRecording or the skipped list.
  for (const auto& entry : fs::directory_iterator(results)) {
    if (fs::is_regular_file(entry.path() / TEST_INFO_FILE, error)) dirs.push_back(entry.path());
  }
  // Directory iteration order is unspecified. Sorting the paths fixes the order of the spec files
  // and of the README tables from run to run.
  std::sort(dirs.begin(), dirs.end());
  std::vector<TestFolder> folders;
  for (const fs::path& dir : dirs) {
    const ordered_json info = ReadJsonFile(dir / TEST_INFO_FILE);
    TestFolder folder{.dir = dir};
    // A missing test_case key is read as an empty object. The JsonPath names where a malformed
    // value sits in the error FromJson raises.
    FromJson(ValueOr(info, "test_case", ordered_json::object()), folder.test_case,
             JsonPath(TEST_INFO_FILE).Key("test_case"));
    folder.test_case_id = TextOrEmpty(folder.test_case.Field("test_case_id"));
    folders.push_back(std::move(folder));
  }
  return folders;
}

// Missing, non-string and empty values all give nullopt. An empty description therefore becomes
// "", and an absent validation later selects the no-validation comment.
std::optional<std::string> OptionalField(const TestCase& test_case, const char* key) {
  const ordered_json& value = test_case.Field(key);
  if (!value.is_string() || value.get<std::string>().empty()) return std::nullopt;
  return value.get<std::string>();
}

// A parameter that has one value in every test that has it is read from one
// variable; one whose value differs between tests from a variable of each
// test ("password" of test "wrong_password": TEST_WRONG_PASSWORD_PASSWORD).
void ScopeParameterVariables(std::vector<ExportedTest>& tests) {
  // Distinct values of each parameter name, gathered across every exported test.
  std::map<std::string, std::set<std::string>> values_by_name;
  for (const ExportedTest& test : tests) {
    for (const auto& [name, value] : test.values.parameters) values_by_name[name].insert(value);
  }
  for (ExportedTest& test : tests) {
    for (const auto& [name, value] : test.values.parameters) {
      // Example: tests "a" and "b" both have "password", with values "x" and "y". The set holds
      // two values, so each test maps "password" to ParameterVariable of "a_password" or
      // "b_password". A parameter with a single distinct value gets no entry in test.variables.
      if (values_by_name[name].size() > 1)
        test.variables[name] = ParameterVariable(test.test_case_id + "_" + name);
    }
  }
}

}  // namespace

std::string TestFileName(const std::string& test_case_id) {
  return TestCaseFolderName(test_case_id) + SPEC_SUFFIX;
}

// The checks run in order and the first failure becomes the reason: a result exists, the result
// passed, no step was healed, the recording file exists, it parses, it passed, and it names this
// test.
RecordingCheck TrustedRecording(const fs::path& test_dir, const std::string& test_case_id) {
  const auto untrusted = [](std::string why) {
    return RecordingCheck{.untrusted = std::move(why)};
  };
  std::optional<TestResult> result;
  try {
    // A missing or unreadable result file raises Error, which is swallowed here and reported as
    // having no result.
    result = ResultReadBack(ReadJsonFile(test_dir / TEST_RESULT_FILE));
  } catch (const Error&) {
  }
  if (!result) return untrusted("it has no result");
  if (!result->success) return untrusted("it failed");
  // A test with no drift read back, or drift without healed steps, goes on to the recording
  // checks.
  if (const std::optional<Drift> drift = ReadDrift(test_dir);
      drift && drift->Count(StepOutcome::kHealed) > 0) {
    return untrusted("the agent healed " + std::to_string(drift->Count(StepOutcome::kHealed)) +
                     " of its steps in this replay: a run that passes without healing records "
                     "it anew");
  }
  std::error_code error;
  // A status check that fails counts the same as a missing recording file.
  if (!fs::is_regular_file(test_dir / REPLAY_SCRIPT_FILE, error))
    return untrusted("it has no recording");
  try {
    Recording recording = Recording::FromJson(ReadJsonFile(test_dir / REPLAY_SCRIPT_FILE));
    if (!recording.result.success) return untrusted("it was recorded in a failed run");
    // A recording whose test id differs from the folder's test is refused, with the id it names.
    if (recording.test_case_id != test_case_id)
      return untrusted("its recording is of another test (" + recording.test_case_id + ")");
    return {.recording = std::move(recording)};
  } catch (const Error& failure) {
    // A parse failure of the recording becomes the reason text, so it reaches both the console and
    // the README.
    return untrusted(failure.what());
  }
}

PlaywrightProject ExportPlaywrightTests(const PlaywrightExportOptions& options, std::ostream& out) {
  const std::vector<TestFolder> folders = TestFolders(options.run_dir);
  // The results folder exists but no subfolder holds a test info file.
  if (folders.empty())
    throw Error("The run has no executed tests to export: " + options.run_dir.string());

  std::string base_url;
  // The first test whose url yields an origin fixes the base URL. When none does, base_url stays
  // empty and RelativeUrl leaves every address absolute.
  for (const TestFolder& folder : folders) {
    base_url = OriginOfUrl(TextOrEmpty(folder.test_case.Field("url")));
    if (!base_url.empty()) break;
  }
  PlaywrightProject project{.run = "the run in " + options.run_dir.string(),
                            .browser = PlaywrightBrowserOf(options.browser, base_url)};
  std::vector<ExportedTest> tests;
  for (const TestFolder& folder : folders) {
    RecordingCheck check = TrustedRecording(folder.dir, folder.test_case_id);
    if (!check.recording) {
      out << "Test " << folder.test_case_id << " not exported: " << check.untrusted << "."
          << std::endl;
      // The reason is kept in the project so that ReadmeText can list it under Skipped tests.
      project.skipped.push_back({folder.test_case_id, check.untrusted});
      continue;
    }
    tests.push_back(
        {.test_case_id = folder.test_case_id,
         .name = TestCaseLabel(folder.test_case),
         .description = OptionalField(folder.test_case, "overall_description").value_or(""),
         .validation = OptionalField(folder.test_case, "validation_conditions"),
         .url = TextOrEmpty(folder.test_case.Field("url")),
         .values = EarlierValues(folder.test_case, folder.dir),
         .recording = std::move(*check.recording)});
  }
  // Must run before the files are written, because PlaywrightTestFileOf reads test.variables.
  ScopeParameterVariables(tests);

  // Does nothing when the folder exists. The throwing overload raises filesystem_error when the
  // folder cannot be created.
  fs::create_directories(options.out_dir);
  for (const ExportedTest& test : tests) {
    PlaywrightTestFile test_file = PlaywrightTestFileOf(test, base_url);
    const std::string file_name = TestFileName(test.test_case_id);
    // An existing file of the same name is replaced.
    WriteFileAtomically(options.out_dir / file_name, test_file.text);
    project.test_files.push_back({.file_name = file_name,
                                  .test_case_id = test.test_case_id,
                                  .test_name = test.name,
                                  .variables = std::move(test_file.variables)});
  }
  // The config and README come after the loop because they read project.test_files and the
  // variables the test files returned.
  WriteFileAtomically(options.out_dir / CONFIG_FILE, PlaywrightConfigText(project));
  WriteFileAtomically(options.out_dir / PACKAGE_FILE, PackageJsonText());
  WriteFileAtomically(options.out_dir / TSCONFIG_FILE, TsConfigText());
  WriteFileAtomically(options.out_dir / GITIGNORE_FILE, GITIGNORE);
  WriteFileAtomically(options.out_dir / README_FILE, ReadmeText(project));
  out << "Playwright tests: " << project.test_files.size() << " exported, "
      << project.skipped.size() << " skipped, in " << options.out_dir.string() << std::endl;
  return project;
}

}  // namespace vantrel
