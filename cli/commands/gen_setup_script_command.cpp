/*
 * Converts a prompt into a setup script with the AI and writes it as JSON. Parser binds its own
 * prompt, data-folder, extra-prompt and output options instead of using the run-config group.
 * Process reads the options, then in one coroutine picks the model and converts the prompt
 * together with the custom and global prompts. It writes the script to --out, or to
 * setup_script.json in the data folder, and prints the path.
 */
#include "cli/commands/gen_setup_script_command.h"

#include <filesystem>
#include <iostream>

#include "agent/setup_script.h"
#include "ai/auto_pick.h"
#include "cli/ai_group.h"
#include "cli/base_group.h"
#include "cli/commands/authoring_options.h"
#include "cli/commands/command_prologue.h"
#include "cli/configuration.h"
#include "cli/option_binder.h"
#include "support/errors.h"
#include "support/json_write.h"
#include "support/paths.h"
#include "support/printing_log.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> COMMANDS = {"gen-setup-script"};

std::vector<std::string> AddParser(CLI::App& root, CommandLine& line) {
  CLI::App* command = root.add_subcommand("gen-setup-script", "Convert prompt to AI setup script.");
  base_group::GetParser(*command, line);
  ai_group::GetParser(*command, line);
  OptionBinder options(*command, line.known);
  options.Value(line.run.custom_prompt,
                "Additional meta prompting for AI prompt.  Last text in prompt.");
  // The help text shows the default data folder as computed when the parser is built.
  options.Value(line.run.data_dir, "A root directory for storing data (default: \"" +
                                       DefaultDataPath().string() + "\")");
  options.Value(line.run.global_prompt, "Additional meta prompting for AI prompt.");
  options.Value(line.authoring.out_file,
                "JSON file to write the setup script to (default: <data dir>/setup_script.json)");
  options.Positional(line.authoring.prompt, "Prompt or text to convert to AI test case.", true);
  return COMMANDS;
}

void Process(const std::string& command, const CommandLine& line, AiServices& services) {
  CheckCommand(command, COMMANDS);
  command_prologue::Announce("generating setup script");
  BaseOptions base = base_group::Extract(line);
  const Configuration config(base.cfg);
  AiOptions ai_opts = ai_group::Extract(line.ai, config);
  // One loop for the whole command: the model choice, then the work.
  RunToCompletion([&]() -> Task<void> {
    co_await AutoPick(ai_opts, base.debug, services);

    const auto& prompt = line.authoring.prompt.given;
    // The prompt is checked only inside the loop, after the model has been picked.
    if (!prompt || prompt->empty()) throw Error("Prompt not provided.");
    // Both extra prompts are optional and come from the command line or the configuration through
    // Choose.
    auto custom_prompt = OptionalText(Choose(line.run.custom_prompt, config));
    auto global_prompt = OptionalText(Choose(line.run.global_prompt, config));
    // With no --out, the file is setup_script.json inside the data folder.
    fs::path out_file = authoring_options::OutFile(
        line.authoring, authoring_options::DataDir(line.run, config) / "setup_script.json");

    std::cout << "Creating setup script." << std::endl;
    ConsoleLog log({.debug = base.debug, .ai_debug = ai_opts.ai_debug});
    QuietProgress no_display;
    std::optional<ordered_json> script = co_await Convert(services.ContextFor(no_display), prompt,
                                                          custom_prompt, global_prompt, log);
    WriteJsonFile(out_file, *script);
    std::cout << "Generation complete.\nPATH: " << out_file.string() << std::endl;
  }());
}

}  // namespace

CommandModule GenSetupScriptCommand() { return {AddParser, Process}; }

}  // namespace vantrel
