#include "cli/entry.h"

#include <algorithm>
#include <iostream>
#include <map>

#include "ai/client.h"
#include "ai/usage_ledger.h"
#include "ai/usage_report.h"
#include "cli/base_group.h"
#include "cli/command_suggestion.h"
#include "cli/command_table.h"
#include "export/gates.h"
#include "support/error_printer.h"
#include "support/errors.h"
#include "support/version.h"

namespace vantrel {
namespace {

using Registry = std::map<std::string, decltype(CommandModule::process)>;

bool IsHelpSwitch(const std::string& word) { return word == "-h" || word == "--help"; }

// "--version" and "help [command]", as users of other tools type them.
std::vector<std::string> WithAliases(std::vector<std::string> words) {
  if (words.empty()) return words;
  if (words.front() == "--version") {
    words.front() = "version";
  } else if (words.front() == "help") {
    words.erase(words.begin());
    words.insert(words.empty() ? words.begin() : words.begin() + 1, "--help");
  }
  return words;
}

// A first word that is neither a command nor an address but close to a
// command's name is a typo, not the default command's URL.
std::optional<std::string> MistypedCommand(const std::vector<std::string>& words,
                                           const Registry& registry) {
  if (words.empty() || registry.contains(words.front()) || IsHelpSwitch(words.front()) ||
      LooksLikeUrlOrOption(words.front())) {
    return std::nullopt;
  }
  std::vector<std::string> names;
  for (const auto& entry : registry) names.push_back(entry.first);
  return SuggestCommand(words.front(), names);
}

std::vector<std::string> WithDefaultCommand(std::vector<std::string> words,
                                            const Registry& registry) {
  if (words.empty() || (!registry.contains(words.front()) && !IsHelpSwitch(words.front()))) {
    words.insert(words.begin(), "sc");
  }
  return words;
}

std::vector<std::string> SelectedCommands(const CLI::App& root) {
  std::vector<std::string> chain;
  for (const CLI::App* level = &root;;) {
    auto selected = level->get_subcommands();
    if (selected.empty()) return chain;
    level = selected.front();
    chain.push_back(level->get_name());
  }
}

void PrintSetupFailure(const Branding& branding, const std::exception& failure) {
  PrintIntro(branding);
  OnError("ERROR: Failed while setting up argument processing.", true, &branding, &failure,
          TraceOf(failure));
}

// After the command, whatever its outcome: the statistics of the primary AI
// client and the usage ledger's spend table, when the command installed one.
void PrintAiStats(const Args& args) {
  const Client* client = GetClient();
  if (client == nullptr) return;
  try {
    // The spend table first: the client's statistics block stays the last output.
    if (client->usage()) std::cout << UsageTable(TheUsageLedger()) << std::flush;
    client->PrintStats();
  } catch (const std::exception& failure) {
    OnError("Unable to print AI stats.", args.Flag("debug"), nullptr, &failure, TraceOf(failure));
  }
}

std::optional<std::string> CredentialRefusal() {
  const Client* client = GetClient();
  return client ? client->credential_refusal() : std::nullopt;
}

}  // namespace

void PrintIntro(const Branding& branding) {
  std::cout << "Version " << VERSION << '\n' << branding.vendor_message << "\n\n";
  std::cout.flush();
}

int Run(const std::vector<std::string>& words, const std::vector<CommandModule>& modules) {
  const Branding* branding = nullptr;
  try {
    branding = &GetBrandingData();
  } catch (const std::exception&) {
    std::cout << "Version " << VERSION << '\n'
              << "There was an issue loading configuration data ... exiting." << std::endl;
    return EXIT_SETUP_FAILED;
  }

  CLI::App root("vantrel by " + branding->vendor + " - AI-powered automated testing.", "vantrel");
  root.require_subcommand(1);
  Args args;
  Registry registry;
  std::vector<std::string> command_line;
  try {
    for (const auto& module : modules) {
      for (const auto& name : module.parser(root, args)) registry[name] = module.process;
    }
    command_line = WithAliases(words);
    if (auto meant = MistypedCommand(command_line, registry)) {
      std::cerr << "unknown command '" << command_line.front() << "'; did you mean '" << *meant
                << "'?\nRun 'vantrel -h' for the list of commands." << std::endl;
      return EXIT_SETUP_FAILED;
    }
    command_line = WithDefaultCommand(std::move(command_line), registry);
  } catch (const std::exception& failure) {
    PrintSetupFailure(*branding, failure);
    return EXIT_SETUP_FAILED;
  }

  try {
    std::vector<std::string> reversed(command_line.rbegin(), command_line.rend());
    root.parse(reversed);
  } catch (const CLI::CallForHelp& help) {
    return root.exit(help);
  } catch (const CLI::CallForAllHelp& help) {
    return root.exit(help);
  } catch (const CLI::ParseError& usage_error) {
    root.exit(usage_error);
    return EXIT_SETUP_FAILED;
  }
  args.commands = SelectedCommands(root);
  const std::string& command = args.commands.front();

  try {
    base_group::Extract(args);
  } catch (const std::exception& failure) {
    PrintSetupFailure(*branding, failure);
    return EXIT_SETUP_FAILED;
  }

  if (command != "version") PrintIntro(*branding);
  TheUsageLedger().SetFallbackPhase(command);
  int result = EXIT_SUCCESS_CODE;
  try {
    registry.at(command)(command, args);
  } catch (const GateFailure& gate) {
    std::cerr << gate.what() << std::endl;
    result = EXIT_GATE_FAILED;
  } catch (const ConfigError& failure) {
    // A setting of the wrong type or a settings file that cannot be used:
    // nothing ran, as with a usage error.
    OnError("ERROR: Executing command " + command, true, branding, &failure, TraceOf(failure));
    result = EXIT_SETUP_FAILED;
  } catch (const std::exception& failure) {
    if (!CredentialRefusal()) {
      OnError("ERROR: Executing command " + command, true, branding, &failure, TraceOf(failure));
    }
    result = EXIT_COMMAND_FAILED;
  }
  // A refused key ends the command as failed, whatever its callers made of
  // the failed requests: one line, no trace, nothing to retry.
  if (auto refusal = CredentialRefusal()) {
    std::cerr << "ERROR: " << *refusal << std::endl;
    result = EXIT_COMMAND_FAILED;
  } else if (const auto& stop = TheUsageLedger().budget_stop();
             stop && result == EXIT_SUCCESS_CODE) {
    // A caller turned the stopped request into a skipped item; the command
    // still stopped short of its work.
    std::cerr << "ERROR: " << TokenBudgetExhausted(*stop).what() << std::endl;
    result = EXIT_COMMAND_FAILED;
  }
  PrintAiStats(args);
  return result;
}

int Main(const std::vector<std::string>& words) {
  try {
    return Run(words, CommandTable());
  } catch (const std::exception& failure) {
    std::cout << "Version " << VERSION << '\n';
    OnError("An unexpected error occurred ... exiting.", true, nullptr, &failure, TraceOf(failure));
    return EXIT_UNEXPECTED;
  } catch (...) {
    std::cout << "Version " << VERSION << '\n';
    OnError("An unexpected error occurred ... exiting.", true, nullptr, nullptr,
            CurrentTraceText());
    return EXIT_UNEXPECTED;
  }
}

}  // namespace vantrel
