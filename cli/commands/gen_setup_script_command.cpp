#include "cli/commands/gen_setup_script_command.h"

#include <filesystem>
#include <iostream>

#include "agent/setup_script.h"
#include "ai/auto_pick.h"
#include "cli/ai_group.h"
#include "cli/base_group.h"
#include "cli/commands/authoring_options.h"
#include "cli/commands/command_prologue.h"
#include "cli/option_builder.h"
#include "cli/precedence.h"
#include "support/errors.h"
#include "support/json_write.h"
#include "support/paths.h"
#include "support/printing_log.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> COMMANDS = {"gen-setup-script"};

std::vector<std::string> AddParser(CLI::App& root, Args& args) {
  CLI::App* command = root.add_subcommand("gen-setup-script", "Convert prompt to AI setup script.");
  base_group::GetParser(*command, args);
  ai_group::GetParser(*command, args);
  OptionBuilder options(*command, args);
  options.Value("--custom-prompt",
                "Additional meta prompting for AI prompt.  Last text in prompt.");
  options.Value("--data-dir", "A root directory for storing data (default: \"" +
                                  DefaultDataPath().string() + "\")");
  options.Value("--global-prompt", "Additional meta prompting for AI prompt.");
  options.Value("--out-file",
                "JSON file to write the setup script to (default: <data dir>/setup_script.json)");
  options.Positional("prompt", "Prompt or text to convert to AI test case.", true);
  return COMMANDS;
}

void Process(const std::string& command, const Args& args) {
  CheckCommand(command, COMMANDS);
  command_prologue::Announce("generating setup script");
  BaseOptions base = base_group::Extract(args);
  AiOptions ai_opts = ai_group::Extract(args, base.cfg);
  AutoPick(ai_opts, base.debug);

  auto prompt = OptionalText(args.Value("prompt"));
  if (!prompt || prompt->empty()) throw Error("Prompt not provided.");
  auto custom_prompt = OptionalText(ExtractArgThenKey(args, base.cfg, "custom_prompt"));
  auto global_prompt = OptionalText(ExtractArgThenKey(args, base.cfg, "global_prompt"));
  fs::path out_file = authoring_options::OutFile(
      args, authoring_options::DataDir(args, base.cfg) / "setup_script.json");

  std::cout << "Creating setup script." << std::endl;
  ConsoleLog log({.debug = base.debug, .ai_debug = ai_opts.ai_debug});
  std::optional<ordered_json> script =
      RunToCompletion(Convert(prompt, custom_prompt, global_prompt, log));
  WriteJsonFile(out_file, *script);
  std::cout << "Generation complete.\nPATH: " << out_file.string() << std::endl;
}

}  // namespace

CommandModule GenSetupScriptCommand() { return {AddParser, Process}; }

}  // namespace vantrel
