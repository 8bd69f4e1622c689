#include "cli/entry.h"

#include <algorithm>
#include <iostream>
#include <map>

#include "ai/ai_services.h"
#include "ai/client.h"
#include "ai/usage_ledger.h"
#include "ai/usage_report.h"
#include "cli/base_group.h"
#include "cli/command_suggestion.h"
#include "cli/command_table.h"
#include "cli/configuration.h"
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

std::vector<std::string> Names(const Registry& registry) {
  std::vector<std::string> names;
  for (const auto& entry : registry) names.push_back(entry.first);
  return names;
}

// A first word that is neither a command nor an address but close to a
// command's name is a typo, not the default command's URL; so is any word
// after "help" that names no command.
std::optional<std::string> UnknownCommand(const std::vector<std::string>& words,
                                          const Registry& registry) {
  const bool asks_help = words.size() >= 2 && words.front() == "help";
  const std::string& word = asks_help ? words[1] : (words.empty() ? "" : words.front());
  if (word.empty() || registry.contains(word) || IsHelpSwitch(word)) return std::nullopt;
  const auto meant = SuggestCommand(word, Names(registry));
  if (!asks_help && (LooksLikeUrlOrOption(word) || !meant)) return std::nullopt;
  return "unknown command '" + word + "'" + (meant ? "; did you mean '" + *meant + "'?" : ".");
}

// The deepest command that the words select ("browsers", "install").
const CLI::App* SelectedLevel(const CLI::App& root, const std::vector<std::string>& words) {
  const CLI::App* level = &root;
  for (const std::string& word : words) {
    const auto subcommands =
        level->get_subcommands([&](const CLI::App* sub) { return sub->get_name() == word; });
    if (subcommands.empty()) break;
    level = subcommands.front();
  }
  return level;
}

// "--max-test" for "--max-tests": the closest long option of the command to
// a word that names none of its options.
std::optional<std::string> MistypedOption(const CLI::App& level,
                                          const std::vector<std::string>& words) {
  std::vector<std::string> names;
  for (const CLI::Option* option : level.get_options()) {
    for (const std::string& name : option->get_lnames()) names.push_back(name);
  }
  for (const std::string& word : words) {
    if (!word.starts_with("--")) continue;
    const std::string name = word.substr(2, word.find('=') - 2);
    if (std::find(names.begin(), names.end(), name) != names.end()) continue;
    if (auto meant = SuggestCommand(name, names)) return "--" + *meant;
  }
  return std::nullopt;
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

void PrintSetupFailure(const Branding& branding, const std::exception& failure, bool debug) {
  PrintIntro(branding);
  PrintFailure("Failed while setting up argument processing.", failure, debug, branding);
}

// After the command, whatever its outcome: the statistics of the command's AI
// client and the usage ledger's spend table, when the command created one.
void PrintAiStats(const CommandLine& line, const AiServices& services) {
  const Client* client = services.client.get();
  if (client == nullptr) return;
  try {
    // The spend table first: the client's statistics block stays the last output.
    if (client->usage()) std::cout << UsageTable(services.ledger) << std::flush;
    client->PrintStats();
  } catch (const std::exception& failure) {
    OnError("Unable to print AI stats.", line.base.debug.On(), nullptr, &failure, TraceOf(failure));
  }
}

std::optional<std::string> CredentialRefusal(const AiServices& services) {
  const Client* client = services.client.get();
  return client ? client->credential_refusal() : std::nullopt;
}

// Fills the registry with every module's commands and returns the words to
// parse; nothing when the words name an unknown command or setting up failed
// (both told already).
std::optional<std::vector<std::string>> RegisterCommands(const std::vector<std::string>& words,
                                                         const std::vector<CommandModule>& modules,
                                                         const Branding& branding, CLI::App& root,
                                                         CommandLine& line, Registry& registry) {
  try {
    for (const auto& module : modules) {
      for (const auto& name : module.parser(root, line)) registry[name] = module.process;
    }
    if (auto unknown = UnknownCommand(words, registry)) {
      std::cerr << *unknown << "\nRun 'vantrel -h' for the list of commands." << std::endl;
      return std::nullopt;
    }
    return WithDefaultCommand(WithAliases(words), registry);
  } catch (const std::exception& failure) {
    PrintSetupFailure(branding, failure, true);
    return std::nullopt;
  }
}

// The exit code when parsing ends the run (help, a usage error).
std::optional<int> Parse(CLI::App& root, const std::vector<std::string>& command_line) {
  try {
    std::vector<std::string> reversed(command_line.rbegin(), command_line.rend());
    root.parse(reversed);
  } catch (const CLI::CallForHelp& help) {
    return root.exit(help);
  } catch (const CLI::CallForAllHelp& help) {
    return root.exit(help);
  } catch (const CLI::ExtrasError& usage_error) {
    root.exit(usage_error);
    if (auto meant = MistypedOption(*SelectedLevel(root, command_line), command_line)) {
      std::cerr << "Did you mean '" << *meant << "'?" << std::endl;
    }
    return EXIT_SETUP_FAILED;
  } catch (const CLI::ParseError& usage_error) {
    root.exit(usage_error);
    return EXIT_SETUP_FAILED;
  }
  return std::nullopt;
}

// The configuration file's warnings; nothing when the file cannot be read (told already).
std::optional<std::vector<std::string>> UnknownConfigurationKeys(const CommandLine& line,
                                                                 const Branding& branding,
                                                                 bool debug) {
  try {
    return Configuration(base_group::Extract(line).cfg).UnknownKeys(line.known);
  } catch (const std::exception& failure) {
    PrintSetupFailure(branding, failure, debug);
    return std::nullopt;
  }
}

// Runs the selected command; its exit code.
int Execute(const Registry& registry, const std::string& command, const CommandLine& line,
            const Branding& branding, AiServices& services) {
  const bool debug = line.base.debug.On();
  int result = EXIT_SUCCESS_CODE;
  try {
    registry.at(command)(command, line, services);
  } catch (const GateFailure& gate) {
    std::cerr << gate.what() << std::endl;
    result = EXIT_GATE_FAILED;
  } catch (const ConfigError& usage_error) {
    // A refused setting is a usage error, told like the parser's own.
    std::cerr << "ERROR: " << usage_error.what() << "\nRun 'vantrel " << command
              << " -h' for its options." << std::endl;
    if (debug) OnError(std::nullopt, true, nullptr, nullptr, TraceOf(usage_error));
    result = EXIT_SETUP_FAILED;
  } catch (const std::exception& failure) {
    if (!CredentialRefusal(services))
      PrintFailure("Executing command " + command, failure, debug, branding);
    result = EXIT_COMMAND_FAILED;
  }
  return result;
}

// The exit code once a refused key or a spent budget is accounted for.
int WithStopNoticed(int result, const AiServices& services) {
  // A refused key ends the command as failed, whatever its callers made of
  // the failed requests: one line, no trace, nothing to retry.
  if (auto refusal = CredentialRefusal(services)) {
    std::cerr << "ERROR: " << *refusal << std::endl;
    result = EXIT_COMMAND_FAILED;
  } else if (const auto& stop = services.ledger.budget_stop();
             stop && result == EXIT_SUCCESS_CODE) {
    // A caller turned the stopped request into a skipped item; the command
    // still stopped short of its work.
    std::cerr << "ERROR: " << TokenBudgetExhausted(*stop).what() << std::endl;
    result = EXIT_COMMAND_FAILED;
  }
  return result;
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
  CommandLine line;
  Registry registry;
  const auto command_line = RegisterCommands(words, modules, *branding, root, line, registry);
  if (!command_line) return EXIT_SETUP_FAILED;
  if (auto parse_exit = Parse(root, *command_line)) return *parse_exit;
  line.commands = SelectedCommands(root);
  const std::string& command = line.commands.front();

  const bool debug = line.base.debug.On();
  const auto unknown_keys = UnknownConfigurationKeys(line, *branding, debug);
  if (!unknown_keys) return EXIT_SETUP_FAILED;

  if (command != "version") PrintIntro(*branding);
  for (const std::string& warning : *unknown_keys) std::cerr << warning << std::endl;
  // The command's services outlive its work: what they hold is told after it.
  AiServices services;
  services.ledger.SetFallbackPhase(command);
  int result = Execute(registry, command, line, *branding, services);
  result = WithStopNoticed(result, services);
  PrintAiStats(line, services);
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
