/*
 * Asks the AI deduplication about each look-alike group of a site folder's findings and turns its
 * answers into FindingMerge records. FindSiteDuplicates reads the folder's summary, builds the
 * groups and runs one request per group, with at most MAX_DEDUPLICATIONS_IN_FLIGHT at once. Each
 * request maps the answer's issue indices back to finding keys through MergesOf. All merges are
 * then concatenated and written to the site folder.
 */
#include "site/site_ai_merge.h"

#include <set>

#include "audit/deduplication.h"
#include "site/site_summary.h"
#include "support/async_semaphore.h"
#include "support/fan_out.h"
#include "support/json_write.h"

namespace vantrel {
namespace {

// An index of the answer within a group of size findings; nothing for
// another value.
std::optional<std::size_t> GroupIndex(const ordered_json& value, std::size_t size) {
  // Only integers within [0, size) name a finding. Anything else, such as 1.0, a string or -1, is
  // rejected rather than clamped.
  if (!value.is_number_integer()) return std::nullopt;
  const auto index = value.get<long long>();
  if (index < 0 || static_cast<std::size_t>(index) >= size) return std::nullopt;
  return static_cast<std::size_t>(index);
}

// The answer's duplicate groups as merges of the findings' keys.
std::vector<FindingMerge> MergesOf(const ordered_json& groups,
                                   const std::vector<const SiteFinding*>& asked) {
  std::vector<FindingMerge> merges;
  for (const ordered_json& group : groups) {
    if (!group.is_object()) continue;
    // A group without its primary keeps the first, as the page's deduplication does.
    const auto primary =
        GroupIndex(group.value("primary_issue_index", ordered_json(0)), asked.size());
    // An out-of-range or non-integer primary index drops the whole group, duplicates included.
    if (!primary) continue;
    FindingMerge merge{.primary = asked[*primary]->key, .duplicates = {}};
    for (const ordered_json& index :
         group.value("duplicate_issue_indices", ordered_json::array())) {
      const auto duplicate = GroupIndex(index, asked.size());
      // An index equal to the primary is dropped, so a group naming only its primary yields no
      // merge.
      if (duplicate && *duplicate != *primary) merge.duplicates.push_back(asked[*duplicate]->key);
    }
    if (!merge.duplicates.empty()) merges.push_back(std::move(merge));
  }
  return merges;
}

}  // namespace

Task<std::vector<FindingMerge>> FindSiteDuplicates(AiContext ai,
                                                   const std::filesystem::path& site_dir,
                                                   Log* log) {
  const SiteSummary site = ReadSiteSummary(site_dir, {.ai_merges = false});
  const std::vector<std::vector<std::size_t>> groups =
      LookAlikeGroups(site.findings, MAX_LOOK_ALIKE);
  AsyncSemaphore semaphore(MAX_DEDUPLICATIONS_IN_FLIGHT);
  const std::vector<std::vector<FindingMerge>> answered =
      co_await FanOut<std::vector<FindingMerge>>(
          groups.size(), semaphore, [&](std::size_t g) -> Task<std::vector<FindingMerge>> {
            // asked and issues are filled in the same order, so an index in the AI's answer points
            // at the matching SiteFinding in asked.
            std::vector<const SiteFinding*> asked;
            std::vector<Issue> issues;
            for (const std::size_t i : groups[g]) {
              asked.push_back(&site.findings[i]);
              Issue issue;
              FromJson(site.findings[i].issue, issue, JsonPath("finding"));
              issues.push_back(std::move(issue));
            }
            const DeduplicationResult result =
                co_await DeduplicateIssues(ai, issues, std::nullopt, std::nullopt, log);
            co_return MergesOf(result.groups, asked);
          });
  std::vector<FindingMerge> merges;
  for (const std::vector<FindingMerge>& group : answered) {
    merges.insert(merges.end(), group.begin(), group.end());
  }
  // Written even when no merge was found, so the file then holds an empty list.
  WriteJsonFile(site_dir / SITE_DUPLICATES_FILE, ToJson(merges));
  co_return merges;
}

}  // namespace vantrel
