#include "agent/step_loop.h"

#include <cstdint>
#include <exception>
#include <limits>
#include <utility>
#include <vector>

#include "agent/action_history.h"
#include "agent/action_params.h"
#include "agent/action_runner.h"
#include "agent/agent_answer.h"
#include "agent/agent_prompts.h"
#include "agent/case_folder.h"
#include "agent/replay_drift.h"
#include "ai/request.h"
#include "page/dom_extraction.h"
#include "page/element_interaction.h"
#include "page/highlight.h"
#include "page/page_data.h"
#include "page/timed_capture.h"
#include "support/blocking_job.h"
#include "support/cleanup.h"
#include "support/json_write.h"
#include "support/text.h"

namespace vantrel {
namespace {

constexpr const char* SETUP_SCRIPT_FILE = "setup_script.json";
constexpr const char* OPTIONAL_STEP_MARK = "[optional]";
// An action the agent chooses costs a request for it and one to judge the step.
constexpr int REQUESTS_PER_ACTION = 2;

// Snapshots of the executor: the viewport only, at once, with the element
// list limited to what is on screen.
constexpr CaptureOptions SNAPSHOT_OPTIONS{
    .full_page = false, .min_wait = std::chrono::seconds(0), .viewport_expansion = 0};

struct Step {
  std::string text;
  std::string type;  // "setup" or "test"
};

ActionSlot SlotOf(const Step& step, int step_num, int action_num) {
  return {.step_num = step_num,
          .action_num = action_num,
          .step_text = step.text,
          .step_type = step.type};
}

std::optional<std::string> MemoryText(const ordered_json& memory) {
  if (memory.is_null()) return std::nullopt;
  return memory.is_string() ? memory.get<std::string>() : ToPromptJson(memory);
}

// The node id an answer's `index` names, read as the action's parameter model reads it.
std::optional<int> NodeIdOf(const ordered_json& index) {
  const std::optional<std::int64_t> value = ParamInteger(index);
  if (!value || *value < std::numeric_limits<int>::min() ||
      *value > std::numeric_limits<int>::max()) {
    return std::nullopt;
  }
  return static_cast<int>(*value);
}

std::vector<Step> BuildSteps(const std::optional<std::string>& url,
                             const std::vector<std::string>& setup_steps,
                             const std::vector<std::string>& test_steps) {
  std::vector<Step> steps;
  if (url && !url->empty())
    steps.push_back({"go_to_url: " + *url, setup_steps.empty() ? "test" : "setup"});
  for (const auto& text : setup_steps) steps.push_back({Trim(text), "setup"});
  for (const auto& text : test_steps) steps.push_back({Trim(text), "test"});
  for (const auto& step : steps) {
    if (step.text.empty()) {
      throw ExecutionError(std::nullopt, std::nullopt, std::nullopt,
                           "Invalid steps provided; at least one is empty or None");
    }
  }
  return steps;
}

// One execution: the prompts that stay fixed, the record the next action is
// planned on, and the counters that run across steps.
class Execution {
 public:
  // options.out_dir is set; its steps folder exists.
  Execution(PageSession& page, std::vector<Step> steps, const TestDefinition& test_def,
            const ExecuteOptions& options, Log& log)
      : steps_dir_(*options.out_dir / TEST_STEPS_FOLDER),
        page_(page),
        steps_(std::move(steps)),
        test_def_(test_def),
        max_actions_(options.max_actions),
        max_failures_(options.max_failures),
        system_message_(AgentSystemPrompt(controller_.registry().GetPromptDescription())),
        conclusion_block_(ConclusionPrompt(options.custom_prompt, options.global_prompt)),
        log_(log),
        ai_(options.ai),
        replay_(options.replay),
        values_(ValuesOf(test_def)) {
    std::vector<std::string> texts;
    for (const auto& step : steps_) texts.push_back(step.text);
    script_block_ = ScriptDefPrompt(texts);
    test_def_block_ = TestDefPrompt(texts, test_def.url, test_def.validation_conditions);
  }

  Task<TestResult> Run() {
    co_await TakeInitialSnapshot();
    for (std::size_t i = 0; i < steps_.size(); ++i) {
      const int step_num = static_cast<int>(i) + 1;
      const Step& step = steps_[i];
      std::vector<std::string> history;
      if (replay_ && co_await ReplayedStep(i, step_num, step, history)) continue;
      while (action_num_ < max_actions_) {
        std::optional<TestResult> verdict = co_await PerformAction(step_num, step, history);
        if (verdict) co_return *verdict;
        if (StepComplete(current_)) {
          const std::string summary = StepAnswer(current_.step_done_convo).StepSummary();
          step_summaries_.push_back(summary.empty() ? "No summary provided" : summary);
          break;
        }
      }
      if (action_num_ >= max_actions_) {
        throw ExecutionError(step_num, step.type, action_num_, "Exceeded max number of actions.");
      }
    }
    if (replay_ && drift_.Count(StepOutcome::kHealed) == 0 && replay_->result.success &&
        RecordedValidationHolds()) {
      // Every step did what it did when the test passed: so does the test.
      drift_.recorded_validation = true;
      ++drift_.ai_saved;
      co_return TestResult{.success = true,
                           .reason = replay_->result.reason,
                           .summary = replay_->result.summary +
                                      " (Replayed: every step matched the recording, whose "
                                      "validation stands.)"};
    }
    co_return co_await Validate();
  }

  // The step being healed failed with the test.
  void MarkHealingFailed() {
    if (!drift_.steps.empty() && drift_.steps.back().outcome == StepOutcome::kHealed)
      drift_.steps.back().outcome = StepOutcome::kFailed;
  }

  Drift& drift() {
    drift_.ai_requests = requests_;
    return drift_;
  }

 private:
  enum class Attempted { kFailed, kSucceeded, kVerifyFailed };

  static bool StepComplete(const AgentActionRecord& record) {
    return StepAnswer(record.step_done_convo).StepComplete();
  }

  // The record of the page before the first step: a blank page, made
  // without navigating (its picture on the blocking pool), so that the
  // information page stays on screen until the first step leaves it.
  Task<void> TakeInitialSnapshot() {
    const std::array<int, 4> viewport = co_await page_.ViewportBox();
    current_ = AgentActionRecord::Create(co_await RunBlocking(
        [width = viewport[2], height = viewport[3]] { return BlankPageData(width, height); }));
    if (!current_.Save(steps_dir_, SlotOf(steps_.front(), 0, 0), log_)) {
      throw ExecutionError(0, steps_.front().type, 0, "Failed to save first step.");
    }
  }

  // Up to max_failures attempts at the next action of a step; the last one
  // is saved, also when it raised. A verification failure ends the test.
  Task<std::optional<TestResult>> PerformAction(int step_num, const Step& step,
                                                std::vector<std::string>& history) {
    AgentActionRecord record;
    std::optional<TestResult> verdict;
    bool succeeded = false;
    bool saved = false;
    // The last attempt is saved on every path, with a screenshot taken now
    // when it has none; the first failure wins.
    co_await Finally(
        [&]() -> Task<void> {
          for (int attempt = 0; attempt < max_failures_ && !succeeded && !verdict; ++attempt) {
            record = AgentActionRecord{};
            const Attempted outcome = co_await Attempt(step_num, step, history, record);
            if (outcome == Attempted::kSucceeded) succeeded = true;
            if (outcome == Attempted::kVerifyFailed) {
              verdict =
                  TestResult{.success = false,
                             .reason = record.action_result->reason.value_or(""),
                             .summary = "Verification failed in step " + std::to_string(step_num) +
                                        ", action " + std::to_string(action_num_)};
            }
          }
        },
        [&] {
          return Finally(
              [&]() -> Task<void> {
                if (!record.action_screenshot)
                  record.action_screenshot = co_await page_.Screenshot();
              },
              [&] { saved = record.Save(steps_dir_, SlotOf(step, step_num, action_num_), log_); });
        });
    if (!saved) throw ExecutionError(step_num, step.type, action_num_, "Failed to save action.");
    if (!succeeded && !verdict) {
      throw ExecutionError(step_num, step.type, action_num_,
                           "Maximum number of failures have occurred.");
    }
    current_ = std::move(record);
    ++action_num_;
    co_return verdict;
  }

  // One attempt at the step's next action: asked for, acted, recorded and
  // judged.
  Task<Attempted> Attempt(int step_num, const Step& step, std::vector<std::string>& history,
                          AgentActionRecord& record) {
    const ActionInput input = Input(history, step_num);
    if (!co_await AskForAction(step_num, step, input, record)) co_return Attempted::kFailed;
    const ActionAnswer action(record.action_convo);
    Target target;
    if (!ChooseTarget(step_num, step, action, target)) co_return Attempted::kFailed;
    record.ai_memory = action.Memory();
    const std::string action_name = action.ActionName();
    if (action_name == "fail") {
      throw ExecutionError(step_num, step.type, action_num_,
                           "LLM returned fail code when generating the next action.");
    }
    co_await ActAndRecord(action_name, action.Params(), target, input, history, record);
    if (record.action_result->status != INTERACTION_OK && IsOptional(step)) {
      SkipOptionalStep(step_num, step, record);
      history.back() =
          HistoryString(action_name, action.Params(), *record.action_result, target.element);
      co_return Attempted::kSucceeded;
    }
    const std::optional<Attempted> ended = AttemptEndedBy(step_num, step, *record.action_result);
    if (ended) co_return *ended;
    co_return co_await CheckStepCompletion(step_num, history, record);
  }

  // Asks the AI for the next action into record.action_convo; false, with
  // the answer reported, when it is no valid action.
  Task<bool> AskForAction(int step_num, const Step& step, const ActionInput& input,
                          AgentActionRecord& record) {
    const std::string prompt = ActionRequestPrompt(system_message_, input, conclusion_block_);
    std::string why_nothing;
    ++requests_;
    std::optional<ordered_json> answer = co_await RequestJson(
        ai_, prompt, CurrentScreenshot(), std::nullopt, {.log = &log_, .failure = &why_nothing});
    // Asking again in this attempt loop would only repeat the request
    // layer's retries: the test cannot run.
    if (!answer && !why_nothing.empty()) {
      throw AiUnavailableError(step_num, step.type, action_num_, why_nothing);
    }
    record.action_convo = answer ? std::move(*answer) : ordered_json(nullptr);
    if (ActionAnswer(record.action_convo).IsValid()) co_return true;
    ReportInvalidAnswer("Invalid LLM action generation result ... retrying.", record.action_convo);
    co_return false;
  }

  // The element an action acts on (none for actions without one) and the
  // box its picture highlights, in viewport coordinates (none frames the
  // whole viewport).
  struct Target {
    const DomNode* element = nullptr;
    std::optional<HighlightBox> box;
  };

  // Sets target to the element the agent's action names, if any; false,
  // reported, when the page has no such element.
  bool ChooseTarget(int step_num, const Step& step, const ActionAnswer& action, Target& target) {
    const ordered_json* index = action.Index();
    if (!index) return true;
    const std::optional<int> node_id = NodeIdOf(*index);
    const auto found = node_id ? current_.node_map->find(*node_id) : current_.node_map->end();
    if (found == current_.node_map->end()) {
      log_.OnError({.msg = "LLM response had index, but index not found ... retrying."});
      return false;
    }
    target.element = found->second.get();
    const auto view_box = GetViewBox(target.element);
    if (!view_box)
      throw ExecutionError(step_num, step.type, action_num_, "Bad scrape data for element.");
    target.box = BoxOf(*view_box);
    NoteHealedElement(step_num, *target.element);
    return true;
  }

  // What an action's status means for its attempt: none when the step goes
  // on to be judged.
  std::optional<Attempted> AttemptEndedBy(int step_num, const Step& step,
                                          const ActionResult& result) const {
    const std::string& status = result.status;
    if (status == INTERACTION_HARD_FAIL) {
      throw ExecutionError(
          step_num, step.type, action_num_,
          "Action fail in an unrecoverable way: " + result.reason.value_or("No reason provided."));
    }
    if (status == INTERACTION_RETRY) return Attempted::kFailed;
    if (status == INTERACTION_VERIFY_FAIL) return Attempted::kVerifyFailed;
    if (status != INTERACTION_OK && status != INTERACTION_SKIP) {
      throw ExecutionError(step_num, step.type, action_num_,
                           "Unknown action result status provided: " + status);
    }
    return std::nullopt;
  }

  // Acts on the page and records it, for the agent's actions and the
  // replayed ones alike: the highlighted picture (the screenshot the action
  // was planned on, or for actions that change what it shows the capture
  // after it, with the target drawn on), the result, the page it left and
  // the action's line in the step's history.
  Task<void> ActAndRecord(const std::string& action_name, const ordered_json& params,
                          const Target& target, ActionInput input,
                          std::vector<std::string>& history, AgentActionRecord& record) {
    const ActionContext ctx = Context(std::move(input));
    const bool screenshot_after = IsPostActionScreenshotAction(action_name);
    if (!screenshot_after)
      record.action_screenshot = co_await Highlighted(*current_.page_data, target.box);
    co_await Perform(action_name, params, ctx, record);
    if (screenshot_after)
      record.action_screenshot = co_await Highlighted(*record.page_data, target.box);
    record.node_map = GetMapping(*record.page_data);
    history.push_back(HistoryString(action_name, params, *record.action_result, target.element));
  }

  // The prompt blocks of the current page, memory and the step's actions.
  ActionInput Input(const std::vector<std::string>& history, int step_num) const {
    return {.page = PagePrompt("current", *current_.page_data, *current_.node_map),
            .memory = MemoryPrompt(MemoryText(current_.ai_memory)),
            .history = ActionHistoryPrompt(history),
            .script = script_block_,
            .step_num = step_num};
  }

  ActionContext Context(ActionInput input) const {
    return {.page = page_,
            .node_map = *current_.node_map,
            .page_data = *current_.page_data,
            .prompt_input = std::move(input),
            .ai = ai_};
  }

  // The recorded actions of step index, each on the element that is the
  // recorded one and checked against the page it left then. False, with
  // the drift noted, at the first that does not match: the agent goes on
  // from the page as it is. Replayed actions are saved like the agent's,
  // so the run's recording is the healed one.
  Task<bool> ReplayedStep(std::size_t index, int step_num, const Step& step,
                          std::vector<std::string>& history) {
    StepDrift drift{.step_num = step_num, .step_text = WithReferences(step.text, values_)};
    const RecordedStep* recorded = index < replay_->steps.size() ? &replay_->steps[index] : nullptr;
    if (!recorded || recorded->text != drift.step_text) {
      drift.why = recorded ? "the step's text changed" : "the recording has no such step";
    }
    for (std::size_t i = 0; recorded && drift.why.empty() && i < recorded->actions.size(); ++i) {
      drift.why = co_await ReplayAction(*recorded, i, step, history, drift);
    }
    if (drift.why.empty()) {
      step_summaries_.push_back(recorded->summary.empty() ? "No summary provided"
                                                          : recorded->summary);
      drift_.steps.push_back(std::move(drift));
      co_return true;
    }
    log_.Write("Step " + std::to_string(step_num) + " drifted from the recording (" + drift.why +
               "); the agent takes it over.");
    drift.outcome = StepOutcome::kHealed;
    drift_.steps.push_back(std::move(drift));
    co_return false;
  }

  // Whether the test ended on the page its recorded verdict was given on;
  // else the model judges it, as for a healed test.
  bool RecordedValidationHolds() {
    if (replay_->validated_page &&
        SameValidatedPage(*replay_->validated_page,
                          ValidatedPageOf(*current_.page_data, *current_.node_map))) {
      return true;
    }
    log_.Write(replay_->validated_page
                   ? "The page the test ended on differs from the recorded one; the model "
                     "judges the validation."
                   : "The recording keeps no page for its validation; the model judges it.");
    return false;
  }

  // Why a recorded action may not be replayed where the page is now: a
  // replay goes to and acts on the test's own origin only; empty when it may.
  std::string OffOrigin(const RecordedAction& action, const ordered_json& params) const {
    const bool goes =
        action.name == "go_to_url" && params.contains("url") && params["url"].is_string();
    const std::string url =
        goes ? params["url"].get<std::string>() : current_.page_data->url.value_or("");
    // Before the first navigation the page is blank and nothing is acted on.
    if (!goes && (url.empty() || url == "about:blank")) return "";
    if (OnTestOrigin(url, values_)) return "";
    return goes ? "the recording goes to another origin (" + url + ")"
                : "the page is on another origin (" + url + ")";
  }

  // Whether a replayed action opened the test's own page and failed: the
  // test cannot be replayed, whatever the recording says.
  bool TestPageNotOpened(const RecordedAction& action, const ordered_json& params,
                         const AgentActionRecord& record) const {
    return action.name == "go_to_url" && params.value("url", "") == values_.url &&
           record.action_result->status != INTERACTION_OK;
  }

  // The element the agent chose where the recorded one was missing: what
  // the drift report shows beside it.
  void NoteHealedElement(int step_num, const DomNode& element) {
    if (drift_.steps.empty()) return;
    StepDrift& healing = drift_.steps.back();
    const auto* chosen = dynamic_cast<const DomElementNode*>(&element);
    if (healing.step_num != step_num || healing.outcome != StepOutcome::kHealed ||
        !healing.found.is_null() || healing.recorded.is_null() || !chosen) {
      return;
    }
    healing.found = FingerprintOf(*chosen, *current_.page_data).ToJson();
  }

  // Replays the recorded step's action index into drift's step; what did
  // not match, or empty.
  Task<std::string> ReplayAction(const RecordedStep& recorded, std::size_t index, const Step& step,
                                 std::vector<std::string>& history, StepDrift& drift) {
    const RecordedAction& action = recorded.actions[index];
    const bool last = index + 1 == recorded.actions.size();
    const int step_num = drift.step_num;
    std::optional<ordered_json> params = ResolvedParams(action.params, values_);
    if (!params) co_return "a value it refers to is no parameter of the test";
    if (std::string off = OffOrigin(action, *params); !off.empty()) co_return off;
    Target target;
    if (action.target) {
      const ElementMatch match =
          FindElement(*action.target, *current_.node_map, *current_.page_data);
      if (match.kind != MatchKind::kFound) {
        drift.recorded = action.target->ToJson();
        co_return match.kind == MatchKind::kAmbiguous
            ? "the element of " + action.name + " has look-alikes"
            : "the element of " + action.name + " is not found";
      }
      (*params)["index"] = *match.node_id;
      target.element = current_.node_map->at(*match.node_id).get();
      if (const auto box = GetViewBox(target.element)) target.box = BoxOf(*box);
    }
    AgentActionRecord record;
    record.action_convo = {{"action_name", action.name},
                           {"params", *params},
                           {"reason", "Replayed from the recording."},
                           {"replayed", true}};
    record.ai_memory = current_.ai_memory;
    // A verification is judged anew: the one request a replay makes.
    if (action.name == "verify") ++requests_;
    co_await ActAndRecord(action.name, *params, target, Input(history, step_num), history, record);
    const std::string why = ReplayDrift(action, record, drift);
    record.step_done_convo = {
        {"step_complete", last && why.empty()},
        {"reason", why.empty() ? "Replayed: the page matched the recording." : "Drifted: " + why},
        {"step_summary", last && why.empty() ? recorded.summary : ""}};
    if (!record.Save(steps_dir_, SlotOf(step, step_num, action_num_), log_))
      throw ExecutionError(step_num, step.type, action_num_, "Failed to save action.");
    const bool not_opened = TestPageNotOpened(action, *params, record);
    current_ = std::move(record);
    ++action_num_;
    if (not_opened) {
      drift.outcome = StepOutcome::kFailed;
      drift.why = "the test's page could not be opened";
      drift_.steps.push_back(drift);
      throw ExecutionError(
          step_num, step.type, action_num_ - 1,
          "The test's page could not be opened: " + current_.action_result->reason.value_or(""));
    }
    if (why.empty()) drift_.ai_saved += REQUESTS_PER_ACTION;
    co_return why;
  }

  // How the replayed action's record differs from the recorded action,
  // with the pages' fingerprints in drift when the page after it differs;
  // empty when it matched.
  static std::string ReplayDrift(const RecordedAction& action, const AgentActionRecord& record,
                                 StepDrift& drift) {
    if (record.action_result->status != action.status)
      return action.name + " ended with " + record.action_result->status + ", not " + action.status;
    const PageFingerprint now = PageFingerprintOf(*record.page_data, *record.node_map);
    if (SameOutcome(action.before, action.after, now)) return "";
    drift.recorded = action.after.ToJson();
    drift.found = now.ToJson();
    return "the page after " + action.name + " differs";
  }

  // Runs the action through the timed action capture, keeping its result
  // (a skip when it timed out) and the page it leaves.
  Task<void> Perform(const std::string& action_name, const ordered_json& params,
                     const ActionContext& ctx, AgentActionRecord& record) {
    std::optional<ActionResult> acted;
    record.page_data = co_await ExtractActionWithTimingAndLogs(
        page_, action_name,
        [&]() -> Task<void> { acted = co_await controller_.Act(action_name, params, ctx); },
        SNAPSHOT_OPTIONS, log_);
    AddTitle(*record.page_data);
    record.action_result = acted.value_or(
        ActionResult{.status = INTERACTION_SKIP, .reason = action_name + " failed: timed out"});
  }

  Task<Attempted> CheckStepCompletion(int step_num, const std::vector<std::string>& history,
                                      AgentActionRecord& record) {
    const std::string prompt =
        StepCompletionPrompt({.memory = MemoryText(record.ai_memory),
                              .script_block = script_block_,
                              .step_num = step_num,
                              .previous = {*current_.page_data, *current_.node_map},
                              .current = {*record.page_data, *record.node_map},
                              .action_history = history,
                              .step_summaries = step_summaries_});
    ++requests_;
    std::optional<ordered_json> answer =
        co_await RequestJson(ai_, prompt, CurrentScreenshot(), Screenshot(record), {.log = &log_});
    record.step_done_convo = answer ? std::move(*answer) : ordered_json(nullptr);
    if (!StepAnswer(record.step_done_convo).IsValid()) {
      ReportInvalidAnswer("Invalid LLM step completion result ... retrying.",
                          record.step_done_convo);
      co_return Attempted::kFailed;
    }
    co_return Attempted::kSucceeded;
  }

  // The page's title as the DOM script read it, kept in the capture for the
  // replay's page fingerprint; a page whose script failed has none.
  static void AddTitle(PageData& page_data) {
    const ordered_json& dom = *page_data.dom_content;
    const auto meta = dom.find("snapshot_meta");
    if (meta == dom.end() || !meta->is_object()) return;
    const auto title = meta->find("title");
    if (title != meta->end() && title->is_string()) page_data.title = title->get<std::string>();
  }

  Task<TestResult> Validate() {
    if (!test_def_.validation_conditions) {
      co_return TestResult{.success = true,
                           .reason = "All steps complete.",
                           .summary = "All steps complete and no validation provided."};
    }
    const std::string prompt =
        ValidationConditionPrompt(MemoryText(current_.ai_memory), test_def_block_,
                                  {*current_.page_data, *current_.node_map}, step_summaries_);
    ++requests_;
    std::optional<ordered_json> answer =
        co_await RequestJson(ai_, prompt, CurrentScreenshot(), std::nullopt, {.log = &log_});
    if (!answer || !ValidationAnswer(*answer).IsValid()) {
      throw ExecutionError(static_cast<int>(steps_.size()), steps_.back().type, action_num_,
                           "Invalid LLM validate testcase result.");
    }
    const ValidationAnswer verdict(*answer);
    co_return TestResult{.success = verdict.GoalMet(),
                         .reason = verdict.Reason(),
                         .summary = verdict.FinalSummary()};
  }

  void SkipOptionalStep(int step_num, const Step& step, AgentActionRecord& record) {
    ActionResult& result = *record.action_result;
    log_.Write("Skipping optional step " + std::to_string(step_num) + ": " + step.text +
               " because action failed.");
    record.step_done_convo = StepAnswer::Skipped(
        "Optional step marked complete after failed action.  Original status: " + result.status +
            " -- reason: " + result.reason.value_or(""),
        "[optional skipped] Optional step skipped: " + step.text);
    result = ActionResult{.status = INTERACTION_SKIP, .reason = "Optional step skipped."};
  }

  void ReportInvalidAnswer(const char* message, const ordered_json& answer) {
    log_.OnError({.msg = message, .msg_ai = "LLM Result: " + ToPromptJson(answer)});
  }

  // The capture's screenshot with box drawn on, made on the blocking pool:
  // decoding and encoding a picture would hold up the other tests' pages.
  static Task<std::string> Highlighted(const PageData& capture, std::optional<HighlightBox> box) {
    co_return co_await RunBlocking([&capture, box] { return DrawHighlight(capture, box); });
  }

  static HighlightBox BoxOf(const std::array<int, 4>& box) {
    return {.x = static_cast<double>(box[0]),
            .y = static_cast<double>(box[1]),
            .width = static_cast<double>(box[2]),
            .height = static_cast<double>(box[3])};
  }

  static bool IsOptional(const Step& step) { return step.text.starts_with(OPTIONAL_STEP_MARK); }

  static std::optional<std::string> Screenshot(const AgentActionRecord& record) {
    return record.page_data->screenshot;
  }
  std::optional<std::string> CurrentScreenshot() const { return Screenshot(current_); }

  const std::filesystem::path steps_dir_;
  PageSession& page_;
  const std::vector<Step> steps_;
  const TestDefinition& test_def_;
  const int max_actions_;
  const int max_failures_;
  const Controller controller_;
  const std::string system_message_;
  const std::string conclusion_block_;
  std::string script_block_;
  std::string test_def_block_;
  Log& log_;
  const AiContext ai_;

  const Recording* const replay_;
  const TestValues values_;

  AgentActionRecord current_;
  int action_num_ = 1;
  std::vector<std::string> step_summaries_;
  int requests_ = 0;
  Drift drift_;
};

}  // namespace

Task<TestResult> Execute(PageSession& page, const TestDefinition& test_def, ExecuteOptions options,
                         Log& log) {
  const std::optional<std::filesystem::path>& out_dir = options.out_dir;
  if (!out_dir || out_dir->empty()) {
    throw ExecutionError(
        std::nullopt, std::nullopt, std::nullopt,
        "Invalid output directory was provided: " + (out_dir ? out_dir->string() : "None"));
  }
  std::filesystem::create_directories(*out_dir / TEST_STEPS_FOLDER);
  log.Write("Prepare test to execute.");

  std::vector<std::string> setup_steps;
  if (test_def.setup_script) {
    const ordered_json& setup = *test_def.setup_script;
    WriteJsonFile(*out_dir / SETUP_SCRIPT_FILE, setup);
    setup_steps =
        Script::FromJson(setup.value("steps", ordered_json(nullptr)),
                         setup.value("expected_test_input_parameters", ordered_json(nullptr)))
            .ExpandedSteps();
  }
  const std::vector<std::string> test_steps =
      test_def.script ? test_def.script->ExpandedSteps() : std::vector<std::string>{};
  if (setup_steps.empty() && test_steps.empty()) {
    co_return TestResult{
        .success = true, .reason = "All steps complete.", .summary = "No steps provided."};
  }

  std::vector<Step> steps = BuildSteps(test_def.url, setup_steps, test_steps);
  if (options.replay) {
    if (const std::optional<std::string> why = WhyNotReplayable(*options.replay, steps.size())) {
      log.Write("The recording is not used (" + *why + "); the test runs with the agent.");
      options.replay = nullptr;
    }
  }
  Execution execution(page, std::move(steps), test_def, options, log);
  if (!options.replay) co_return co_await execution.Run();

  const auto started = std::chrono::steady_clock::now();
  const auto write_drift = [&] {
    Drift& drift = execution.drift();
    drift.took = std::chrono::steady_clock::now() - started;
    WriteJsonFile(*out_dir / DRIFT_FILE, drift.ToJson());
  };
  try {
    TestResult result = co_await execution.Run();
    if (!result.success) execution.MarkHealingFailed();
    write_drift();
    co_return result;
  } catch (const ExecutionError&) {
    execution.MarkHealingFailed();
    write_drift();
    throw;
  }
}

}  // namespace vantrel
