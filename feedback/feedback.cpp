#include "feedback/feedback.h"

#include "agent/agent_prompts.h"
#include "ai/ai_errors.h"
#include "ai/client.h"
#include "ai/request.h"
#include "ai/request_tally.h"
#include "feedback/feedback_context.h"
#include "feedback/feedback_prompts.h"
#include "records/feedback.h"
#include "support/async_semaphore.h"
#include "support/errors.h"
#include "support/fan_out.h"
#include "support/json_fields.h"
#include "support/json_write.h"
#include "support/print.h"
#include "support/run_folder.h"

namespace vantrel::feedback {
namespace {

// The shared parts of every feedback prompt of a run.
struct PromptContext {
  PromptPage page;
  std::optional<std::string> viewport;
  std::optional<std::string> full_page;
};

// One prompt: the panel (persona null) or one custom persona.
struct FeedbackTask {
  const ordered_json* persona = nullptr;
  std::size_t index = 0;  // the persona's position in the list
};

struct TaskOutcome {
  std::optional<Feedback> answer;  // the answer with its entries completed
  std::string error_text;
  std::string failure;  // why the prompt gave no feedback, in one line
};

void Note(Log* log, const std::string& line) {
  if (log) log->Write(line);
}

std::string TextOr(const ordered_json& object, const char* key, const std::string& fallback) {
  auto found = object.find(key);
  return found != object.end() && found->is_string() && !found->get<std::string>().empty()
             ? found->get<std::string>()
             : fallback;
}

std::string PersonaId(const FeedbackTask& task) {
  if (!task.persona) return GENERAL_KEY;
  std::string key = TextOr(*task.persona, "key", "");
  return key.empty() ? "Unknown Key | Index: " + std::to_string(task.index) : key;
}

// A value that says something: neither null nor an empty text.
bool Present(const ordered_json& value) {
  return !value.is_null() && !(value.is_string() && value.get_ref<const std::string&>().empty());
}

// key, name, age and image_url of one entry, from the answer or the persona.
void CompleteEntry(PersonaFeedback& entry, const ordered_json* persona) {
  static const ordered_json NO_PERSONA = ordered_json::object();
  const ordered_json& record = persona ? *persona : NO_PERSONA;
  entry.Set("key", persona ? TextOr(record, "key", "") : std::string(GENERAL_KEY));
  for (const char* field : {"name", "age"}) {
    if (Present(entry.Field(field))) continue;
    if (persona && Present(Member(record, field))) {
      entry.Set(field, record[field]);
    } else {
      entry.Set(field, std::string(field) == "name" ? ordered_json("") : ordered_json(nullptr));
    }
  }
  const ordered_json& image = entry.Field("profile_image");
  if (Present(image) && image.is_string()) {
    entry.Set("image_url", "images/" + image.get<std::string>());
  } else if (persona) {
    entry.Set("image_url", TextOr(record, "profile_image", ""));
  } else {
    entry.Set("image_url", PANEL_DEFAULT_IMAGE);
  }
}

std::string Prompt(const PromptContext& context, const FeedbackTask& task, int panel_size) {
  if (!task.persona) {
    return GeneralPanel(context.page, panel_size);
  }
  return CustomPersonaFeedback(context.page, *task.persona);
}

Feedback CheckedAnswer(std::optional<ordered_json> answer, const FeedbackTask& task) {
  if (!answer || !answer->is_object()) throw Error("LLM response is invalid.");
  if (task.persona) {
    ordered_json wrapped = ordered_json::object();
    wrapped["user_persona_feedback"] = ordered_json::array({std::move(*answer)});
    answer = std::move(wrapped);
  }
  auto entries = answer->find("user_persona_feedback");
  bool valid = entries != answer->end() && entries->is_array();
  if (valid) {
    for (const auto& entry : *entries) valid = valid && entry.is_object();
  }
  if (!valid) throw Error("LLM response is invalid: " + ToPromptJson(*answer));
  Feedback feedback;
  FromJson(*entries, feedback.entries, JsonPath());
  feedback.answer = std::move(*answer);
  for (auto& entry : feedback.entries) CompleteEntry(entry, task.persona);
  return feedback;
}

Task<TaskOutcome> RunTask(AiContext ai, const PromptContext& context, const FeedbackTask& task,
                          int panel_size, CountingPrint& progress, Log* log) {
  const std::string id = PersonaId(task);
  TaskOutcome outcome;
  std::string why_nothing;
  try {
    auto answer = co_await RequestJson(
        ai, Prompt(context, task, panel_size), context.viewport, context.full_page,
        {.log = log ? log : &Log::Silent(),
         .failure = &why_nothing,
         .required_keys = task.persona ? std::vector<std::string>{"persona_score"}
                                       : std::vector<std::string>{"user_persona_feedback"}});
    outcome.answer = CheckedAnswer(std::move(answer), task);
    progress(id + " success");
  } catch (const CommandStopped&) {
    throw;  // a refused key or a spent budget ends the command, it is no failed persona
  } catch (const std::exception& failure) {
    progress(id + " failed");
    // A request that gave nothing says why; a wrong answer is its own reason.
    outcome.failure = id + ": " + (why_nothing.empty() ? failure.what() : why_nothing);
    outcome.error_text = std::string("    There was an issue generating results for ") +
                         (task.persona ? "custom feedback" : "general feedback") + "\n\n    " +
                         failure.what() + "\n\n    " + TraceOf(failure) + "\n    ";
  }
  co_return outcome;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string joined;
  for (const auto& line : lines) joined += (joined.empty() ? "" : "\n") + line;
  return joined;
}

PromptContext BuildContext(const PageData& page_data,
                           const std::optional<std::string>& custom_prompt,
                           const std::optional<std::string>& global_prompt) {
  std::vector<std::string> elements = FitToLimit(ElementTexts(page_data));
  std::string page_text = page_data.page_text.value_or("");
  PromptContext context;
  context.page = {
      .custom_prompt = CustomPrompt(custom_prompt),
      .global_prompt = global_prompt.value_or(""),
      .elements = "Page Elements:\n" + JoinLines(elements) + "\n",
      .page_text = "Page Text:\n" + FirstChars(page_text, MAX_CONTEXT_WINDOW_SIZE) + "\n",
      .url = page_data.url.value_or("")};
  context.viewport = NonEmptyScreenshot(page_data.screenshot);
  context.full_page = NonEmptyScreenshot(page_data.full_screenshot);
  return context;
}

Feedback MergeRecord(std::vector<TaskOutcome>& outcomes, bool with_panel) {
  Feedback record;
  std::size_t first_custom = 0;
  if (with_panel) {
    first_custom = 1;
    if (outcomes[0].answer) record = std::move(*outcomes[0].answer);
  }
  for (std::size_t i = first_custom; i < outcomes.size(); ++i) {
    if (!outcomes[i].answer) continue;
    for (auto& entry : outcomes[i].answer->entries) record.entries.push_back(std::move(entry));
  }
  return record;
}

}  // namespace

Task<void> RunFeedback(PageData page_data, std::filesystem::path out_dir, FeedbackOptions options,
                       Log* log) {
  Note(log, "Begin generating feedback.");
  Note(log, "Extracting relevant page data.");
  const PromptContext context =
      BuildContext(page_data, options.custom_prompt, options.global_prompt);

  Note(log, "Preparing feedback tasks.");
  const bool with_panel = options.num_feedback > 0;
  std::vector<FeedbackTask> tasks;
  if (with_panel) tasks.push_back({});
  for (std::size_t i = 0; i < options.custom_personas.size(); ++i)
    tasks.push_back({&options.custom_personas[i], i});
  // The total counts the prompts really sent, so the last line reads n / n.
  CountingPrint progress(log, static_cast<int>(tasks.size()));
  progress.ShowOn(options.ai.progress, "feedback");
  AsyncSemaphore& semaphore = options.ai.client.FanOutSlots("feedback", MAX_FEEDBACK_IN_FLIGHT);
  std::vector<TaskOutcome> outcomes =
      co_await FanOut<TaskOutcome>(tasks.size(), semaphore, [&](std::size_t i) {
        return RunTask(options.ai, context, tasks[i], options.num_feedback, progress, log);
      });
  Note(log, "Feedback tasks complete.");

  RequestTally tally({"feedback request", "feedback requests"});
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    if (outcomes[i].answer) {
      tally.Succeeded();
      continue;
    }
    if (tally.failed() == 0) Note(log, "Errors encountered:");
    tally.Failed(outcomes[i].failure);
    if (log) {
      log->OnError({.msg = "Custom Persona (" + PersonaId(tasks[i]) +
                           ") Failed: " + outcomes[i].error_text});
    }
  }
  // No feedback at all is no feedback.json: an empty one would read as a page nobody minded.
  tally.RaiseWhenAllFailed();
  tally.WarnWhenSomeFailed(log ? *log : Log::Silent());

  Feedback record = MergeRecord(outcomes, with_panel);
  if (tally.failed() > 0) record.failed_requests = tally.failed();
  WriteJsonFile(out_dir / FEEDBACK_FILE, ToJson(record));
  RunFolder(out_dir).Stamp(meta_stamp::FEEDBACK, log ? *log : Log::Silent());
  Note(log, "Feedback generation complete.");
}

}  // namespace vantrel::feedback
