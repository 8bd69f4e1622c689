/*
 * Merges per-page findings into site-wide ones and prepares the AI's second look at them.
 * ElementShape strips page-specific parts (digit runs, link values, spacing) from selectors, HTML
 * and titles. Those shapes form the keys under which FindingMerger collects rule issues, one per
 * element, and reviewed issues, keeping each key's first record and listing each page once.
 * LookAlikeGroups groups AI findings by shared title words, and ApplyFindingMerges folds the
 * duplicates the AI named into their primaries by key.
 */
#include "site/site_findings.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <regex>
#include <set>

#include "records/issue_view.h"
#include "support/json_fields.h"

namespace vantrel {
namespace {

// '-' and '_' count as word characters, so "col-12" is shaped as one word, "col-0".
bool IsWordChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '-'; }

// Whether the word starting at `at` names an element type (a tag in HTML, a
// type selector), whose digits are part of the name.
bool IsTagName(const std::string& text, std::size_t at, bool html) {
  // In HTML, only a word right after '<' or '</' is a tag. In a selector, a word at the start or
  // after a blank, combinator, comma or '(' is one. So in "h2 > a.item3", "h2" stays whole while
  // "item3", after '.', becomes "item0".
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
  // The "ai" prefix keeps these keys apart from the "rule" keys, and the newlines keep audit,
  // title and element from running into each other.
  return "ai\n" + view.Text(IssueField::kAudit) + "\n" + title + "\n" +
         ElementShape(view.Text(IssueField::kPageElements));
}

// Adds the pages not listed yet.
void AddPages(std::vector<FindingPage>& pages, const std::vector<FindingPage>& more) {
  for (const FindingPage& page : more) {
    const bool listed = std::any_of(pages.begin(), pages.end(), [&](const FindingPage& known) {
      return known.label == page.label;
    });
    if (!listed) pages.push_back(page);
  }
}

class FindingMerger {
 public:
  void Add(const std::string& key, const ordered_json& issue, bool rule_based,
           const PageFindings& page) {
    // The first page to report a key supplies the finding's record. Later pages only add
    // themselves to its pages, once per label.
    auto [at, added] = index_.try_emplace(key, findings_.size());
    if (added) {
      findings_.push_back({.key = key, .issue = issue, .rule_based = rule_based, .pages = {}});
    }
    std::vector<FindingPage>& pages = findings_[at->second].pages;
    const bool listed = std::any_of(pages.begin(), pages.end(), [&](const FindingPage& known) {
      return known.label == page.label;
    });
    if (!listed) pages.push_back({page.label, page.url});
  }

  // Sorts by descending priority, then by more pages. stable_sort keeps ties in insertion order,
  // which follows the given page order. Callable only on an rvalue, as it hands its findings out.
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
  // A rule issue without a non-empty elements array merges on its rule id alone, whole.
  if (!elements.is_array() || elements.empty()) {
    merger.Add(rule, issue, true, page);
    return;
  }
  for (const ordered_json& element : elements) {
    const std::string selector = FieldText(element, "selector", "");
    const std::string html = FieldText(element, "html", "");
    // Each element becomes its own record holding just that element, with elements_total 1 and a
    // page-elements text of "selector: html". It is keyed by the rule plus both shapes.
    ordered_json one = issue;
    one["elements"] = ordered_json::array({element});
    one["elements_total"] = 1;
    one[IssueKey(IssueField::kPageElements)] = selector + ": " + html;
    merger.Add(rule + "\n" + ElementShape(selector) + "\n" + ElementShape(html), one, true, page);
  }
}

// A title's words in lower case, numbers as "0".
std::set<std::string> TitleWords(const ordered_json& issue) {
  const std::string shape = ElementShape(IssueView(issue).Text(IssueField::kTitle));
  std::set<std::string> words;
  std::string word;
  // The appended blank flushes the last word. Example: "Button 12 lacks a label" gives
  // {"0","a","button","label","lacks"}. Here '-' and '_' split words.
  for (const unsigned char c : shape + " ") {
    if (std::isalnum(c)) {
      word += static_cast<char>(std::tolower(c));
    } else if (!word.empty()) {
      words.insert(std::move(word));
      word.clear();
    }
  }
  return words;
}

bool LookAlike(const std::set<std::string>& a, const std::set<std::string>& b) {
  std::size_t shared = 0;
  for (const std::string& word : a) shared += b.contains(word);
  const std::size_t all = a.size() + b.size() - shared;
  // Half or more of the union of words must be shared. {a,b,c} and {a,b,d} share 2 of 4 and look
  // alike; two empty sets never do.
  return all > 0 && shared * 2 >= all;
}

}  // namespace

std::string ElementShape(const std::string& selector_or_html) {
  static const std::regex LINK_VALUE(
      R"(\b(href|src|srcset|action)\s*=\s*("[^"]*"|'[^']*'|[^\s>\]]+))", std::regex::icase);
  // Link values are emptied first, so their digits and paths never reach the shaping loop:
  // href="/p/12" becomes href="".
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
    // Tag names keep their digits, and every other word has each digit run replaced by one '0'. So
    // "<td id=row12x345>" becomes "<td id=row0x0>".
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

std::vector<std::vector<std::size_t>> LookAlikeGroups(const std::vector<SiteFinding>& findings,
                                                      std::size_t max_size) {
  max_size = std::max<std::size_t>(max_size, 2);
  std::vector<std::size_t> candidates;
  std::vector<std::set<std::string>> words;
  for (std::size_t i = 0; i < findings.size(); ++i) {
    if (findings[i].rule_based) continue;
    candidates.push_back(i);
    words.push_back(TitleWords(findings[i].issue));
  }
  // Each candidate joins the group of the first earlier one it looks like.
  std::vector<std::size_t> group_of(candidates.size());
  std::vector<std::vector<std::size_t>> groups;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    std::size_t j = 0;
    while (j < i && !LookAlike(words[i], words[j])) ++j;
    if (j == i) {
      group_of[i] = groups.size();
      groups.emplace_back();
    } else {
      group_of[i] = group_of[j];
    }
    groups[group_of[i]].push_back(candidates[i]);
  }
  std::vector<std::vector<std::size_t>> bounded;
  for (const std::vector<std::size_t>& group : groups) {
    // Groups are cut into chunks of max_size, and a chunk of one is dropped. Example: 9 members
    // with max_size 8 give one chunk of 8 and leave the ninth unasked.
    for (std::size_t start = 0; start + 1 < group.size(); start += max_size) {
      const std::size_t end = std::min(group.size(), start + max_size);
      if (end - start > 1) bounded.emplace_back(group.begin() + start, group.begin() + end);
    }
  }
  return bounded;
}

void ApplyFindingMerges(std::vector<SiteFinding>& findings,
                        const std::vector<FindingMerge>& merges) {
  const auto find = [&](const std::string& key) {
    return std::find_if(findings.begin(), findings.end(),
                        [&](const SiteFinding& finding) { return finding.key == key; });
  };
  for (const FindingMerge& merge : merges) {
    for (const std::string& duplicate : merge.duplicates) {
      // Both are looked up anew for every duplicate because erase shifts the elements and
      // invalidates earlier iterators. Keys no longer present, such as one already merged away,
      // are skipped.
      const auto primary = find(merge.primary);
      const auto gone = find(duplicate);
      if (primary == findings.end() || gone == findings.end() || primary == gone) continue;
      // The duplicate's pages not yet listed by label are appended after the primary's.
      AddPages(primary->pages, gone->pages);
      findings.erase(gone);
    }
  }
}

void FromJson(const ordered_json& value, FindingMerge& out, const JsonPath& path) {
  const ordered_json& object = ObjectAt(value, path);
  ReadField(object, "primary", out.primary, path);
  ReadField(object, "duplicates", out.duplicates, path);
}

ordered_json ToJson(const FindingMerge& merge) {
  // Uses the same field names FromJson reads, so a written site_duplicates.json reads back to
  // equal merges.
  return {{"primary", merge.primary}, {"duplicates", merge.duplicates}};
}

}  // namespace vantrel
