/*
 * Serves two subcommands, gen-persona and gen-tester, from one table. Each row carries one
 * command's name, help text, prompt template, profile-image list, default output file and
 * generator function. Parser registers a subcommand per row on the shared CommandLine and returns
 * their names. Process finds the row by command name, checks the prompt and template and loads the
 * output file. It then calls the row's generator once and appends the single record to the file,
 * printing its new key.
 */
#include "cli/commands/gen_record_commands.h"

#include <filesystem>
#include <iostream>

#include "ai/auto_pick.h"
#include "authoring/keyed_records.h"
#include "authoring/profile_images.h"
#include "authoring/prompt_template.h"
#include "authoring/record_generation.h"
#include "cli/ai_group.h"
#include "cli/base_group.h"
#include "cli/commands/authoring_options.h"
#include "cli/commands/command_prologue.h"
#include "cli/configuration.h"
#include "cli/option_binder.h"
#include "support/errors.h"
#include "support/printing_log.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// The words, files and generator that set the two commands apart.
struct RecordCommand {
  // The subcommand name that Find matches against.
  const char* name;
  const char* word;   // "persona", "tester"
  const char* title;  // "Persona", "Tester"
  const char* help;
  const char* template_file;
  const char* image_list;
  const char* default_out_file;
  // Takes the assembled request and a log and yields the generated record as JSON; GenPersona and
  // GenTester fill this slot.
  Task<ordered_json> (*generate)(RecordRequest, Log&);
};

// Parser and Find both walk this array, so adding a row adds a subcommand.
const RecordCommand RECORD_COMMANDS[] = {
    {"gen-persona", "persona", "Persona", "Generate persona used for static checks.",
     GEN_PERSONA_TEMPLATE, PERSONA_IMAGES_LIST, "custom_personas.json", GenPersona},
    {"gen-tester", "tester", "Tester", "Generate tester used for static checks.",
     GEN_TESTER_TEMPLATE, TESTER_IMAGES_LIST, "custom_tester_profiles.json", GenTester},
};

// Throws when no row carries the name, so Process never goes on with an unknown command.
const RecordCommand& Find(const std::string& name) {
  for (const auto& command : RECORD_COMMANDS) {
    if (command.name == name) return command;
  }
  throw Error("Invalid command used");
}

std::vector<std::string> Parser(CLI::App& root, CommandLine& line) {
  std::vector<std::string> names;
  for (const auto& record : RECORD_COMMANDS) {
    CLI::App* command = root.add_subcommand(record.name, record.help);
    base_group::GetParser(*command, line);
    ai_group::GetParser(*command, line);
    OptionBinder options(*command, line.known);
    // The default shown in help is the row's file under the data folder, e.g. <data
    // dir>/custom_personas.json for gen-persona.
    authoring_options::AddRecordOptions(options, line, record.word,
                                        std::string("<data dir>/") + record.default_out_file);
    options.Positional(line.authoring.prompt,
                       std::string("Prompt to describe the ") + record.word + " to generate.",
                       true);
    names.push_back(record.name);
  }
  return names;
}

void Process(const std::string& command_name, const CommandLine& line, AiServices& services) {
  const RecordCommand& command = Find(command_name);
  const std::string word = command.word;
  command_prologue::Announce("generating a custom " + word);

  BaseOptions base = base_group::Extract(line);
  const Configuration config(base.cfg);
  AiOptions ai_opts = ai_group::Extract(line.ai, config);
  const auto record_context = authoring_options::RecordContextOf(line.run, config);
  // One loop for the whole command: the model choice, then the work.
  RunToCompletion([&]() -> Task<void> {
    // The structured binding copies the context read before the loop, so the coroutine works on
    // its own values.
    auto [app_name, label, custom_prompt, global_prompt] = record_context;
    co_await AutoPick(ai_opts, base.debug, services);

    const auto& prompt = line.authoring.prompt.given;
    // This check runs after AutoPick but before any generation call.
    if (!prompt || prompt->empty()) throw Error("Prompt not provided.");
    const fs::path template_path = PromptTemplatePath(command.template_file);
    if (!fs::is_regular_file(template_path)) {
      throw Error("Unable to locate LLM prompt definition: " + template_path.string());
    }
    const fs::path data_dir = authoring_options::DataDir(line.run, config);
    const ordered_json metadata = authoring_options::Metadata(line.authoring, app_name, label);
    // Without --out, the record goes into the data folder under the row's default file name.
    const fs::path out_file =
        authoring_options::OutFile(line.authoring, data_dir / command.default_out_file);
    LoadKeyedRecords(out_file, "Output file");  // refused before the AI is asked
    std::vector<std::string> images = ReadImageList(ImageListPath(command.image_list));

    std::cout << "Creating new " << word << "." << std::endl;
    ConsoleLog log({.debug = base.debug, .ai_debug = ai_opts.ai_debug});
    QuietProgress no_display;
    ordered_json record = co_await command.generate({.prompt_path = template_path,
                                                     .user_prompt_text = *prompt,
                                                     .profile_names = std::move(images),
                                                     .metadata = metadata,
                                                     .custom_prompt = custom_prompt,
                                                     .global_prompt = global_prompt,
                                                     .ai = services.ContextFor(no_display)},
                                                    log);
    // Exactly one record goes in, so the key at front is the only result.
    const std::optional<std::string> key =
        AddToRecordsFile(out_file, ordered_json::array({std::move(record)}), "Output file").front();
    if (!key) {
      throw Error(std::string(command.title) +
                  " generated but could not create a unique key after 50 attempts.");
    }
    std::cout << "Generation complete." << std::endl;
    std::cout << "KEY: " << *key << std::endl;
  }());
}

}  // namespace

CommandModule GenRecordCommands() { return {Parser, Process}; }

}  // namespace vantrel
