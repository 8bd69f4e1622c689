/*
 * Imports test cases written in free text. An optional prompt and an optional JSON list file are
 * gathered into one list of texts. Import turns these into test cases with the AI through the
 * import prompt template, and the results are added to a keyed tests file. Options are read and
 * the prompt tidied before the coroutine. Inside it the model is picked, then the template, data
 * folder, metadata, input texts and output file are settled, and the output file is loaded before
 * any AI call. Progress is shown during the import, and the total and file path are printed at the
 * end.
 */
#include "cli/commands/import_command.h"

#include <filesystem>
#include <iostream>

#include "ai/auto_pick.h"
#include "authoring/import.h"
#include "authoring/keyed_records.h"
#include "authoring/prompt_template.h"
#include "cli/ai_group.h"
#include "cli/base_group.h"
#include "cli/commands/authoring_options.h"
#include "cli/commands/command_prologue.h"
#include "cli/configuration.h"
#include "cli/option_binder.h"
#include "support/command_progress.h"
#include "support/errors.h"
#include "support/json_write.h"
#include "support/printing_log.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> COMMANDS = {"import"};
constexpr const char* DEFAULT_OUT_FILE = "ai_tests_imported.json";

std::vector<std::string> Parser(CLI::App& root, CommandLine& line) {
  CLI::App* command =
      root.add_subcommand("import", "Convert provided test case into an AI test case.");
  base_group::GetParser(*command, line);
  ai_group::GetParser(*command, line);
  OptionBinder options(*command, line.known);
  authoring_options::AddRecordOptions(options, line, "imported test cases",
                                      std::string("<data dir>/") + DEFAULT_OUT_FILE);
  options.Value(line.authoring.in_file, "Path to the JSON file to load with test cases to import.");
  options.Value(line.authoring.prompt, "Prompt or text to convert to AI test case.");
  return COMMANDS;
}

// The texts of --in-file: a JSON list, each element one test case.
std::vector<std::string> InFileTexts(const AuthoringArgs& authoring) {
  const auto& given = authoring.in_file.given;
  // No --in-file, or an empty one, gives no texts, leaving the prompt as the only source.
  if (!given || given->empty()) return {};
  fs::path path = fs::absolute(*given).lexically_normal();
  if (!fs::is_regular_file(path)) {
    throw Error("Path to JSON file containing tests to import is missing or not a file: " +
                path.string());
  }
  ordered_json list;
  try {
    list = ReadJsonFile(path);
  } catch (const JsonFileError& failure) {
    // A read failure whose detail mentions UTF-8 is reported as non-UTF-8 text. Every other read
    // failure gets the not-in-list-format message, the same one a readable non-list gets below.
    if (failure.detail().find("UTF-8") != std::string::npos) {
      throw Error("Input tests file had invalid data; it is not UTF-8 text: " + path.string());
    }
    throw Error("Input tests file had invalid data; data not in list format: " + path.string());
  }
  if (!list.is_array())
    throw Error("Input tests file had invalid data; data not in list format: " + path.string());
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < list.size(); ++i) {
    // A number or a switch is no test case to convert, whatever the AI would make of it.
    if (!list[i].is_string() && !list[i].is_object()) {
      // The index in the message counts from 1, so for ["a", 3] the second element is named.
      throw Error("Input tests file had invalid data; element " + std::to_string(i + 1) +
                  " is neither text nor an object (" + ToPromptJson(list[i]) +
                  "): " + path.string());
    }
    // Strings and objects alike become prompt text through ImportText, in the file's order.
    texts.push_back(ImportText(list[i]));
  }
  return texts;
}

void Process(const std::string& command, const CommandLine& line, AiServices& services) {
  CheckCommand(command, COMMANDS);
  command_prologue::Announce("importing test case");

  BaseOptions base = base_group::Extract(line);
  const Configuration config(base.cfg);
  AiOptions ai_opts = ai_group::Extract(line.ai, config);
  const auto record_context = authoring_options::RecordContextOf(line.run, config);
  std::optional<std::string> prompt = line.authoring.prompt.given;
  // An empty prompt counts as none, so it adds no text.
  if (prompt && prompt->empty()) prompt.reset();
  // One loop for the whole command: the model choice, then the work.
  RunToCompletion([&]() -> Task<void> {
    // The copy lets custom_prompt and global_prompt be moved into the import options without
    // touching record_context.
    auto [app_name, label, custom_prompt, global_prompt] = record_context;
    co_await AutoPick(ai_opts, base.debug, services);

    const fs::path template_path = PromptTemplatePath(IMPORT_TEMPLATE);
    if (!fs::is_regular_file(template_path)) {
      throw Error("Unable to locate LLM prompt definition: " + template_path.string());
    }
    const fs::path data_dir = authoring_options::DataDir(line.run, config);
    const ordered_json metadata = authoring_options::Metadata(line.authoring, app_name, label);
    std::vector<std::string> texts = InFileTexts(line.authoring);
    const fs::path out_file =
        authoring_options::OutFile(line.authoring, data_dir / DEFAULT_OUT_FILE);
    // The prompt goes first: prompt "P" with a file ["a", "b"] gives the texts P, a, b.
    if (prompt) texts.insert(texts.begin(), *prompt);
    LoadKeyedRecords(out_file, "Output file");  // refused before the AI is asked

    std::cout << "Creating test case." << std::endl;
    ConsoleLog log({.debug = base.debug, .ai_debug = ai_opts.ai_debug});
    CommandProgress display(base.quiet);
    display.progress().BeginPhase("Import");
    std::vector<TestCase> imported =
        co_await Import(template_path, texts,
                        {.metadata = metadata,
                         .custom_prompt = std::move(custom_prompt),
                         .global_prompt = std::move(global_prompt),
                         .ai = services.ContextFor(display.progress())},
                        log);
    display.progress().Finish();
    // Counted before the records are added, so the printed total is the number of test cases
    // Import returned.
    const std::size_t total = imported.size();
    for (const auto& key : AddToRecordsFile(out_file, ToJson(imported), "Output file")) {
      if (!key) {
        // Unlike gen-ai-tests, a missing key here stops the command with an error.
        throw Error("Test case imported but could not create a unique key after 50 attempts.");
      }
    }
    std::cout << "Import complete." << std::endl;
    std::cout << "Total imported: " << total << std::endl;
    std::cout << "Tests file: " << out_file.string() << std::endl;
  }());
}

}  // namespace

CommandModule ImportCommand() { return {Parser, Process}; }

}  // namespace vantrel
