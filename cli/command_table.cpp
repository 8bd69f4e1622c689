/*
 * Builds the list of command modules the entry point works through, one entry per command header
 * included above. Each call constructs every module afresh and returns them in the order written.
 */
#include "cli/command_table.h"

#include "cli/commands/browsers_command.h"
#include "cli/commands/custom_tests_command.h"
#include "cli/commands/discover_command.h"
#include "cli/commands/dynamic_checks_command.h"
#include "cli/commands/export_tests_command.h"
#include "cli/commands/feedback_command.h"
#include "cli/commands/gen_ai_tests_command.h"
#include "cli/commands/gen_record_commands.h"
#include "cli/commands/gen_setup_script_command.h"
#include "cli/commands/import_command.h"
#include "cli/commands/merge_command.h"
#include "cli/commands/report_command.h"
#include "cli/commands/sc_command.h"
#include "cli/commands/scrape_command.h"
#include "cli/commands/static_checks_command.h"
#include "cli/commands/version_command.h"

namespace vantrel {

std::vector<CommandModule> CommandTable() {
  // GenRecordCommands is a single module that may register several sub-commands through its
  // parser.
  return {
      BrowsersCommand(),       CustomTestsCommand(), DynamicChecksCommand(),
      FeedbackCommand(),       GenAiTestsCommand(),  GenRecordCommands(),
      GenSetupScriptCommand(), ImportCommand(),      ReportCommand(),
      ScrapeCommand(),         ScCommand(),          StaticChecksCommand(),
      VersionCommand(),        MergeCommand(),       ExportTestsCommand(),
      DiscoverCommand(),
  };
}

}  // namespace vantrel
