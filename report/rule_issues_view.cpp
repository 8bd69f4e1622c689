/*
 * Builds the display values of the accessibility rule-issue section and connects AI findings to
 * the rule violations they touch. RuleIssuesView turns each object in the rule issues into a card
 * through Card, numbering anchors "rule-1", "rule-2", … over objects only. It also tallies impacts
 * into filter options, ordered as IMPACTS lists them. LinkRuleViolations walks the AI issues
 * beside their already-built cards and asks PointsAtRuleElement about every rule issue. It repeats
 * the same object-only numbering, so each link's anchor lands on the card RuleIssuesView made.
 * PointsAtRuleElement looks for the text marks from ElementMarks inside the AI issue's element
 * text.
 */
#include "report/rule_issues_view.h"

#include <algorithm>
#include <cctype>
#include <regex>
#include <string>
#include <vector>

#include "page/rule_checks.h"
#include "records/issue_view.h"
#include "report/report_view.h"
#include "support/file_url.h"
#include "support/json_fields.h"

namespace vantrel::report {
namespace {

namespace fs = std::filesystem;

// The engine's impacts, most severe first, with the report's band colour.
struct Impact {
  const char* key;
  const char* name;
  const char* band;
};
// The array order is the order of the impact filter options; entry 2 ("moderate") doubles as the
// fallback in ImpactOf.
constexpr Impact IMPACTS[] = {{"critical", "Critical", "critical"},
                              {"serious", "Serious", "high"},
                              {"moderate", "Moderate", "medium"},
                              {"minor", "Minor", "low"}};

// A missing, empty or unknown impact key yields the moderate entry, so every card gets a name and
// a band.
const Impact& ImpactOf(const std::string& key) {
  for (const Impact& impact : IMPACTS) {
    if (key == impact.key) return impact;
  }
  return IMPACTS[2];
}

std::string Lower(std::string text) {
  // Each byte is cast to unsigned char before std::tolower, because a negative char value is
  // undefined input for it.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The issue's own screenshot when it is one of the run's rule screenshots.
std::string RuleScreenshot(const ordered_json& issue, const fs::path& out_dir) {
  const std::string own = FieldText(issue, "screenshot", "");
  const std::string prefix = std::string(RULE_SCREENSHOTS_FOLDER) + "/";
  // Only a path that starts with the rule screenshots folder and a slash is considered; any other
  // screenshot gives "".
  if (!own.starts_with(prefix)) return "";
  const std::string name = own.substr(prefix.size());
  // The name must be non-empty, must not start with '.', and may hold only letters, digits, '-',
  // '_' and '.'. With no slash it names a file directly inside the folder, and ".." fails the
  // leading-dot test.
  const bool plain =
      !name.empty() && name[0] != '.' && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '-' || c == '_' || c == '.';
      });
  std::error_code error;
  // The error_code overload does not throw; a filesystem error counts as no file and gives "".
  if (!plain || !fs::is_regular_file(out_dir / RULE_SCREENSHOTS_FOLDER / name, error)) return "";
  return FileUrl(fs::absolute(out_dir / RULE_SCREENSHOTS_FOLDER / name).lexically_normal());
}

ordered_json Card(const ordered_json& issue, std::size_t index, const fs::path& out_dir) {
  const IssueView view(issue);
  const Impact& impact = ImpactOf(FieldText(issue, "impact", ""));
  ordered_json elements = ordered_json::array();
  for (const auto& element : ValueOr(issue, "elements", ordered_json::array())) {
    elements.push_back({{"selector", FieldText(element, "selector", "")},
                        {"html", FieldText(element, "html", "")}});
  }
  // The total defaults to the listed count. With elements_total 7 and 3 listed elements, more is
  // 4; a total below the listed count makes more negative, and the card shows 0.
  const double total = NumberField(issue, "elements_total", static_cast<double>(elements.size()));
  const long long more = static_cast<long long>(total) - static_cast<long long>(elements.size());
  std::string wcag;
  for (const auto& criterion : ValueOr(issue, "wcag", ordered_json::array())) {
    // Criteria are joined with ", ", so ["1.4.3", "4.1.2"] becomes "1.4.3, 4.1.2".
    wcag += (wcag.empty() ? "" : ", ") + ValueText(criterion);
  }
  ordered_json levels = ordered_json::array();
  // Every string type except the generic "Accessibility" becomes a level badge; non-string entries
  // are dropped.
  for (const auto& type : view.Value(IssueField::kType, ordered_json::array())) {
    if (type.is_string() && type != "Accessibility") levels.push_back({{"name", type}});
  }
  const std::string help_url = FieldText(issue, "help_url", "");
  const std::string image = RuleScreenshot(issue, out_dir);
  // index is the number of cards made so far, so anchors are 1-based over the object entries that
  // LinkRuleViolations counts the same way.
  return {{"anchor", "rule-" + std::to_string(index + 1)},
          {"rule_id", FieldText(issue, "rule_id", "")},
          {"title", view.Text(IssueField::kTitle, "")},
          {"description", view.Text(IssueField::kWhyABug, "")},
          {"fix", FieldText(issue, "suggested_fix", "")},
          {"impact", impact.key},
          {"impact_name", impact.name},
          {"band", impact.band},
          {"priority", ValueText(view.Value(IssueField::kPriority, "–"))},
          {"wcag", wcag},
          {"has_wcag", !wcag.empty()},
          {"levels", levels},
          {"help_link", SafeLink(help_url)},
          {"has_help_link", !SafeLink(help_url).empty()},
          {"elements", elements},
          {"more_elements", more > 0 ? more : 0},
          {"has_more_elements", more > 0},
          {"image", image},
          {"has_image", !image.empty()}};
}

bool IsAccessibilityIssue(const ordered_json& issue) {
  // The audit name and all types are lowercased into one text, so "accessib" matches both
  // "accessibility" and "element-accessibility".
  std::string labels = Lower(FieldText(issue, "audit", ""));
  for (const auto& type : IssueView(issue).Value(IssueField::kType, ordered_json::array())) {
    labels += " " + Lower(ValueText(type));
  }
  return labels.find("accessib") != std::string::npos || labels.find("wcag") != std::string::npos;
}

// The texts by which an AI answer can name the element.
std::vector<std::string> ElementMarks(const ordered_json& element) {
  std::vector<std::string> marks;
  const std::string html = FieldText(element, "html", "");
  // The pattern is static, so it is compiled once; group 1 is the quoted id value.
  static const std::regex ID(R"(\bid\s*=\s*["']([^"']+)["'])");
  std::smatch id;
  if (std::regex_search(html, id, ID)) {
    marks.push_back("#" + id[1].str());
    marks.push_back("id=\"" + id[1].str() + "\"");
    marks.push_back("id='" + id[1].str() + "'");
  }
  // A selector that names more than a tag ("html", "img") tells elements apart.
  const std::string selector = FieldText(element, "selector", "");
  if (selector.find_first_of("#.[") != std::string::npos) marks.push_back(selector);
  const std::size_t tag_end = html.find('>');
  // The opening tag counts only when a space comes before the first '>', i.e. it has attributes:
  // '<img src="a.png">x' gives '<img src="a.png">'. When there is no space, find returns npos,
  // which is never below tag_end.
  if (tag_end != std::string::npos && html.find(' ') < tag_end) {
    marks.push_back(html.substr(0, tag_end + 1));
  }
  return marks;
}

}  // namespace

// Input that is not an array gives an empty section with has_rules false.
ordered_json RuleIssuesView(const ordered_json& rule_issues, const fs::path& out_dir) {
  ordered_json cards = ordered_json::array();
  ordered_json rule_options = ordered_json::array();
  std::vector<std::string> impacts_seen;
  if (rule_issues.is_array()) {
    for (const auto& issue : rule_issues) {
      if (!issue.is_object()) continue;
      ordered_json card = Card(issue, cards.size(), out_dir);
      // One option is added per card, so a rule id repeats when several issues share it.
      rule_options.push_back({{"key", card["rule_id"]}, {"name", card["rule_id"]}});
      impacts_seen.push_back(card["impact"].get<std::string>());
      cards.push_back(std::move(card));
    }
  }
  ordered_json impact_options = ordered_json::array();
  for (const Impact& impact : IMPACTS) {
    // An impact appears as an option only when at least one card has it, and its count is the
    // number of such cards.
    const auto count = std::count(impacts_seen.begin(), impacts_seen.end(), impact.key);
    if (count > 0) {
      impact_options.push_back({{"key", impact.key}, {"name", impact.name}, {"count", count}});
    }
  }
  return {{"has_rules", !cards.empty()},
          {"count", cards.size()},
          {"cards", cards},
          {"impact_options", impact_options},
          {"rule_options", rule_options}};
}

bool PointsAtRuleElement(const ordered_json& ai_issue, const ordered_json& rule_issue) {
  if (!IsAccessibilityIssue(ai_issue)) return false;
  const std::string named = FieldText(ai_issue, "possibly_relevant_page_elements", "");
  // An AI issue that names no elements is never linked.
  if (named.empty()) return false;
  for (const auto& element : ValueOr(rule_issue, "elements", ordered_json::array())) {
    for (const std::string& mark : ElementMarks(element)) {
      // The first mark found anywhere in the named text is enough for a link.
      if (named.find(mark) != std::string::npos) return true;
    }
  }
  return false;
}

void LinkRuleViolations(ordered_json& issue_cards, const ordered_json& ai_issues,
                        const ordered_json& rule_issues) {
  // A missing rule_issues array is not checked here; the inner loop then iterates over an empty
  // array.
  if (!issue_cards.is_array() || !ai_issues.is_array()) return;
  std::size_t card = 0;
  for (const auto& issue : ai_issues) {
    if (!issue.is_object()) continue;  // the cards leave these out too
    // Stops once every card is used, so extra AI issues never index past the cards.
    if (card == issue_cards.size()) break;
    ordered_json links = ordered_json::array();
    std::size_t rule_index = 0;
    for (const auto& rule_issue : rule_issues.is_array() ? rule_issues : ordered_json::array()) {
      if (!rule_issue.is_object()) continue;
      // Non-object rule issues are skipped before counting, matching the anchor numbering in
      // RuleIssuesView.
      ++rule_index;
      if (PointsAtRuleElement(issue, rule_issue)) {
        links.push_back({{"anchor", "rule-" + std::to_string(rule_index)},
                         {"rule_id", FieldText(rule_issue, "rule_id", "")}});
      }
    }
    // Every visited card gets both fields, even when it has no links.
    issue_cards[card]["has_rule_links"] = !links.empty();
    issue_cards[card]["rule_links"] = std::move(links);
    ++card;
  }
}

}  // namespace vantrel::report
