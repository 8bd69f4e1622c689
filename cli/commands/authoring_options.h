// Options and checks shared by the test-authoring commands (dynamic-checks,
// gen-ai-tests, custom-tests, import, gen-persona, gen-tester,
// gen-setup-script): the data folder, the output and metadata files, the
// run folder of a saved run and the clamped counts.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "cli/command_line.h"
#include "cli/configuration.h"
#include "cli/option_binder.h"
#include "support/json.h"
#include "support/options.h"

namespace vantrel::authoring_options {

// --app-name, --label, --custom-prompt, --global-prompt, --data-dir,
// --metadata-file and --out-file; what describes the records
// ("test case", "persona") and out_file_default go into the help lines.
void AddRecordOptions(OptionBinder& options, CommandLine& line, const std::string& what,
                      const std::string& out_file_default);

// --max-actions and --max-tests of the commands that generate or run tests.
CLI::Option* AddMaxActionsOption(OptionBinder& options, ScArgs& sc);
CLI::Option* AddMaxTestsOption(OptionBinder& options, ScArgs& sc);

// A text setting from the command line, else the configuration, else
// default_value (also for an empty text).
std::string TextSetting(const Option<std::string>& option, const Configuration& config,
                        const std::string& default_value);

// What a generated or imported record is filed under (--app-name and
// --label; "not-set" when neither gives one) and the prompt pair its
// request carries.
struct RecordContext {
  std::string app_name;
  std::string label;
  std::optional<std::string> custom_prompt;
  std::optional<std::string> global_prompt;
};
RecordContext RecordContextOf(const RunArgs& given, const Configuration& config);

// --data-dir (absolute) or the default data folder. Raises "Data dir
// already exists and is not a directory: <path>".
std::filesystem::path DataDir(const RunArgs& given, const Configuration& config);

// --out-file (absolute) or default_file, with its folder created. Raises
// "Output file exists, but it is not a file: <path>" and "Invalid output
// file provided; requires .json file output: <path>".
std::filesystem::path OutFile(const AuthoringArgs& given,
                              const std::filesystem::path& default_file);

// The --metadata-file object (empty without one) with app_name and label
// set, and create_at / last_update set to now unless present. Raises
// "Metadata JSON file provided but not found." / "... but is not a file.".
ordered_json Metadata(const AuthoringArgs& given, const std::string& app_name,
                      const std::string& label);

// --max-actions of the test commands: values below 1 (and values that are
// no number) give DEFAULT_MAX_ACTIONS.
int ClampMaxActions(const ScArgs& given, const Configuration& config);
// --max-tests: values below 1 give DEFAULT_MAX_TESTS, values above
// MAX_TESTS_CAP give MAX_TESTS_CAP.
int ClampMaxTests(const ScArgs& given, const Configuration& config);
// A count above 50 gives 50 and a note on stderr, so that nobody waits for
// tests that never come.
int CappedMaxTests(long long count);

}  // namespace vantrel::authoring_options
