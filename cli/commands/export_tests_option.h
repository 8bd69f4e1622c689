// --export-tests <folder> of the commands that run tests (sc,
// dynamic-checks, custom-tests): once the tests ran, the passing ones as
// Playwright Test files, as `export-tests` writes them from a saved run.
#pragma once

#include <filesystem>

#include "browser/browser_options.h"
#include "cli/command_line.h"
#include "cli/option_binder.h"

namespace vantrel {

void AddExportTestsOption(OptionBinder& options, CommandArgs& own);

// Exports the tests of run_dir, run with browser, into the folder
// --export-tests named, if it named one. A run with no executed tests gets
// a warning on standard error: the command's own result stands.
void ExportTestsIfAsked(const CommandArgs& own, const std::filesystem::path& run_dir,
                        const BrowserOptions& browser);

}  // namespace vantrel
