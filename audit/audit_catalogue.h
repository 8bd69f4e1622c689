// The catalogue of audits: the fifteen basic checks with the audit each one
// governs, the page kinds that page-type detection asks about with the audit
// each launches, and the lookup from an audit name to its text.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace vantrel {

using AuditTextBuilder = std::string_view (*)();

struct BasicCheck {
  std::string_view check;  // lower case with hyphens, as shown and accepted
  std::string_view audit;
};

// In the order of the check flags, which is also the launch order.
extern const std::array<BasicCheck, 15> BASIC_CHECKS;

// The three checks that run once per element group instead of once per page.
bool IsElementCheck(std::string_view check);

struct PageKind {
  std::string_view key;          // detection answer key, e.g. "contains_form"
  std::string_view description;  // how the detection prompt names the kind
  std::string_view audit;        // empty: detected but launches no audit
};

// In the order the detection prompt lists them.
extern const std::array<PageKind, 26> PAGE_KINDS;

// The keys of the page-type audits in their launch order.
extern const std::array<std::string_view, 25> PAGE_TYPE_LAUNCH_ORDER;

// The audit name that a detection key launches, if any.
std::optional<std::string_view> PageTypeAudit(std::string_view key);

// The text builder of an audit, by audit name.
std::optional<AuditTextBuilder> AuditText(std::string_view audit);

}  // namespace vantrel
