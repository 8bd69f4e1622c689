/*
 * Adds --export-tests to a command's options and, after its tests ran, exports the run's passing
 * tests into that folder. A file-write failure still ends the command; any other export error
 * becomes a warning.
 */
#include "cli/commands/export_tests_option.h"

#include <iostream>

#include "export/playwright_export.h"
#include "support/errors.h"
#include "support/file_write.h"

namespace vantrel {

void AddExportTestsOption(OptionBinder& options, CommandArgs& own) {
  options.Value(own.export_tests,
                "After the tests ran, write each passing test with a trusted recording as a "
                "Playwright Test file into this folder, with its playwright.config.ts and "
                "README.md.");
}

void ExportTestsIfAsked(const CommandArgs& own, const std::filesystem::path& run_dir,
                        const BrowserOptions& browser) {
  const auto& folder = own.export_tests.given;
  // No folder, or an empty one, means no export at all.
  if (!folder || folder->empty()) return;
  try {
    ExportPlaywrightTests(
        {.run_dir = run_dir, .out_dir = std::filesystem::absolute(*folder), .browser = browser},
        std::cout);
  } catch (const FileWriteError&) {
    // This clause comes before the general Error clause, so a failure to write files is passed on
    // rather than turned into a warning.
    throw;
  } catch (const Error& failure) {
    std::cerr << "WARNING: Playwright tests not exported: " << failure.what() << std::endl;
  }
}

}  // namespace vantrel
