/*
 * Runs the feedback command. It first reads the saved run's options, the panel size and the chosen
 * custom personas, outside any coroutine. Then, inside one coroutine loop, it picks the model,
 * loads the saved page and has feedback::RunFeedback work in the run folder with a log file beside
 * it. Option values come from the command line or the configuration through Choose. A summary of
 * the folder, its files and the feedback ends the run.
 */
#include "cli/commands/feedback_command.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <limits>

#include "ai/auto_pick.h"
#include "ai/usage_file.h"
#include "authoring/persona_filter.h"
#include "cli/ai_group.h"
#include "cli/base_group.h"
#include "cli/commands/command_prologue.h"
#include "cli/commands/run_summary.h"
#include "cli/configuration.h"
#include "cli/option_binder.h"
#include "cli/run_config_group.h"
#include "feedback/feedback.h"
#include "page/page_data.h"
#include "support/command_progress.h"
#include "support/errors.h"
#include "support/json_fields.h"
#include "support/paths.h"
#include "support/printing_log.h"

namespace vantrel {
namespace {

const std::vector<std::string> COMMANDS = {"feedback"};

std::vector<std::string> Parser(CLI::App& root, CommandLine& line) {
  CLI::App* command =
      root.add_subcommand("feedback", "Gather persona feedback on the page of a saved run.");
  base_group::GetParser(*command, line);
  run_config_group::GetParser(*command, line, DefaultDataPath());
  ai_group::GetParser(*command, line);
  OptionBinder options(*command, line.known);
  options.Value(line.own.panel_size, "Number of general AI user feedback to generate. Default: " +
                                         std::to_string(feedback::DEFAULT_GENERAL_FEEDBACK));
  options.Value(line.sc.personas_file, "Path to file containing a set of custom personas.");
  options.Flag(line.own.all, "Use all custom personas in file; default to app/label matching.");
  options.Flag(line.own.include_not_set, "If true then matching will auto include not-set values.");
  return COMMANDS;
}

// Turns the panel-size option into a count. Null gives the default, a number is clamped to [-1,
// 1e12] and truncated, and text must read as a whole number. Negative sizes become 0 and anything
// above INT_MAX is refused: 2.7 gives 2, -4 gives 0, and 3e9 throws.
int PanelSize(const ordered_json& value) {
  if (value.is_null()) return feedback::DEFAULT_GENERAL_FEEDBACK;
  long long size = 0;
  if (value.is_number()) {
    // Clamped first: a cast of a double beyond long long is undefined.
    size = static_cast<long long>(std::clamp(value.get<double>(), -1.0, 1e12));
  } else if (auto number = WholeNumberOf(value, NumberLeniency::kTrimmed)) {
    size = *number;
  } else {
    throw Error("Invalid num-feedback provided: " + OptionalText(value).value_or(""));
  }
  if (size > std::numeric_limits<int>::max()) {
    throw Error("Invalid num-feedback provided: " +
                (value.is_string() ? value.get<std::string>() : value.dump()));
  }
  return size < 0 ? 0 : static_cast<int>(size);
}

void Process(const std::string& command, const CommandLine& line, AiServices& services) {
  CheckCommand(command, COMMANDS);
  command_prologue::Announce("feedback generation process");

  BaseOptions base = base_group::Extract(line);
  const Configuration config(base.cfg);
  AiOptions ai_opts = ai_group::Extract(line.ai, config);
  RunOptions run_cfg = run_config_group::Extract(line, DefaultDataPath(), config);
  const std::filesystem::path run_dir =
      command_prologue::SavedRunFolder(run_cfg, "No run_id was provided; required.");
  // Read before the loop starts, so a bad panel size stops the command before a model is picked.
  const int panel_size = PanelSize(Choose(line.own.panel_size, config));
  const PersonaSelection selection{
      .app_name = run_cfg.app_name,
      .label = run_cfg.label,
      .include_not_set = IsTrue(Choose(line.own.include_not_set, config)),
      .include_all = IsTrue(Choose(line.own.all, config)),
  };
  std::optional<std::filesystem::path> personas_file;
  if (auto path = OptionalText(Choose(line.sc.personas_file, config))) {
    personas_file = *path;
  }
  std::vector<ordered_json> personas = ExtractCustomPersonas(personas_file, selection);

  // Constructed before the loop and alive until Process returns, so it spans the model choice and
  // every AI call of the run.
  UsageFile usage_file(run_dir, services.ledger);
  // One loop for the whole command: the model choice, then the work.
  RunToCompletion([&]() -> Task<void> {
    co_await AutoPick(ai_opts, base.debug, services);
    PageData page_data = page_data::Load(run_dir);
    // With --print these status lines are left out.
    if (!base.print) std::cout << "Generating feedback." << std::endl;
    CommandProgress display(base.quiet);
    display.progress().BeginPhase("Feedback");
    const AiContext ai = services.ContextFor(display.progress());
    {
      // The inner block ends the log's lifetime once RunFeedback returns. That happens before the
      // progress finishes and the summary lists feedback.log.
      FileLog log(run_dir / "feedback.log", command_prologue::CommandLog(base));
      // The page data and personas are moved in; neither is used again after this call.
      co_await feedback::RunFeedback(std::move(page_data), run_dir,
                                     {.num_feedback = panel_size,
                                      .custom_personas = std::move(personas),
                                      .custom_prompt = run_cfg.custom_prompt,
                                      .global_prompt = run_cfg.global_prompt,
                                      .ai = ai},
                                     &log);
    }
    display.progress().Finish();
    if (!base.print) std::cout << "Feedback generation complete." << std::endl;
    run_summary::Print({run_summary::FolderLine(run_dir),
                        run_summary::FilesLine(run_dir, {feedback::FEEDBACK_FILE, "feedback.log"}),
                        run_summary::FeedbackLine(run_dir)});
  }());
}

}  // namespace

CommandModule FeedbackCommand() { return {Parser, Process}; }

}  // namespace vantrel
