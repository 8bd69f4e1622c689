#include "cli/commands/gen_setup_script_command.h"

#include <filesystem>
#include <iostream>

#include "agent/setup_script.h"
#include "ai/auto_pick.h"
#include "cli/ai_group.h"
#include "cli/base_group.h"
#include "cli/option_builder.h"
#include "cli/precedence.h"
#include "support/errors.h"
#include "support/json_write.h"
#include "support/paths.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kCommands = {"gen-setup-script"};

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
  return kCommands;
}

fs::path DataDir(const Args& args, const ordered_json& cfg) {
  auto given = OptionalText(ExtractArgThenKey(args, cfg, "data_dir"));
  fs::path data_dir =
      given && !given->empty() ? fs::absolute(*given).lexically_normal() : DefaultDataPath();
  std::error_code error;
  if (fs::exists(data_dir, error) && !fs::is_directory(data_dir, error)) {
    throw Error("Data dir already exists and is not a directory: " + data_dir.string());
  }
  return data_dir;
}

fs::path OutFile(const Args& args, const fs::path& data_dir) {
  auto given = OptionalText(args.Value("out_file"));
  fs::path out_file = given && !given->empty() ? fs::absolute(*given).lexically_normal()
                                               : data_dir / "setup_script.json";
  std::error_code error;
  if (fs::exists(out_file, error) && !fs::is_regular_file(out_file, error)) {
    throw Error("Output file exists, but it is not a file: " + out_file.string());
  }
  if (out_file.extension() != ".json") {
    throw Error("Invalid output file provided; requires .json file output: " + out_file.string());
  }
  fs::create_directories(out_file.parent_path());
  return out_file;
}

void Process(const std::string& command, const Args& args) {
  CheckCommand(command, kCommands);
  std::cout << "Begin generating setup script.\nPreparing information." << std::endl;
  BaseCfg base = base_group::Extract(args);
  AIOptions ai_opts = ai_group::Extract(args, base.cfg);
  AutoPick(ai_opts, base.debug);

  auto prompt = OptionalText(args.Value("prompt"));
  if (!prompt || prompt->empty()) throw Error("Prompt not provided.");
  auto custom_prompt = OptionalText(ExtractArgThenKey(args, base.cfg, "custom_prompt"));
  auto global_prompt = OptionalText(ExtractArgThenKey(args, base.cfg, "global_prompt"));
  fs::path out_file = OutFile(args, DataDir(args, base.cfg));

  std::cout << "Creating setup script." << std::endl;
  ConsoleLog log("", base.debug, ai_opts.ai_debug);
  std::optional<ordered_json> script =
      RunToCompletion(Convert(prompt, global_prompt, custom_prompt, log));
  WriteJsonFile(out_file, *script);
  std::cout << "Generation complete.\nPATH: " << out_file.string() << std::endl;
}

}  // namespace

CommandModule GenSetupScriptCommand() { return {AddParser, Process}; }

}  // namespace vantrel
