/*
 * Builds one RuleIssue per axe-core violation object and reads stored rule issues back from a run
 * folder. RuleIssues takes the engine version from testEngine and passes each violation, with its
 * index, to Issue. Issue gathers WCAG criteria and level names from the tags and a capped list of
 * elements from the nodes, then composes the title, explanation, suggested fix and routing fields
 * from them. A screenshot path is attached only when a file with that index-and-rule name exists
 * under the run directory. ReadRuleIssues returns nothing for a missing file, raises for a
 * non-list, and drops entries that are not objects.
 */
#include "audit/rule_issues.h"

#include <algorithm>
#include <cctype>

#include "page/rule_checks.h"
#include "support/errors.h"
#include "support/json_fields.h"
#include "support/json_write.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// Returns a reference to the field when it is an array. Otherwise it returns one shared static
// empty array: when the input is not an object, lacks the key, or holds something else there. The
// static keeps the returned reference valid after the call.
const ordered_json& ArrayField(const ordered_json& object, const char* key) {
  static const ordered_json EMPTY = ordered_json::array();
  if (!object.is_object()) return EMPTY;
  const auto found = object.find(key);
  return found != object.end() && found->is_array() ? *found : EMPTY;
}

// True only for a non-empty run of ASCII digits, so a bare "wcag" is never a criterion. The cast
// through unsigned char keeps isdigit defined for bytes above 127.
bool AllDigits(const std::string& text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// "wcag21aa" -> "WCAG 2.1 AA", "best-practice" -> "Best practice"; "" for others.
std::string LevelName(const std::string& tag) {
  if (tag == "best-practice") return "Best practice";
  if (!tag.starts_with("wcag2")) return "";
  // Example: "wcag21aa" leaves "1aa", the digit makes version "2.1", and "aa" gives "WCAG 2.1 AA".
  // "wcag2a" has no digit, keeps "2.0" and gives "WCAG 2.0 A".
  std::string rest = tag.substr(5);
  std::string version = "2.0";
  if (!rest.empty() && std::isdigit(static_cast<unsigned char>(rest[0]))) {
    version = std::string("2.") + rest[0];
    rest = rest.substr(1);
  }
  // Only levels A and AA are named; "wcag2aaa" leaves "aaa" and gives "".
  if (rest != "a" && rest != "aa") return "";
  std::string level = rest;
  std::transform(level.begin(), level.end(), level.begin(), ::toupper);
  return "WCAG " + version + " " + level;
}

std::string Joined(const std::vector<std::string>& parts, const std::string& separator) {
  std::string text;
  for (const auto& part : parts) text += (text.empty() ? "" : separator) + part;
  return text;
}

std::vector<RuleElement> Elements(const ordered_json& nodes) {
  std::vector<RuleElement> elements;
  for (const auto& node : nodes) {
    // The check comes before the push, so exactly MAX_RULE_ELEMENTS are kept at most. Non-object
    // nodes are skipped without counting toward the cap. elements_total in Issue still counts
    // every node.
    if (elements.size() == MAX_RULE_ELEMENTS) break;
    if (!node.is_object()) continue;
    const ordered_json target = ValueOr(node, "target", ordered_json::array());
    elements.push_back({.selector = SelectorText(target),
                        .target = target,
                        .html = FieldText(node, "html", ""),
                        .failure_summary = FieldText(node, "failureSummary", "")});
  }
  return elements;
}

// The level names of the tags that name one, in their order.
std::vector<std::string> LevelNames(const ordered_json& tags) {
  std::vector<std::string> levels;
  for (const auto& tag : tags) {
    // Non-string tags and tags LevelName does not recognise are dropped. Repeats are kept, in tag
    // order.
    const std::string level = tag.is_string() ? LevelName(tag.get<std::string>()) : "";
    if (!level.empty()) levels.push_back(level);
  }
  return levels;
}

std::string WhyFix(const std::vector<std::string>& criteria,
                   const std::vector<std::string>& levels) {
  // With no criteria the generic best-practice sentence is used, even when a level tag exists.
  // Example: criteria {"1.4.3"} and levels {"WCAG 2.0 AA"} give "Required by WCAG 2.0 AA, success
  // criterion 1.4.3."; with no level the text names only "WCAG".
  return criteria.empty()
             ? "An accessibility best practice that assistive technology relies on."
             : "Required by " + (levels.empty() ? std::string("WCAG") : levels.front()) +
                   ", success criterion " + Joined(criteria, ", ") + ".";
}

RuleIssue Issue(const ordered_json& violation, std::size_t index, const std::string& engine,
                const RulePage& page) {
  const std::string rule_id = FieldText(violation, "id", "unknown-rule");
  const std::string impact = FieldText(violation, "impact", "");
  const ordered_json& tags = ArrayField(violation, "tags");
  const std::vector<std::string> criteria = WcagCriteria(tags);
  const std::vector<std::string> levels = LevelNames(tags);
  const ordered_json& nodes = ArrayField(violation, "nodes");
  std::vector<RuleElement> elements = Elements(nodes);
  std::vector<std::string> element_lines;
  for (const auto& element : elements)
    element_lines.push_back(element.selector + ": " + element.html);
  const std::string help = FieldText(violation, "help", rule_id);
  // Counts every node, not only the capped elements: 1 gives "1 element", 0 gives "0 elements".
  const std::string count =
      std::to_string(nodes.size()) + (nodes.size() == 1 ? " element" : " elements");
  const std::string why_fix = WhyFix(criteria, levels);
  // The first kept element's failure summary is the fix. The help text stands in when there are no
  // elements, and again below when that summary is empty.
  const std::string suggested = elements.empty() ? help : elements.front().failure_summary;

  // The type list is "Accessibility" followed by the level names in tag order, e.g.
  // {"Accessibility", "WCAG 2.0 A"}.
  std::vector<std::string> types = {"Accessibility"};
  types.insert(types.end(), levels.begin(), levels.end());

  RuleIssue issue{.title = help,
                  .type = std::move(types),
                  .priority = PriorityOfImpact(impact),
                  .why_a_bug = FieldText(violation, "description", help) + " (" + count + ").",
                  .suggested_fix = suggested.empty() ? help : suggested,
                  .why_fix = why_fix,
                  .engineer = "Frontend Engineer",
                  .page_elements = Joined(element_lines, "\n"),
                  .tester = RULE_TESTER,
                  .audit = RULE_TESTER,
                  .test_source = engine,
                  .byline = engine,
                  .app = page.app,
                  .url = page.url,
                  .rule_id = rule_id,
                  .impact = impact,
                  .wcag = criteria,
                  .tags = tags,
                  .help = help,
                  .help_url = FieldText(violation, "helpUrl", ""),
                  .elements = std::move(elements),
                  .elements_total = static_cast<std::int64_t>(nodes.size())};
  // The name uses the violation's position in the full violations array, which also counts skipped
  // non-object entries.
  const std::string screenshot =
      std::string(RULE_SCREENSHOTS_FOLDER) + "/" + RuleScreenshotName(index, rule_id);
  std::error_code error;
  // With the error_code overload, an unreadable path yields false instead of throwing and leaves
  // screenshot unset.
  if (fs::is_regular_file(page.run_dir / screenshot, error)) issue.screenshot = screenshot;
  return issue;
}

}  // namespace

// Searches IMPACT_PRIORITIES linearly. An unknown or empty impact recurses once with "moderate",
// which the table holds, so it ends at 5.
int PriorityOfImpact(const std::string& impact) {
  for (const auto& [name, priority] : IMPACT_PRIORITIES) {
    if (impact == name) return priority;
  }
  return PriorityOfImpact("moderate");
}

std::vector<std::string> WcagCriteria(const ordered_json& tags) {
  std::vector<std::string> criteria;
  if (!tags.is_array()) return criteria;
  for (const auto& tag : tags) {
    if (!tag.is_string()) continue;
    const std::string& text = tag.get_ref<const std::string&>();
    // wcag + principle digit + guideline digit + criterion number.
    if (!text.starts_with("wcag") || text.size() < 7 || !AllDigits(text.substr(4))) continue;
    criteria.push_back(text.substr(4, 1) + "." + text.substr(5, 1) + "." + text.substr(6));
  }
  return criteria;
}

std::string SelectorText(const ordered_json& target) {
  std::vector<std::string> documents;
  // A non-array target is wrapped so a bare selector is handled as a one-document target. For
  // ["f", ["h", "s"]] the result is f >> h >>> s, with each piece as ValueText renders it.
  for (const auto& part : target.is_array() ? target : ordered_json::array({target})) {
    if (part.is_array()) {
      std::vector<std::string> steps;
      for (const auto& step : part) steps.push_back(ValueText(step));
      documents.push_back(Joined(steps, " >>> "));
    } else {
      documents.push_back(ValueText(part));
    }
  }
  return Joined(documents, " >> ");
}

std::vector<RuleIssue> RuleIssues(const ordered_json& axe_results, const RulePage& page) {
  // A missing testEngine becomes an empty object, so the version falls back to "".
  const ordered_json engine_info = ValueOr(axe_results, "testEngine", ordered_json::object());
  const std::string engine = "axe-core " + FieldText(engine_info, "version", "");
  std::vector<RuleIssue> issues;
  const ordered_json& violations = ArrayField(axe_results, "violations");
  // Indexes rather than iterates so each issue's screenshot name matches its position; skipped
  // non-objects still advance the index.
  for (std::size_t index = 0; index < violations.size(); ++index) {
    if (violations[index].is_object())
      issues.push_back(Issue(violations[index], index, engine, page));
  }
  return issues;
}

std::vector<ordered_json> ReadRuleIssues(const fs::path& run_dir) {
  const fs::path file = run_dir / RULE_ISSUES_FILE;
  std::error_code error;
  // symlink_status makes a dangling link count as present, so it goes on to ReadJsonFile instead
  // of reading as "no rule issues".
  if (!fs::exists(fs::symlink_status(file, error))) return {};
  const ordered_json issues = ReadJsonFile(file);
  if (!issues.is_array()) throw Error("Not a list of issues: " + file.string());
  std::vector<ordered_json> listed;
  for (const auto& issue : issues) {
    if (issue.is_object()) listed.push_back(issue);
  }
  return listed;
}

}  // namespace vantrel
