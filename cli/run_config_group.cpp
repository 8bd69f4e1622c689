/*
 * Registers and reads the run-config settings and the test worker count. GetParser adds the
 * options to a command and records their keys. Extract then turns the chosen values into
 * RunOptions: empty texts take their defaults and the data folder is made absolute. A run folder
 * path is mapped back to a run id before CheckRunId validates it. Workers is read separately, only
 * by the commands that add --workers.
 */
#include "cli/run_config_group.h"

#include <filesystem>
#include <optional>
#include <string>

#include "agent/case_worker.h"
#include "support/errors.h"
#include "support/json_fields.h"
#include "support/run_directory.h"

namespace vantrel::run_config_group {
namespace {

std::string TextOrDefault(const ordered_json& value, const std::string& fallback) {
  auto text = OptionalText(value);
  // Both null and an empty text give the fallback.
  return text && !text->empty() ? *text : fallback;
}

// The folder a run printed ("Run folder: ..."), absolute or relative to the
// working folder, is its handle too when it lies inside the data folder: it
// becomes the id relative to that folder. Anything else is kept as given.
std::string RunIdOfFolder(const std::string& run_id, const std::filesystem::path& data_dir) {
  namespace fs = std::filesystem;
  std::error_code error;
  // A relative id naming an existing folder under data_dir is kept as is, e.g. "abc" when
  // data_dir/abc exists.
  if (fs::path(run_id).is_relative() && fs::is_directory(data_dir / run_id, error)) return run_id;
  // Any filesystem error leaves the id as given rather than failing.
  const fs::path folder = fs::weakly_canonical(fs::absolute(run_id), error);
  if (error || !fs::is_directory(folder, error)) return run_id;
  const fs::path inside = folder.lexically_relative(fs::weakly_canonical(data_dir, error));
  // Only a folder strictly inside data_dir is converted, e.g. /data/runs/abc with data_dir
  // /data/runs gives "abc"; data_dir itself (".") and folders outside it ("..") keep the text.
  if (error || inside.empty() || inside == "." || *inside.begin() == "..") return run_id;
  return inside.string();
}

}  // namespace

void AddWorkersOption(CLI::App& command, CommandLine& line) {
  OptionBinder(command, line.known)
      .Value(line.run.workers,
             "How many tests run at once, each in a browser context of its own (default: " +
                 std::to_string(DEFAULT_TEST_WORKERS) +
                 "; 1 runs them one after another, in "
                 "order; at most " +
                 std::to_string(MAX_TEST_WORKERS) + ").")
      ->check(CLI::Range(1, MAX_TEST_WORKERS));
}

int Workers(const RunArgs& given, const Configuration& config) {
  const ordered_json value = Choose(given.workers, config);
  // Null, meaning no source gave a value, gives the default.
  if (value.is_null()) return DEFAULT_TEST_WORKERS;
  const std::optional<std::int64_t> count = WholeNumberOf(value, NumberLeniency::kTrimmed);
  if (!count || *count < 1 || *count > MAX_TEST_WORKERS) {
    throw Error("Workers must be an integer from 1 to " + std::to_string(MAX_TEST_WORKERS) +
                "; found: " + value.dump());
  }
  return static_cast<int>(*count);
}

void GetParser(CLI::App& command, CommandLine& line,
               const std::filesystem::path& default_data_dir) {
  OptionBinder options(command, line.known);
  RunArgs& run = line.run;
  options.Value(run.app_name, "Name of the application being tested (default: \"" +
                                  std::string(DEFAULT_APP_NAME) + "\")");
  options.Value(run.custom_prompt, "A custom prompt to guide AI testing agents in this phase.");
  options.Value(run.data_dir, "A root directory for storing data (default: \"" +
                                  default_data_dir.string() + "\")");
  options.Value(run.global_prompt, "A custom prompt to guide AI agents across phases.");
  options.Value(run.label, "Label for the page(s) being tested (default: \"" +
                               std::string(DEFAULT_LABEL) + "\")");
  options.Value(run.run_id, "An id used to relate data across multiple phases.");
}

RunOptions Extract(const CommandLine& line, const std::filesystem::path& default_data_dir,
                   const Configuration& config) {
  const RunArgs& given = line.run;
  RunOptions run;
  run.app_name = TextOrDefault(Choose(given.app_name, config), DEFAULT_APP_NAME);
  run.custom_prompt = OptionalText(Choose(given.custom_prompt, config));
  // Resolved against the working folder, then . and .. segments are removed lexically, without
  // touching the disk.
  run.data_dir = std::filesystem::absolute(
                     TextOrDefault(Choose(given.data_dir, config), default_data_dir.string()))
                     .lexically_normal();
  run.global_prompt = OptionalText(Choose(given.global_prompt, config));
  run.label = TextOrDefault(Choose(given.label, config), DEFAULT_LABEL);
  run.run_id = OptionalText(Choose(given.run_id, config));
  // The folder mapping runs before CheckRunId, so a printed run folder path is validated as the id
  // it maps to.
  if (run.run_id) {
    run.run_id = RunIdOfFolder(*run.run_id, run.data_dir);
    CheckRunId(*run.run_id);
  }
  run.team = TextOrDefault(Choose(line.base.team, config), DEFAULT_TEAM);
  return run;
}

}  // namespace vantrel::run_config_group
