/*
 * Resolves the --baseline value to an absolute run folder. An existing directory is taken first;
 * otherwise a relative value is treated as a run id under the data folder.
 */
#include "cli/baseline_option.h"

#include "support/errors.h"
#include "support/run_directory.h"

namespace vantrel {

namespace fs = std::filesystem;

void AddBaselineOption(OptionBinder& options, CiResultsArgs& ci) {
  options.Value(ci.baseline,
                "Compare the findings and tests with an earlier run (its folder or run id): each "
                "finding is marked new, unchanged or fixed.");
}

std::optional<fs::path> BaselineFolder(const CiResultsArgs& given, const Configuration& config,
                                       const fs::path& data_dir) {
  const std::optional<std::string> value = OptionalText(Choose(given.baseline, config));
  if (!value || value->empty()) return std::nullopt;
  std::error_code error;
  if (fs::is_directory(*value, error)) return fs::absolute(*value).lexically_normal();
  // An absolute path that is not a directory cannot be a run id, so it goes straight to the error.
  // A value such as "r1" is checked by CheckRunId, then looked up through
  // PhaseRunDirectory(data_dir, "r1").
  if (!fs::path(*value).is_absolute()) {
    CheckRunId(*value);
    const fs::path run_dir = PhaseRunDirectory(data_dir, *value);
    if (fs::is_directory(run_dir, error)) return fs::absolute(run_dir).lexically_normal();
  }
  throw ConfigError("Baseline run not found: \"" + *value +
                    "\" is neither a run folder nor a run id under " + data_dir.string() + ".");
}

}  // namespace vantrel
