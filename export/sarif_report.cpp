/*
 * Builds a SARIF 2.1.0 log from issue records and writes it as a result file. SarifLog walks the
 * findings in order, giving each new rule id one entry in the driver's rules and each finding one
 * result that points at that entry by index. Rule ids come from the audit name, or for rule_based
 * issues from the engine's rule id. WriteSarifReport reads the run's findings and, when a baseline
 * comparison was stored, tags each result with its baseline state and appends the baseline's fixed
 * issues as absent results.
 */
#include "export/sarif_report.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <map>

#include "export/baseline_comparison.h"
#include "export/result_file.h"
#include "records/issue_view.h"
#include "support/json_fields.h"
#include "support/json_write.h"
#include "support/url_validation.h"
#include "support/version.h"

namespace vantrel {
namespace {

constexpr const char* SARIF_SCHEMA = "https://json.schemastore.org/sarif-2.1.0.json";
constexpr const char* FINGERPRINT_KEY = "vantrelIssue/v1";

// "Accessibility Audit" -> "accessibility-audit".
std::string RuleId(const std::string& audit) {
  std::string id;
  for (unsigned char c : audit) {
    // Each run of other characters becomes one '-', none at the start, and trailing ones are
    // trimmed, so " Color/Contrast!" gives "color-contrast"; a text without letters or digits
    // gives "issue".
    if (std::isalnum(c)) {
      id += static_cast<char>(std::tolower(c));
    } else if (!id.empty() && id.back() != '-') {
      id += '-';
    }
  }
  while (!id.empty() && id.back() == '-') id.pop_back();
  return id.empty() ? "issue" : id;
}

// "Accessibility Audit" -> "AccessibilityAudit".
std::string RuleName(const std::string& audit) {
  std::string name;
  bool word_start = true;
  for (unsigned char c : audit) {
    if (!std::isalnum(c)) {
      word_start = true;
      continue;
    }
    // Only the first character of a word is raised and the rest keep their case, so "image-alt"
    // gives "ImageAlt" and "ARIA roles" gives "ARIARoles".
    name += static_cast<char>(word_start ? std::toupper(c) : c);
    word_start = false;
  }
  return name.empty() ? "Issue" : name;
}

// FNV-1a: stable across runs and builds, so code scanning can match an
// issue found again to its earlier alert.
std::string Fingerprint(const std::string& text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  char hex[17];
  // Sixteen lower-case, zero-padded hex digits of the 64-bit hash.
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return hex;
}

bool IsRuleBased(const ordered_json& issue) {
  const auto marker = issue.find("rule_based");
  // Only a JSON true counts; a missing key, false or a string such as "true" does not.
  return marker != issue.end() && *marker == true;
}

// "axe/image-alt": the accessibility rule engine's own rule id.
std::string EngineRuleId(const ordered_json& issue) {
  return "axe/" + FieldText(issue, "rule_id", "unknown-rule");
}

// The engine's rule with its help address, so code scanning links to it.
ordered_json EngineRule(const ordered_json& issue, const std::string& id) {
  const std::string help = FieldText(issue, "help", id);
  ordered_json tags = ordered_json::array({"vantrel", "accessibility"});
  // Only string entries of wcag become tags, each as "WCAG <entry>"; a missing wcag adds none.
  for (const auto& criterion : ValueOr(issue, "wcag", ordered_json::array())) {
    if (criterion.is_string()) tags.push_back("WCAG " + criterion.get<std::string>());
  }
  ordered_json rule = ordered_json::object();
  rule["id"] = id;
  rule["name"] = RuleName(FieldText(issue, "rule_id", "rule"));
  rule["shortDescription"] = {{"text", help}};
  const std::string help_url = FieldText(issue, "help_url", "");
  // helpUri and the help text naming it are set only for a URL that ValidateUrl accepts; otherwise
  // the rule has just its short description.
  if (ValidateUrl(help_url)) {
    rule["helpUri"] = help_url;
    rule["help"] = {{"text", help + " (" + help_url + ")"}};
  }
  rule["properties"] = {{"tags", std::move(tags)}};
  return rule;
}

std::string IssueUrl(const ordered_json& issue, const std::string& page_url) {
  const std::optional<std::string> own = NonEmptyText(issue, "url");
  // An empty, missing or rejected own url falls back to page_url.
  return own && ValidateUrl(*own) ? *own : page_url;
}

ordered_json Properties(const ordered_json& issue) {
  ordered_json properties = ordered_json::object();
  const auto copy = [&](const char* from, const char* to) {
    const auto value = issue.find(from);
    // Null or missing fields are left out rather than written as null.
    if (value != issue.end() && !value->is_null()) properties[to] = *value;
  };
  copy(IssueKey(IssueField::kConfidence), "confidence");
  copy(IssueKey(IssueField::kPriority), "priority");
  copy("suggested_fix", "fix");
  copy("tester", "tester");
  copy("impact", "impact");
  copy("wcag", "wcag");
  ordered_json tags = ordered_json::array();
  const auto types = issue.find(IssueKey(IssueField::kType));
  if (types != issue.end() && types->is_array()) {
    for (const auto& type : *types) {
      // Only string entries of the issue's type array become tags; with none, the tags property is
      // omitted.
      if (type.is_string()) tags.push_back(type);
    }
  }
  if (!tags.empty()) properties["tags"] = std::move(tags);
  return properties;
}

ordered_json Result(const SarifFinding& finding, const std::string& rule_id,
                    std::size_t rule_index) {
  const ordered_json& issue = finding.issue;
  const std::vector<std::string>& urls = finding.urls;
  const IssueView view(issue);
  const std::string title = view.Text(IssueField::kTitle, "Untitled issue");
  const std::string why = view.Text(IssueField::kWhyABug, "");
  // The first page names the result, so it stays one alert as pages join it.
  const std::string url = urls.empty() ? "" : urls.front();
  // Elements tell apart two results of one rule on one page.
  std::string elements;
  // Only rule_based issues list elements; their selectors, joined by ", " with empty ones skipped,
  // go into both the message and the fingerprint.
  const ordered_json listed = IsRuleBased(issue) ? ValueOr(issue, "elements", ordered_json::array())
                                                 : ordered_json::array();
  for (const auto& element : listed) {
    const std::string selector = FieldText(element, "selector", "");
    if (!selector.empty()) elements += (elements.empty() ? "" : ", ") + selector;
  }
  ordered_json result = ordered_json::object();
  result["ruleId"] = rule_id;
  result["ruleIndex"] = rule_index;
  result["level"] = SarifLevel(issue);
  // Example: title "Missing alt", why "Screen readers skip it" and one selector img.logo give
  // "Missing alt: Screen readers skip it Elements: img.logo".
  std::string message = why.empty() ? title : title + ": " + why;
  if (!elements.empty()) message += " Elements: " + elements;
  result["message"] = {{"text", message}};
  ordered_json locations = ordered_json::array();
  for (const std::string& page : urls) {
    // Empty page URLs give no location; with none left, locations is omitted.
    if (page.empty()) continue;
    ordered_json location = ordered_json::object();
    location["physicalLocation"]["artifactLocation"]["uri"] = page;
    locations.push_back(std::move(location));
  }
  if (!locations.empty()) result["locations"] = std::move(locations);
  // The fingerprint joins rule id, first page, title and elements with newlines, so the same issue
  // gets the same value in later runs, and pages added after the first leave it unchanged.
  result["partialFingerprints"] = {
      {FINGERPRINT_KEY, Fingerprint(rule_id + "\n" + url + "\n" + title +
                                    (elements.empty() ? "" : "\n" + elements))}};
  if (finding.baseline_state) result["baselineState"] = *finding.baseline_state;
  result["properties"] = Properties(issue);
  return result;
}

}  // namespace

std::string SarifLevel(const ordered_json& issue) {
  // Priority 7 and up is error, 5 up to 7 is warning, and anything lower is note.
  const double priority = IssueView(issue).Number(IssueField::kPriority);
  if (priority >= 7) return "error";
  if (priority >= 5) return "warning";
  return "note";
}

ordered_json SarifLog(const std::vector<ordered_json>& issues, const std::string& page_url) {
  std::vector<SarifFinding> findings;
  for (const ordered_json& issue : issues) {
    // Entries that are not JSON objects are dropped; each kept issue has exactly one URL.
    if (issue.is_object()) findings.push_back({issue, {IssueUrl(issue, page_url)}});
  }
  return SarifLog(findings);
}

ordered_json SarifLog(const std::vector<SarifFinding>& findings) {
  ordered_json rules = ordered_json::array();
  std::map<std::string, std::size_t> rule_index;
  ordered_json results = ordered_json::array();
  for (const SarifFinding& finding : findings) {
    const ordered_json& issue = finding.issue;
    const bool rule_based = IsRuleBased(issue);
    const std::string audit = FieldText(issue, "audit", "Other");
    const std::string id = rule_based ? EngineRuleId(issue) : RuleId(audit);
    // try_emplace stores the index the rule is about to get, so only the first finding of a rule
    // id defines the rule (e.g. its help text), and later findings reuse that index.
    auto [known, added] = rule_index.try_emplace(id, rules.size());
    if (added) {
      rules.push_back(
          rule_based ? EngineRule(issue, id)
                     : ordered_json{{"id", id},
                                    {"name", RuleName(audit)},
                                    {"shortDescription", {{"text", audit}}},
                                    {"properties", {{"tags", ordered_json::array({"vantrel"})}}}});
    }
    // Results keep the order of the findings.
    results.push_back(Result(finding, id, known->second));
  }
  ordered_json driver = {{"name", "Vantrel"}, {"version", VERSION}, {"rules", std::move(rules)}};
  ordered_json run = {{"tool", {{"driver", std::move(driver)}}}, {"results", std::move(results)}};
  return {{"$schema", SARIF_SCHEMA},
          {"version", "2.1.0"},
          {"runs", ordered_json::array({std::move(run)})}};
}

void WriteSarifReport(const std::filesystem::path& file, const std::filesystem::path& run_dir,
                      const std::string& page_url) {
  const std::vector<ordered_json> issues = RunFindings(run_dir);
  const std::optional<StoredComparison> baseline = ReadBaselineComparison(run_dir);
  // Without a stored comparison, no result gets a baselineState.
  if (!baseline) {
    WriteResultFile(file, ToFileJson(SarifLog(issues, page_url)), "SARIF");
    return;
  }
  std::vector<SarifFinding> findings;
  auto add = [&](const ordered_json& issue, BaselineState state) {
    if (issue.is_object()) {
      findings.push_back({issue, {IssueUrl(issue, page_url)}, BaselineStateName(state)});
    }
  };
  for (const ordered_json& issue : issues) add(issue, baseline->StateOf(issue));
  // Fixed issues come after the current ones and are located by their own URL or page_url, like
  // the rest.
  for (const ordered_json& issue : baseline->fixed) add(issue, BaselineState::kAbsent);
  WriteResultFile(file, ToFileJson(SarifLog(findings)), "SARIF");
}

}  // namespace vantrel
