/*
 * Builds, sends and reads one audit shard. BuildShardRequest joins the audit's text, the manager
 * prompt and the JSON instructions, then picks the image and tester name and appends the data that
 * some audits analyse. RunAuditAnalysis sends that request, ParseAuditAnswer turns the answer into
 * labelled Issue records, and BoundedIssues trims them to the per-audit limits. The shared
 * AuditContext is only read. Its page_data must be set, and so must element_groups for element
 * audits.
 */
#include "audit/audit_shard.h"

#include "ai/ai_errors.h"
#include "ai/request.h"
#include "audit/audit_catalogue.h"
#include "audit/prompts/check_prompts.h"
#include "page/page_data.h"
#include "records/issue_view.h"
#include "support/agent_mapping.h"
#include "support/errors.h"
#include "support/json_fields.h"
#include "support/json_write.h"

namespace vantrel {
namespace {

// A non-text entry is written as compact JSON, with invalid UTF-8 replaced rather than raising.
std::string JoinLines(const ordered_json& texts) {
  std::string joined;
  for (const auto& text : texts) {
    // A newline goes only between entries, never before the first one or after the last.
    if (!joined.empty()) joined += "\n";
    joined += text.is_string() ? text.get<std::string>()
                               : text.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
  }
  return joined;
}

// Element audits are told apart by this name prefix alone.
bool IsElementAudit(const std::string& audit) { return audit.starts_with("Element "); }

}  // namespace

ShardRequest BuildShardRequest(const Shard& shard, const AuditContext& context) {
  // AuditText gives an optional callable that yields the audit text; that callable is invoked when
  // the prompt is built.
  auto builder = AuditText(shard.audit);
  if (!builder) throw Error("No audit text for " + shard.audit);
  const PageData& page_data = *context.page_data;
  ShardRequest request;
  request.prompt = std::string((*builder)()) + "\n" + ManagerPrompt(context.manager_prompt) + "\n" +
                   JsonInstructions();
  request.image = context.main_screenshot;
  // The mapped persona is the default tester name; the console and traffic branches replace it.
  auto persona = MappedPersona(shard.audit);
  request.tester = persona ? std::string(*persona) : "AI Tester";
  if (shard.audit == "Console Log Audit") {
    request.tester = "Console Log Tester";
    // Console and traffic audits analyse text logs, so no screenshot is sent with them.
    request.image.reset();
    request.prompt += "\n\nCONSOLE LOGS TO ANALYZE:\n" +
                      JoinLines(page_data.console.value_or(std::vector<std::string>()));
  } else if (IsElementAudit(shard.audit)) {
    // shard.group is 1-based. at() raises for a group past the list's end, and group 0 wraps to a
    // huge index that also raises.
    const ElementGroup& group =
        context.element_groups->at(static_cast<std::size_t>(shard.group - 1));
    request.prompt += "\n\nELEMENTS TO ANALYZE:\n" + IndentedPromptJson(ordered_json(group));
  } else if (shard.audit == "Mobile Audit") {
    // The small screenshot replaces the main one only when it is non-empty; otherwise the main
    // screenshot stays.
    if (auto small = NonEmptyScreenshot(page_data.small_screenshot)) request.image = small;
  } else if (shard.audit == "Network Traffic Audit") {
    request.tester = "Network Traffic Tester";
    request.image.reset();
    request.prompt +=
        "\n\nNETWORK TRAFFIC LOGS TO ANALYZE:\n" +
        IndentedPromptJson(page_data.network_traffic.value_or(std::vector<ordered_json>()));
  }
  return request;
}

std::optional<std::vector<Issue>> ParseAuditAnswer(const std::optional<ordered_json>& answer,
                                                   const std::string& audit,
                                                   const std::string& tester,
                                                   const AuditContext& context) {
  // A missing or scalar answer gives nullopt, which the caller reports as a failed audit. An array
  // without any usable item gives an empty list, which counts as success.
  if (!answer || !(answer->is_array() || answer->is_object())) return std::nullopt;
  // Wrapping a single object in an array lets both answer shapes go through the same loop.
  const ordered_json items = answer->is_array() ? *answer : ordered_json::array({*answer});
  std::vector<Issue> issues;
  for (const auto& item : items) {
    if (!item.is_object() || !item.contains(IssueKey(IssueField::kTitle))) continue;
    Issue& issue = issues.emplace_back();
    FromJson(item, issue, JsonPath());
    // Tester, audit and test source are always overwritten, while byline, app and URL keep any
    // value the answer already gave.
    issue.Set(IssueField::kTester, tester);
    issue.Set(IssueField::kAudit, audit);
    issue.Set(IssueField::kTestSource, audit);
    issue.SetWhenMissing(IssueField::kByline, "Automated Analysis");
    issue.SetWhenMissing(IssueField::kApp, context.app_name);
    issue.SetWhenMissing(IssueField::kUrl, context.url);
  }
  return issues;
}

std::vector<Issue> BoundedIssues(std::vector<Issue> issues, const std::string& audit, Log& log) {
  const std::size_t given = issues.size();
  std::size_t bytes = 0, kept = 0;
  // The issue whose size pushes the running total over the limit is not kept. For example, with
  // issues of 100 KB each, bytes reaches 300 KB on the third issue, so kept stays 2.
  for (; kept < given && kept < MAX_ISSUES_PER_AUDIT; ++kept) {
    bytes += ToPromptJson(ToJson(issues[kept])).size();
    if (bytes > MAX_AUDIT_ISSUE_BYTES) break;
  }
  // When nothing is dropped, the input returns unchanged and no warning is logged.
  if (kept == given) return issues;
  issues.resize(kept);
  log.Warn("WARNING: The " + audit + " answered " + std::to_string(given) + " issues; the first " +
           std::to_string(kept) + " are kept (at most " + std::to_string(MAX_ISSUES_PER_AUDIT) +
           " issues and " + std::to_string(MAX_AUDIT_ISSUE_BYTES / 1024) + " KB per audit).");
  return issues;
}

Task<ShardResult> RunAuditAnalysis(AiContext ai, Shard shard, const AuditContext& context,
                                   CountingPrint& progress, Log* log) {
  // failure stays empty unless one of the failure paths below sets it.
  ShardResult result{shard.audit, {}, std::nullopt};
  std::string outcome;
  try {
    ShardRequest request = BuildShardRequest(shard, context);
    std::string why_nothing;
    // why_nothing receives the request layer's reason when no answer comes back, and the title key
    // is passed as the required key.
    auto answer = co_await RequestJson(ai, request.prompt, request.image, std::nullopt,
                                       {.log = log ? log : &Log::Silent(),
                                        .failure = &why_nothing,
                                        .required_keys = {IssueKey(IssueField::kTitle)}});
    auto issues = ParseAuditAnswer(answer, shard.audit, request.tester, context);
    if (issues) {
      result.issues = BoundedIssues(std::move(*issues), shard.audit, log ? *log : Log::Silent());
      outcome = shard.audit + " complete.";
    } else {
      outcome = "FAILED.";
      // The two cases are kept apart: an answer of the wrong shape, or no answer at all with the
      // request layer's reason.
      result.failure = answer ? "the answer is neither a list nor an object" : why_nothing;
    }
  } catch (const CommandStopped&) {
    throw;  // a refused key or a spent budget ends the command, it is no failed audit
  } catch (const std::exception& failure) {
    // Clearing ensures that a shard which raised reports no issues at all.
    result.issues.clear();
    result.failure = failure.what();
    outcome = "FAILED";
    if (log) log->OnError({.msg = shard.audit + " failed.", .exp = &failure, .agent = "corwin"});
  }
  // One progress line is printed per shard, on success and on failure; a rethrown CommandStopped
  // skips it.
  progress(outcome);
  co_return result;
}

}  // namespace vantrel
