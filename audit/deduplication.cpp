/*
 * Merges duplicate issues of a page by asking the AI, with a local merge as the fallback.
 * DeduplicateIssues describes each issue together with its index, sends that description in the
 * deduplication prompt, and passes the answer object to ApplyDeduplication, which keeps the issues
 * whose indices the answer lists. When the request gives no answer, or raises anything but
 * CommandStopped, MergedAfterFailure runs MergeSameFindings instead and logs a warning. Indices in
 * the prompt and in the groups are positions in the input vector, so the issues must keep their
 * order from description to application.
 */
#include "audit/deduplication.h"

#include <cctype>
#include <map>
#include <set>
#include <utility>

#include "ai/ai_errors.h"
#include "ai/request.h"
#include "audit/prompts/check_prompts.h"
#include "records/issue_view.h"
#include "support/json_fields.h"
#include "support/print.h"

namespace vantrel {
namespace {

constexpr const char* AGENT = "corwin";

// Non-integer entries such as strings or floats are ignored; negative or out-of-range indices are
// stored but match no issue.
void KeepIndex(const ordered_json& value, std::set<long long>& kept) {
  if (value.is_number_integer()) kept.insert(value.get<long long>());
}

std::string Normalised(const std::string& text) {
  // Trims spaces, tabs, CR and LF at both ends; a text made only of these normalises to "".
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  // The length is last - first + 1: "  Ab " has first 2 and last 3, which gives "Ab".
  std::string kept = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
  // The cast to unsigned char keeps tolower defined for bytes above 127.
  for (char& c : kept) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return kept;
}

// A failed deduplication falls back on the plain merge; the user learns why.
DeduplicationResult MergedAfterFailure(const std::vector<Issue>& issues, const std::string& why,
                                       Log* log) {
  DeduplicationResult merged = MergeSameFindings(issues);
  if (log) {
    // The counts are kept issues against input issues; for example, "12 of 15 kept" when three
    // repeats were merged.
    log->Warn("WARNING: Deduplication failed (" + why + "); merged the issues whose titles and " +
              "elements are the same: " + std::to_string(merged.issues.size()) + " of " +
              std::to_string(issues.size()) + " kept.");
  }
  return merged;
}

}  // namespace

ordered_json DescribeIssuesForDeduplication(const std::vector<Issue>& issues) {
  ordered_json described = ordered_json::array();
  for (std::size_t i = 0; i < issues.size(); ++i) {
    const IssueView view = issues[i].View();
    // index is the position in the input, and the answer's indices refer back to it.
    described.push_back({{"index", i},
                         {"title", view.Value(IssueField::kTitle, "Unknown Issue")},
                         {"audit", view.Value(IssueField::kAudit, "Unknown")},
                         {"tester", view.Value(IssueField::kTester, "Unknown")},
                         {"confidence", view.Value(IssueField::kConfidence, 0)},
                         {"priority", view.Value(IssueField::kPriority, 0)}});
  }
  return described;
}

DeduplicationResult MergeSameFindings(const std::vector<Issue>& issues) {
  DeduplicationResult result;
  // Keys are (title, elements) pairs after Normalised; the value is the group's position in
  // members.
  std::map<std::pair<std::string, std::string>, std::size_t> group_of;  // key -> groups index
  std::vector<std::vector<std::size_t>> members;
  for (std::size_t i = 0; i < issues.size(); ++i) {
    const IssueView view = issues[i].View();
    const auto key = std::make_pair(Normalised(view.Text(IssueField::kTitle, "")),
                                    Normalised(view.Text(IssueField::kPageElements, "")));
    // emplace inserts only for a new key; for a repeated key it returns the existing entry, whose
    // value points at that key's group.
    const auto [found, added] = group_of.emplace(key, members.size());
    if (added) {
      members.push_back({i});
      // The first issue of each key is the one kept, so the kept issues stay in input order.
      result.issues.push_back(issues[i]);
    } else {
      members[found->second].push_back(i);
    }
  }
  for (const std::vector<std::size_t>& group : members) {
    // A single-member group has no duplicates and writes no group entry.
    if (group.size() < 2) continue;
    ordered_json duplicates = ordered_json::array();
    // Members after the first are the duplicates: equal keys at 0, 3 and 7 give primary 0 and
    // duplicates [3, 7].
    for (std::size_t k = 1; k < group.size(); ++k) duplicates.push_back(group[k]);
    ordered_json entry = ordered_json::object();
    // Group ids are 1-based and count only the groups actually written.
    entry["group_id"] = result.groups.size() + 1;
    entry["primary_issue_index"] = group.front();
    entry["duplicate_issue_indices"] = std::move(duplicates);
    entry["reasoning"] = "The same title and page elements.";
    entry["group_title"] = issues[group.front()].View().Text(IssueField::kTitle, "");
    result.groups.push_back(std::move(entry));
  }
  return result;
}

DeduplicationResult ApplyDeduplication(const std::vector<Issue>& issues,
                                       const ordered_json& answer) {
  DeduplicationResult result;
  std::set<long long> kept;
  // An absent or non-array field contributes nothing, so an answer with neither field keeps no
  // issue.
  if (auto unique = answer.find("unique_issues"); unique != answer.end() && unique->is_array()) {
    for (const auto& index : *unique) KeepIndex(index, kept);
  }
  if (auto groups = answer.find("duplicate_groups"); groups != answer.end() && groups->is_array()) {
    // The answer's groups are copied as they stand, whatever shape their entries have.
    result.groups = *groups;
    for (const auto& group : *groups) {
      KeepIndex(
          group.is_object() ? group.value("primary_issue_index", ordered_json(0)) : ordered_json(0),
          kept);
    }
  }
  // Walking the input in order keeps the original order, and the set makes an index listed twice
  // keep its issue only once.
  for (std::size_t i = 0; i < issues.size(); ++i) {
    if (kept.contains(static_cast<long long>(i))) result.issues.push_back(issues[i]);
  }
  return result;
}

Task<DeduplicationResult> DeduplicateIssues(AiContext ai, const std::vector<Issue>& all_issues,
                                            std::optional<std::string> screenshot,
                                            const std::optional<std::string>& manager_prompt,
                                            Log* log) {
  // An empty list makes no request and prints nothing.
  if (all_issues.empty()) co_return DeduplicationResult{};
  Print("Analyzing " + std::to_string(all_issues.size()) + " issues for duplicates...", log, AGENT);
  std::optional<std::string> error;
  DeduplicationResult result;
  try {
    std::string prompt =
        DeduplicationPrompt(DescribeIssuesForDeduplication(all_issues), manager_prompt);
    std::string why_nothing;
    // unique_issues is passed as the required key, and why_nothing receives the reason when no
    // answer comes back.
    auto answer = co_await RequestObject(ai, std::move(prompt), screenshot,
                                         {.log = log ? log : &Log::Silent(),
                                          .failure = &why_nothing,
                                          .required_keys = {"unique_issues"}});
    if (!answer) {
      Print("Deduplication failed", log, AGENT);
      co_return MergedAfterFailure(all_issues, why_nothing, log);
    }
    result = ApplyDeduplication(all_issues, *answer);
  } catch (const CommandStopped&) {
    throw;  // a refused key or a spent budget ends the command
  } catch (const std::exception& failure) {
    error = failure.what();
  }
  // Any other exception, whether from building the prompt, from the request or from
  // ApplyDeduplication, ends in the plain merge with its message as the reason.
  if (error) {
    Print("Error in issue deduplication: " + *error, log, AGENT);
    co_return MergedAfterFailure(all_issues, *error, log);
  }
  Print("Deduplication completed successfully", log, AGENT);
  Print("  Found " + std::to_string(result.groups.size()) + " duplicate groups", log, AGENT);
  // The removed count is input minus kept, so it also counts issues the answer listed neither as
  // unique nor as a primary, not only group duplicates.
  Print(
      "  Removed " + std::to_string(all_issues.size() - result.issues.size()) + " duplicate issues",
      log, AGENT);
  co_return result;
}

}  // namespace vantrel
