/*
 * Generates test cases for a saved run's page and appends them to a JSON tests file keyed by id.
 * The options, the clamped test limit and the tests file path are checked first. The existing file
 * is loaded then, so a bad one is refused before any AI call. The coroutine picks the model, loads
 * the page, asks Generate for up to max_tests cases and adds them to the file, creating its folder
 * if needed.
 */
#include "cli/commands/gen_ai_tests_command.h"

#include <filesystem>
#include <iostream>

#include "ai/auto_pick.h"
#include "ai/usage_file.h"
#include "authoring/generate.h"
#include "authoring/keyed_records.h"
#include "cli/ai_group.h"
#include "cli/base_group.h"
#include "cli/commands/authoring_options.h"
#include "cli/commands/command_prologue.h"
#include "cli/configuration.h"
#include "cli/option_binder.h"
#include "cli/run_config_group.h"
#include "page/page_data.h"
#include "support/errors.h"
#include "support/paths.h"
#include "support/printing_log.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> COMMANDS = {"gen-ai-tests"};

std::vector<std::string> Parser(CLI::App& root, CommandLine& line) {
  CLI::App* command = root.add_subcommand("gen-ai-tests",
                                          "Generate test cases for the page of a saved run into a "
                                          "tests file (run them with custom-tests).");
  base_group::GetParser(*command, line);
  run_config_group::GetParser(*command, line, DefaultDataPath());
  ai_group::GetParser(*command, line);
  OptionBinder options(*command, line.known);
  authoring_options::AddMaxTestsOption(options, line.sc);
  options.Value(line.authoring.tests_file,
                "The JSON file to write the tests to: an object of test cases keyed by their ids.");
  return COMMANDS;
}

// The path is made absolute and normalised. A path that does not exist yet is accepted, but one
// naming a directory or any other non-regular entry is refused. The error_code overloads keep a
// failed status check from throwing; exists then reports false and the path is accepted.
fs::path TestsFile(const AuthoringArgs& authoring) {
  const auto& given = authoring.tests_file.given;
  if (!given || given->empty()) throw Error("No file provided to save the generated tests.");
  fs::path path = fs::absolute(*given).lexically_normal();
  std::error_code error;
  if (fs::exists(path, error) && !fs::is_regular_file(path, error)) {
    throw Error("Tests file provided is not a file: " + path.string());
  }
  return path;
}

void Process(const std::string& command, const CommandLine& line, AiServices& services) {
  CheckCommand(command, COMMANDS);
  command_prologue::Announce("AI test generation process");

  BaseOptions base = base_group::Extract(line);
  const Configuration config(base.cfg);
  AiOptions ai_opts = ai_group::Extract(line.ai, config);
  RunOptions run_cfg = run_config_group::Extract(line, DefaultDataPath(), config);
  const fs::path run_dir =
      command_prologue::SavedRunFolder(run_cfg, "No run_id provided; required.");
  const int max_tests = authoring_options::ClampMaxTests(line.sc, config);
  const fs::path tests_file = TestsFile(line.authoring);
  LoadKeyedRecords(tests_file, "Tests file");  // refused before the AI is asked

  UsageFile usage_file(run_dir, services.ledger);
  // One loop for the whole command: the model choice, then the work.
  RunToCompletion([&]() -> Task<void> {
    co_await AutoPick(ai_opts, base.debug, services);
    PageData page_data = page_data::Load(run_dir);
    std::cout << "Running ..." << std::endl;
    ConsoleLog log({.debug = base.debug, .ai_debug = ai_opts.ai_debug});
    // No progress is displayed, but Generate still needs an AiContext, which is built on this
    // quiet progress.
    QuietProgress no_display;
    std::vector<TestCase> generated = co_await Generate(
        services.ContextFor(no_display), log, page_data, max_tests, run_cfg.custom_prompt);
    // The tests file may name a folder that does not exist yet.
    fs::create_directories(tests_file.parent_path());
    // AddToRecordsFile yields one optional key per record. An empty one means no unique key was
    // found for that test; this is logged and the loop goes on to the next.
    for (const auto& key : AddToRecordsFile(tests_file, ToJson(generated), "Tests file")) {
      if (!key) {
        log.Write(
            "[ERROR]: AI test case generated but could not create a unique key after 50 "
            "attempts ... skipping.");
      }
    }
    std::cout << "Process complete." << std::endl;
  }());
}

}  // namespace

CommandModule GenAiTestsCommand() { return {Parser, Process}; }

}  // namespace vantrel
