// Options and checks shared by the test-authoring commands (dynamic-checks,
// gen-ai-tests, custom-tests, import, gen-persona, gen-tester,
// gen-setup-script): the data folder, the output and metadata files, the
// run folder of a saved run and the clamped counts.
#pragma once

#include <filesystem>
#include <string>

#include "cli/args.h"
#include "cli/option_builder.h"
#include "support/json.h"
#include "support/options.h"

namespace vantrel::authoring_options {

// --app-name, --label, --custom-prompt, --global-prompt, --data-dir,
// --metadata-file and --out-file; what describes the records
// ("test case", "persona") and out_file_default go into the help lines.
void AddRecordOptions(OptionBuilder& options, const std::string& what,
                      const std::string& out_file_default);

// A text setting from the command line, else the configuration, else
// default_value (also for an empty text).
std::string TextSetting(const Args& args, const ordered_json& cfg, const std::string& key,
                        const std::string& default_value);

// --data-dir (absolute) or the default data folder. Raises "Data dir
// already exists and is not a directory: <path>".
std::filesystem::path DataDir(const Args& args, const ordered_json& cfg);

// --out-file (absolute) or default_file, with its folder created. Raises
// "Output file exists, but it is not a file: <path>" and "Invalid output
// file provided; requires .json file output: <path>".
std::filesystem::path OutFile(const Args& args, const std::filesystem::path& default_file);

// The --metadata-file object (empty without one) with app_name and label
// set, and create_at / last_update set to now unless present. Raises
// "Metadata JSON file provided but not found." / "... but is not a file.".
ordered_json Metadata(const Args& args, const std::string& app_name, const std::string& label);

// Values below 1 give 20.
int ClampMaxActions(const ordered_json& value);
// Values below 1 give 20, values above 50 give 50.
int ClampMaxTests(const ordered_json& value);
// A count above 50 gives 50 and a note on stderr, so that nobody waits for
// tests that never come.
int CappedMaxTests(long long count);

}  // namespace vantrel::authoring_options
