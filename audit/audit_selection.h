// Which audits one run of the issue checker launches, in launch order: the
// basic audits the flags enable (console and traffic audits only when the
// page has such data), the page-type audits of the detected page kinds, and
// one shard per element group for each enabled element audit.
#pragma once

#include <string>
#include <vector>

#include "audit/flags.h"
#include "page/page_data.h"
#include "support/json.h"

namespace vantrel {

using ElementGroup = std::vector<std::string>;

// The element descriptions that are texts shorter than 500 characters, cut
// to the first max_dom_elems, in groups of 10, of which the first
// max_element_groups are kept.
std::vector<ElementGroup> GenerateElementGroups(const PageData& page_data, int max_element_groups,
                                                int max_dom_elems);

// True, a non-zero number, a non-empty text, list or object.
bool IsTruthy(const ordered_json& value);

// The keys of a detection answer that count as detected, in answer order
// (confidence and reasoning never count). Nothing for a non-object answer.
std::vector<std::string> DetectedPageKinds(const ordered_json& answer);

// "contains_search_box" -> "search box".
std::string PageTypeLabel(const std::string& key);

// Whether a top-level (non-element) basic check runs on this page.
bool IncludeBasicAudit(const std::string& check, const Flags& flags, const PageData& page_data);

struct Shard {
  std::string audit;
  int group = 0;  // 1-based element group of an element audit, else 0
};

struct AuditSelection {
  std::vector<Shard> shards;
  int basic_audits = 0;    // top-level basic audits
  int element_audits = 0;  // element audits that run (each once per group)
  int page_type_audits = 0;
};

AuditSelection SelectAudits(const Flags& flags, const PageData& page_data,
                            const std::vector<std::string>& detected_kinds,
                            std::size_t element_groups);

}  // namespace vantrel
