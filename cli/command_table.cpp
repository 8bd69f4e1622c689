#include "cli/command_table.h"

#include "cli/commands/browsers_command.h"
#include "cli/commands/gen_setup_script_command.h"
#include "cli/commands/report_command.h"
#include "cli/commands/scrape_command.h"
#include "cli/commands/static_checks_command.h"
#include "cli/commands/version_command.h"

namespace vantrel {

std::vector<CommandModule> CommandTable() {
  return {
      BrowsersCommand(),
      GenSetupScriptCommand(),
      ReportCommand(),
      ScrapeCommand(),
      StaticChecksCommand(),
      VersionCommand(),
  };
}

}  // namespace vantrel
