/*
 * Picks the setup source of a browser command. A non-empty prompt from any precedence level wins;
 * otherwise a file setting is made into an absolute path that must name an existing regular file.
 */
#include "cli/commands/setup_source.h"

#include "support/errors.h"

namespace vantrel {

namespace fs = std::filesystem;

void AddSetupOptions(OptionBinder& options, ScArgs& sc) {
  options.Value(sc.setup_script_file, "A file containing the setup script to use to setup scrape.");
  options.Value(sc.setup_prompt, "A prompt used to setup the browser prior to scrape.");
}

SetupSource SetupSourceOf(const ScArgs& given, const Configuration& config) {
  auto prompt = OptionalText(Choose(given.setup_prompt, config));
  // An empty prompt counts as absent, so a file setting still applies.
  if (prompt && !prompt->empty()) return {prompt, std::nullopt};
  auto file = OptionalText(Choose(given.setup_script_file, config));
  if (!file || file->empty()) return {};
  fs::path path = fs::absolute(*file).lexically_normal();
  std::error_code error;
  // The error_code overloads do not throw: a failed check reads as false and gives these messages.
  if (!fs::exists(path, error)) {
    throw Error("Setup script file path was provided but does not exists: " + path.string());
  }
  if (!fs::is_regular_file(path, error)) {
    throw Error("Setup script file path was provided and exists, but is not a file: " +
                path.string());
  }
  return {std::nullopt, path};
}

}  // namespace vantrel
