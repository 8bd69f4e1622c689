// The site's findings: a fault on many pages (a header without a label, a
// low-contrast footer) is one finding that lists its pages. Rule findings
// merge by rule and element, AI findings by a fingerprint of the finding
// and its element; in both, the parts of an element that change from page
// to page (numbers in ids and texts, link targets) are left out first.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "support/json.h"
#include "support/json_fields.h"

namespace vantrel {

// What one checked page found.
struct PageFindings {
  std::string label;
  std::string url;
  std::vector<ordered_json> reviewed_issues;  // the Issue records that passed review
  std::vector<ordered_json> rule_issues;      // rule_issues.json's records
};

struct FindingPage {
  std::string label;
  std::string url;
};

struct SiteFinding {
  std::string key;  // what it was merged on: the same on every read of the pages
  // The first page's record; a rule finding's holds the one element merged on.
  ordered_json issue;
  bool rule_based = false;
  std::vector<FindingPage> pages;  // in the order of the pages given
};

// An element's selector or HTML without what differs between pages: digit
// runs in ids, classes and text become "0", href, src, srcset and action
// values are emptied, blanks are collapsed. Tag names and attribute names
// stay, so <h1> and <h2> remain apart.
std::string ElementShape(const std::string& selector_or_html);

// One finding per rule and element shape (a rule issue's elements each
// stand alone) and one per AI fingerprint, the most urgent first, then those
// on more pages; a page appears once in a finding's pages.
std::vector<SiteFinding> MergedFindings(const std::vector<PageFindings>& pages);

// The AI findings that look alike (their titles share at least half of
// their words), as groups of indices into findings in their order, each of
// at most max_size: the only candidates the AI deduplication is asked
// about, so no request carries every issue of the site.
std::vector<std::vector<std::size_t>> LookAlikeGroups(const std::vector<SiteFinding>& findings,
                                                      std::size_t max_size);

// Findings that the AI deduplication found to be one, as site_duplicates.json
// of the site folder keeps them: the duplicates' pages join the primary's,
// and the duplicates go.
inline constexpr const char* SITE_DUPLICATES_FILE = "site_duplicates.json";
struct FindingMerge {
  std::string primary;  // SiteFinding::key
  std::vector<std::string> duplicates;
};
void ApplyFindingMerges(std::vector<SiteFinding>& findings,
                        const std::vector<FindingMerge>& merges);

void FromJson(const ordered_json& value, FindingMerge& out, const JsonPath& path);
ordered_json ToJson(const FindingMerge& merge);

}  // namespace vantrel
