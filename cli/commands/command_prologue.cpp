/*
 * Opening steps shared by the commands: the announcement lines, finding the folder of a saved run,
 * checking the target URL, and the settings of the command's file log. Each function either
 * returns a usable value or raises an error whose text the caller supplies or that names the
 * offending path.
 */
#include "cli/commands/command_prologue.h"

#include <iostream>

#include "support/errors.h"
#include "support/printing_log.h"
#include "support/run_directory.h"
#include "support/url_validation.h"

namespace vantrel::command_prologue {

void Announce(const std::string& what) {
  std::cout << "Begin " << what << "." << std::endl;
  std::cout << "Preparing information." << std::endl;
}

std::filesystem::path SavedRunFolder(const RunOptions& run, const std::string& missing_run_id) {
  // An empty run id is treated the same as a missing one.
  if (!run.run_id || run.run_id->empty()) throw Error(missing_run_id);
  std::filesystem::path run_dir = PhaseRunDirectory(run.data_dir, *run.run_id);
  if (!std::filesystem::is_directory(run_dir)) {
    // The message names data_dir/run_id as the user wrote it, and then the folder
    // PhaseRunDirectory resolved it to.
    throw Error("Path \"" + (run.data_dir / *run.run_id).string() +
                "\" not found or not a directory: " + run_dir.string());
  }
  return run_dir;
}

std::string TargetUrl(const std::optional<std::string>& given, const std::string& missing_url) {
  // A missing URL is a ConfigError (a usage error); an unparsable one below is a plain Error.
  if (!given || given->empty()) throw ConfigError(missing_url);
  const std::string url = WithDefaultScheme(*given);
  if (!ValidateUrl(url)) throw Error("Invalid url provided: " + url);
  return url;
}

FileLogOptions CommandLog(const BaseOptions& base, bool ai_debug) {
  return {.lines = {.agent = DEFAULT_LOG_AGENT, .debug = base.debug, .ai_debug = ai_debug},
          .include_console = base.print};
}

}  // namespace vantrel::command_prologue
