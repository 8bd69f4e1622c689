#include "audit/deduplication.h"

#include <set>

#include "ai/ai_errors.h"
#include "ai/request.h"
#include "audit/prompts/check_prompts.h"
#include "records/issue_view.h"
#include "support/json_fields.h"
#include "support/print.h"

namespace vantrel {
namespace {

constexpr const char* AGENT = "corwin";

void KeepIndex(const ordered_json& value, std::set<long long>& kept) {
  if (value.is_number_integer()) kept.insert(value.get<long long>());
}

// A failed deduplication keeps every issue; the user learns why.
void WarnKept(std::size_t count, const std::string& why, Log* log) {
  if (log) {
    log->Warn("WARNING: Deduplication failed (" + why + "); all " + std::to_string(count) +
              " issues are kept.");
  }
}

}  // namespace

ordered_json DescribeIssuesForDeduplication(const std::vector<Issue>& issues) {
  ordered_json described = ordered_json::array();
  for (std::size_t i = 0; i < issues.size(); ++i) {
    const IssueView view = issues[i].View();
    described.push_back({{"index", i},
                         {"title", view.Value(IssueField::kTitle, "Unknown Issue")},
                         {"audit", view.Value(IssueField::kAudit, "Unknown")},
                         {"tester", view.Value(IssueField::kTester, "Unknown")},
                         {"confidence", view.Value(IssueField::kConfidence, 0)},
                         {"priority", view.Value(IssueField::kPriority, 0)}});
  }
  return described;
}

DeduplicationResult ApplyDeduplication(const std::vector<Issue>& issues,
                                       const ordered_json& answer) {
  DeduplicationResult result;
  std::set<long long> kept;
  if (auto unique = answer.find("unique_issues"); unique != answer.end() && unique->is_array()) {
    for (const auto& index : *unique) KeepIndex(index, kept);
  }
  if (auto groups = answer.find("duplicate_groups"); groups != answer.end() && groups->is_array()) {
    result.groups = *groups;
    for (const auto& group : *groups) {
      KeepIndex(
          group.is_object() ? group.value("primary_issue_index", ordered_json(0)) : ordered_json(0),
          kept);
    }
  }
  for (std::size_t i = 0; i < issues.size(); ++i) {
    if (kept.contains(static_cast<long long>(i))) result.issues.push_back(issues[i]);
  }
  return result;
}

Task<DeduplicationResult> DeduplicateIssues(AiContext ai, const std::vector<Issue>& all_issues,
                                            std::optional<std::string> screenshot,
                                            const std::optional<std::string>& manager_prompt,
                                            Log* log) {
  if (all_issues.empty()) co_return DeduplicationResult{};
  DeduplicationResult unchanged{all_issues, ordered_json::array()};
  Print("🔍 Analyzing " + std::to_string(all_issues.size()) + " issues for duplicates...", log,
        AGENT);
  std::optional<std::string> error;
  DeduplicationResult result;
  try {
    std::string prompt =
        DeduplicationPrompt(DescribeIssuesForDeduplication(all_issues), manager_prompt);
    std::string why_nothing;
    auto answer = co_await RequestObject(ai, std::move(prompt), screenshot,
                                         {.log = log ? log : &Log::Silent(),
                                          .failure = &why_nothing,
                                          .required_keys = {"unique_issues"}});
    if (!answer) {
      Print("❌ Deduplication failed", log, AGENT);
      WarnKept(all_issues.size(), why_nothing, log);
      co_return unchanged;
    }
    result = ApplyDeduplication(all_issues, *answer);
  } catch (const CommandStopped&) {
    throw;  // a refused key or a spent budget ends the command
  } catch (const std::exception& failure) {
    error = failure.what();
  }
  if (error) {
    Print("❌ Error in issue deduplication: " + *error, log, AGENT);
    WarnKept(all_issues.size(), *error, log);
    co_return unchanged;
  }
  Print("✅ Deduplication completed successfully", log, AGENT);
  Print("  📋 Found " + std::to_string(result.groups.size()) + " duplicate groups", log, AGENT);
  Print("  🔄 Removed " + std::to_string(all_issues.size() - result.issues.size()) +
            " duplicate issues",
        log, AGENT);
  co_return result;
}

}  // namespace vantrel
