#include "site/site_findings.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <regex>

#include "records/issue_view.h"
#include "support/json_fields.h"

namespace vantrel {
namespace {

bool IsWordChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '-'; }

// Whether the word starting at `at` names an element type (a tag in HTML, a
// type selector), whose digits are part of the name.
bool IsTagName(const std::string& text, std::size_t at, bool html) {
  if (!std::isalpha(static_cast<unsigned char>(text[at]))) return false;
  if (html) {
    return (at >= 1 && text[at - 1] == '<') ||
           (at >= 2 && text[at - 2] == '<' && text[at - 1] == '/');
  }
  if (at == 0) return true;
  const char before = text[at - 1];
  return std::isspace(static_cast<unsigned char>(before)) || before == '>' || before == '+' ||
         before == '~' || before == ',' || before == '(';
}

// A reviewed issue's identity across pages: its audit, its title and its
// element, each in its page-neutral shape.
std::string Fingerprint(const ordered_json& issue) {
  const IssueView view(issue);
  std::string title = ElementShape(view.Text(IssueField::kTitle));
  std::transform(title.begin(), title.end(), title.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return "ai\n" + view.Text(IssueField::kAudit) + "\n" + title + "\n" +
         ElementShape(view.Text(IssueField::kPageElements));
}

class FindingMerger {
 public:
  void Add(const std::string& key, const ordered_json& issue, bool rule_based,
           const PageFindings& page) {
    auto [at, added] = index_.try_emplace(key, findings_.size());
    if (added) findings_.push_back({.issue = issue, .rule_based = rule_based, .pages = {}});
    std::vector<FindingPage>& pages = findings_[at->second].pages;
    const bool listed = std::any_of(pages.begin(), pages.end(), [&](const FindingPage& known) {
      return known.label == page.label;
    });
    if (!listed) pages.push_back({page.label, page.url});
  }

  std::vector<SiteFinding> Ranked() && {
    std::stable_sort(findings_.begin(), findings_.end(),
                     [](const SiteFinding& a, const SiteFinding& b) {
                       const double pa = IssueView(a.issue).Number(IssueField::kPriority);
                       const double pb = IssueView(b.issue).Number(IssueField::kPriority);
                       if (pa != pb) return pa > pb;
                       return a.pages.size() > b.pages.size();
                     });
    return std::move(findings_);
  }

 private:
  std::map<std::string, std::size_t> index_;
  std::vector<SiteFinding> findings_;
};

void AddRuleIssue(FindingMerger& merger, const ordered_json& issue, const PageFindings& page) {
  const std::string rule = "rule\n" + FieldText(issue, "rule_id", "");
  const ordered_json elements = ValueOr(issue, "elements", ordered_json::array());
  if (!elements.is_array() || elements.empty()) {
    merger.Add(rule, issue, true, page);
    return;
  }
  for (const ordered_json& element : elements) {
    const std::string selector = FieldText(element, "selector", "");
    const std::string html = FieldText(element, "html", "");
    ordered_json one = issue;
    one["elements"] = ordered_json::array({element});
    one["elements_total"] = 1;
    one[IssueKey(IssueField::kPageElements)] = selector + ": " + html;
    merger.Add(rule + "\n" + ElementShape(selector) + "\n" + ElementShape(html), one, true, page);
  }
}

}  // namespace

std::string ElementShape(const std::string& selector_or_html) {
  static const std::regex LINK_VALUE(
      R"(\b(href|src|srcset|action)\s*=\s*("[^"]*"|'[^']*'|[^\s>\]]+))", std::regex::icase);
  const std::string text = std::regex_replace(selector_or_html, LINK_VALUE, "$1=\"\"");
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  const bool html = first != std::string::npos && text[first] == '<';
  std::string shape;
  for (std::size_t at = 0; at < text.size();) {
    const unsigned char c = text[at];
    if (std::isspace(c)) {
      if (!shape.empty() && shape.back() != ' ') shape += ' ';
      ++at;
      continue;
    }
    if (!IsWordChar(c)) {
      shape += static_cast<char>(c);
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < text.size() && IsWordChar(text[end])) ++end;
    if (IsTagName(text, at, html)) {
      shape.append(text, at, end - at);
    } else {
      for (std::size_t i = at; i < end; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
          shape += text[i];
        } else if (i == at || !std::isdigit(static_cast<unsigned char>(text[i - 1]))) {
          shape += '0';
        }
      }
    }
    at = end;
  }
  while (!shape.empty() && shape.back() == ' ') shape.pop_back();
  return shape;
}

std::vector<SiteFinding> MergedFindings(const std::vector<PageFindings>& pages) {
  FindingMerger merger;
  for (const PageFindings& page : pages) {
    for (const ordered_json& issue : page.rule_issues) AddRuleIssue(merger, issue, page);
    for (const ordered_json& issue : page.reviewed_issues) {
      merger.Add(Fingerprint(issue), issue, false, page);
    }
  }
  return std::move(merger).Ranked();
}

}  // namespace vantrel
