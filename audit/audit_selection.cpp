/*
 * Turns a page's data and the run's flags into the ordered list of audit shards to launch.
 * GenerateElementGroups filters the page's element texts and slices them into fixed-size groups.
 * DetectedPageKinds and IsTruthy read a detection answer into the page-kind keys that SelectAudits
 * matches, and PageTypeLabel turns such a key into display text. SelectAudits then adds, in this
 * order, the enabled top-level basic audits, one audit per detected kind in the catalogue's launch
 * order, and one shard per group for each enabled element audit. The element shards are added only
 * when there is at least one group.
 */
#include "audit/audit_selection.h"

#include <algorithm>

#include "audit/audit_catalogue.h"

namespace vantrel {
namespace {

// Element texts of this length or more are dropped whole, not shortened.
constexpr std::size_t MAX_ELEMENT_CHARS = 500;
// The last group holds the remainder; for example, 23 elements give groups of 10, 10 and 3.
constexpr std::size_t ELEMENT_GROUP_SIZE = 10;

template <typename T>
bool HasItems(const std::optional<std::vector<T>>& records) {
  // False both when the field is absent and when it holds an empty list.
  return records && !records->empty();
}

}  // namespace

std::vector<ElementGroup> GenerateElementGroups(const PageData& page_data, int max_element_groups,
                                                int max_dom_elems) {
  std::vector<std::string> elements;
  if (const auto& elems = page_data.elems) {
    for (const auto& element : *elems) {
      // The cap counts kept elements only, so skipped non-text or overlong entries don't use it
      // up. A max_dom_elems of zero or less keeps nothing.
      if (static_cast<int>(elements.size()) >= max_dom_elems) break;
      // get_ref reads the text in place to test its length, and only a kept text is copied.
      if (element.is_string() && element.get_ref<const std::string&>().size() < MAX_ELEMENT_CHARS) {
        elements.push_back(element.get<std::string>());
      }
    }
  }
  std::vector<ElementGroup> groups;
  // Stops at max_element_groups even when elements remain; a limit of zero or less makes no group.
  for (std::size_t at = 0;
       at < elements.size() && static_cast<int>(groups.size()) < max_element_groups;
       at += ELEMENT_GROUP_SIZE) {
    // min keeps the last group's end inside the vector: with 23 elements and at = 20, end is begin
    // + 23, not begin + 30.
    auto end = elements.begin() +
               static_cast<std::ptrdiff_t>(std::min(at + ELEMENT_GROUP_SIZE, elements.size()));
    groups.emplace_back(elements.begin() + static_cast<std::ptrdiff_t>(at), end);
  }
  return groups;
}

bool IsTruthy(const ordered_json& value) {
  if (value.is_boolean()) return value.get<bool>();
  // The test is done on a double, so 0, 0.0 and -0.0 all count as false.
  if (value.is_number()) return value.get<double>() != 0;
  if (value.is_string()) return !value.get_ref<const std::string&>().empty();
  if (value.is_array() || value.is_object()) return !value.empty();
  // Null and any other kind of value count as false.
  return false;
}

std::vector<std::string> DetectedPageKinds(const ordered_json& answer) {
  std::vector<std::string> detected;
  if (!answer.is_object()) return detected;
  for (const auto& [key, value] : answer.items()) {
    // These two keys describe the answer rather than a page kind, so they are skipped even when
    // truthy.
    if (key == "confidence" || key == "reasoning") continue;
    if (IsTruthy(value)) detected.push_back(key);
  }
  return detected;
}

std::string PageTypeLabel(const std::string& key) {
  // 9 is the length of the "contains_" prefix; a key without that prefix keeps its whole text.
  std::string label = key.starts_with("contains_") ? key.substr(9) : key;
  std::replace(label.begin(), label.end(), '_', ' ');
  return label;
}

bool IncludeBasicAudit(const std::string& check, const Flags& flags, const PageData& page_data) {
  // Element checks are left out here because SelectAudits adds them once per element group in its
  // last loop.
  if (!flags.Enabled(check) || IsElementCheck(check)) return false;
  if (check == "console-logs") return HasItems(page_data.console);
  if (check == "network-traffic") return HasItems(page_data.network_traffic);
  return true;
}

AuditSelection SelectAudits(const Flags& flags, const PageData& page_data,
                            const std::vector<std::string>& detected_kinds,
                            std::size_t element_groups) {
  AuditSelection selection;
  for (const auto& basic : BASIC_CHECKS) {
    if (IncludeBasicAudit(std::string(basic.check), flags, page_data)) {
      // Group 0 marks a shard that is not tied to an element group.
      selection.shards.push_back({std::string(basic.audit), 0});
      ++selection.basic_audits;
    }
  }
  // Walking the catalogue's order rather than detected_kinds fixes the launch order, and it
  // ignores detected keys that the order does not list.
  for (std::string_view key : PAGE_TYPE_LAUNCH_ORDER) {
    if (std::find(detected_kinds.begin(), detected_kinds.end(), key) == detected_kinds.end())
      continue;
    // PageTypeAudit's result is dereferenced unchecked, so every key in the launch order must map
    // to an audit.
    selection.shards.push_back({std::string(*PageTypeAudit(key)), 0});
    ++selection.page_type_audits;
  }
  // Without element groups, no element shard is added and element_audits stays 0.
  if (element_groups == 0) return selection;
  for (const auto& basic : BASIC_CHECKS) {
    if (!IsElementCheck(basic.check) || !flags.Enabled(std::string(basic.check))) continue;
    // Groups are numbered from 1, matching the shard.group - 1 index that BuildShardRequest uses.
    for (std::size_t group = 1; group <= element_groups; ++group) {
      selection.shards.push_back({std::string(basic.audit), static_cast<int>(group)});
    }
    // Counted once per audit, not per shard: 3 groups and 2 enabled element audits add 6 shards
    // but bring element_audits to 2.
    ++selection.element_audits;
  }
  return selection;
}

}  // namespace vantrel
