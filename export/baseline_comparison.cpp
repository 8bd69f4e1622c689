#include "export/baseline_comparison.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <iterator>

#include "ai/request.h"
#include "ai/usage_ledger.h"
#include "audit/rule_issues.h"
#include "records/issue_view.h"
#include "report/report_record.h"
#include "support/json_write.h"
#include "support/run_folder.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// Words that change with the phrasing, not with the problem.
const std::set<std::string> FILLER_WORDS = {
    "a",    "an",  "and",  "are",  "as",    "at",   "be",    "by",    "for",  "from",   "has",
    "have", "in",  "is",   "it",   "its",   "of",   "on",    "or",    "that", "the",    "this",
    "to",   "was", "were", "with", "which", "when", "there", "their", "page", "element"};

// Pairs whose titles share this share of their words, or whose elements
// share this share, may be one problem re-worded: the AI decides.
constexpr double SIMILAR_TITLES = 0.2;
constexpr double SIMILAR_ELEMENTS = 0.5;

double Overlap(const std::set<std::string>& a, const std::set<std::string>& b) {
  if (a.empty() && b.empty()) return 1;
  std::vector<std::string> shared;
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(shared));
  return static_cast<double>(shared.size()) /
         static_cast<double>(a.size() + b.size() - shared.size());
}

bool Intersects(const std::set<std::string>& a, const std::set<std::string>& b) {
  return std::any_of(a.begin(), a.end(), [&](const std::string& item) { return b.contains(item); });
}

std::string Joined(const std::set<std::string>& items, const char* separator) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : separator) + item;
  return text;
}

std::string PageOf(const std::string& url) {
  std::string page = url.substr(0, url.find_first_of("?#"));
  while (page.size() > 1 && page.back() == '/') page.pop_back();
  return page;
}

bool IsFailing(TestOutcome outcome) {
  return outcome == TestOutcome::kFailed || outcome == TestOutcome::kBroken ||
         outcome == TestOutcome::kError;
}

ordered_json Described(const ordered_json& issue) {
  const IssueView view(issue);
  return {{"title", view.Text(IssueField::kTitle)},
          {"page", view.Text(IssueField::kUrl)},
          {"elements", view.Text(IssueField::kPageElements)},
          {"why_a_bug", view.Text(IssueField::kWhyABug)}};
}

std::string SameProblemPrompt(const ordered_json& now, const ordered_json& before) {
  return "Two findings of a website test come from two runs of the same page and may describe "
         "the same problem in different words.\nFinding A (this run): " +
         ToPromptJson(Described(now)) +
         "\nFinding B (the earlier run): " + ToPromptJson(Described(before)) +
         "\nAnswer with a JSON object {\"same_problem\": true} when both describe the same "
         "problem of the same element, else {\"same_problem\": false}.";
}

struct Candidate {
  std::size_t now;
  std::size_t before;
  double score;
};

// Pairs each finding at most once, in the candidates' order.
void Pair(const std::vector<Candidate>& candidates, std::vector<std::optional<std::size_t>>& match,
          std::vector<bool>& taken) {
  for (const Candidate& pair : candidates) {
    if (match[pair.now] || taken[pair.before]) continue;
    match[pair.now] = pair.before;
    taken[pair.before] = true;
  }
}

Task<bool> AskSameProblem(AiContext ai, const ordered_json& now, const ordered_json& before,
                          Log* log) {
  auto answer = co_await RequestObject(ai, SameProblemPrompt(now, before), std::nullopt,
                                       {.log = log, .required_keys = {"same_problem"}});
  co_return answer && (*answer)["same_problem"] == true;
}

std::set<std::string> AiPages(const std::vector<FindingFingerprint>& prints) {
  std::set<std::string> pages;
  for (const FindingFingerprint& print : prints) {
    if (!print.rule_based && !print.page.empty()) pages.insert(print.page);
  }
  return pages;
}

// The fixed ones keep their whole record: the baseline folder may be gone
// when the comparison is read.
ordered_json FindingsJson(const std::vector<ComparedFinding>& findings, bool whole) {
  ordered_json list = ordered_json::array();
  for (const ComparedFinding& finding : findings) {
    ordered_json entry = {{"fingerprint", finding.fingerprint},
                          {"state", BaselineStateName(finding.state)},
                          {"title", IssueView(finding.issue).Text(IssueField::kTitle)}};
    if (whole) entry["issue"] = finding.issue;
    list.push_back(std::move(entry));
  }
  return list;
}

std::optional<BaselineState> StateNamed(const std::string& name) {
  for (BaselineState state :
       {BaselineState::kNew, BaselineState::kUnchanged, BaselineState::kAbsent}) {
    if (name == BaselineStateName(state)) return state;
  }
  return std::nullopt;
}

// "1 new", "2 newly failing".
std::string Figure(std::size_t count, const char* what) {
  return std::to_string(count) + " " + what;
}

}  // namespace

const char* BaselineStateName(BaselineState state) {
  switch (state) {
    case BaselineState::kNew:
      return "new";
    case BaselineState::kUnchanged:
      return "unchanged";
    case BaselineState::kAbsent:
      return "absent";
  }
  return "new";
}

std::set<std::string> NormalisedWords(const std::string& text) {
  std::set<std::string> words;
  std::string word;
  auto keep = [&] {
    if (word.size() > 3 && word.back() == 's' && word[word.size() - 2] != 's') word.pop_back();
    if (!word.empty() && !FILLER_WORDS.contains(word)) words.insert(word);
    word.clear();
  };
  for (unsigned char c : text) {
    if (std::isalnum(c)) {
      word += static_cast<char>(std::tolower(c));
    } else {
      keep();
    }
  }
  keep();
  return words;
}

std::string FindingFingerprint::Key() const {
  if (rule_based) return "rule|" + rule_id + "|" + Joined(selectors, ",");
  return "ai|" + page + "|" + Joined(element_words, " ") + "|" + Joined(title_words, " ");
}

FindingFingerprint FingerprintOf(const ordered_json& issue) {
  const IssueView view(issue);
  FindingFingerprint print;
  print.title_words = NormalisedWords(view.Text(IssueField::kTitle));
  print.rule_based = issue.is_object() && issue.value("rule_based", false);
  if (print.rule_based) {
    print.rule_id = issue.value("rule_id", "");
    for (const ordered_json& element : issue.value("elements", ordered_json::array())) {
      if (element.is_object()) print.selectors.insert(element.value("selector", ""));
    }
    return print;
  }
  print.page = PageOf(view.Text(IssueField::kUrl));
  print.element_words = NormalisedWords(view.Text(IssueField::kPageElements));
  return print;
}

PairVerdict ComparePair(const FindingFingerprint& now, const FindingFingerprint& before) {
  if (now.rule_based != before.rule_based) return PairVerdict::kDifferent;
  if (now.rule_based) {
    const bool same_elements = (now.selectors.empty() && before.selectors.empty()) ||
                               Intersects(now.selectors, before.selectors);
    return now.rule_id == before.rule_id && same_elements ? PairVerdict::kSame
                                                          : PairVerdict::kDifferent;
  }
  if (now.page != before.page) return PairVerdict::kDifferent;
  const double elements = Overlap(now.element_words, before.element_words);
  if (now.title_words == before.title_words && elements >= SIMILAR_ELEMENTS) {
    return PairVerdict::kSame;
  }
  // Elements that neither names say nothing of the pair.
  const bool named = !now.element_words.empty() && !before.element_words.empty();
  return Overlap(now.title_words, before.title_words) >= SIMILAR_TITLES ||
                 (named && elements >= SIMILAR_ELEMENTS)
             ? PairVerdict::kUncertain
             : PairVerdict::kDifferent;
}

std::vector<ordered_json> RunFindings(const fs::path& run_dir) {
  const std::optional<ordered_json> reviewed = report::ReadReviewedIssues(run_dir);
  std::vector<ordered_json> findings =
      reviewed ? report::PassedIssues(*reviewed) : std::vector<ordered_json>();
  for (ordered_json& issue : ReadRuleIssues(run_dir)) findings.push_back(std::move(issue));
  return findings;
}

BaselineRun ReadBaselineRun(const fs::path& run_dir, const std::vector<TestCase>& test_cases) {
  BaselineRun run{.name = run_dir.filename().string(),
                  .findings = RunFindings(run_dir),
                  .reviewed = report::ReadReviewedIssues(run_dir).has_value()};
  run.tests = ReadExecutedTests(run_dir, test_cases);
  if (const auto meta = RunFolder(run_dir).ReadMeta()) {
    if (meta->contains("version") && (*meta)["version"].is_string()) {
      run.version = (*meta)["version"].get<std::string>();
    }
  }
  return run;
}

std::size_t BaselineComparison::Count(BaselineState state) const {
  if (state == BaselineState::kAbsent) return fixed.size();
  return static_cast<std::size_t>(
      std::count_if(findings.begin(), findings.end(),
                    [state](const ComparedFinding& finding) { return finding.state == state; }));
}

ordered_json ToJson(const BaselineComparison& comparison) {
  ordered_json json;
  json["baseline_run"] = comparison.baseline_run;
  json["counts"] = {{"new", comparison.Count(BaselineState::kNew)},
                    {"unchanged", comparison.Count(BaselineState::kUnchanged)},
                    {"fixed", comparison.Count(BaselineState::kAbsent)}};
  json["findings"] = FindingsJson(comparison.findings, false);
  json["fixed"] = FindingsJson(comparison.fixed, true);
  json["tests"] = {{"newly_failing", comparison.newly_failing},
                   {"still_failing", comparison.still_failing},
                   {"fixed", comparison.fixed_tests}};
  json["notes"] = comparison.notes;
  json["ai_pairs_asked"] = comparison.ai_pairs_asked;
  return json;
}

Task<BaselineComparison> CompareWithBaseline(const BaselineRun& now, const BaselineRun& before,
                                             std::optional<AiContext> ai, Log* log) {
  if (!log) log = &Log::Silent();  // for the AI's requests
  BaselineComparison comparison{.baseline_run = before.name};
  auto note = [&](std::string line) { comparison.notes.push_back(std::move(line)); };
  if (before.version != now.version) {
    note("The baseline run " + before.name + " was made by version " +
         before.version.value_or("unknown") + ", this run by " + now.version.value_or("unknown") +
         ": findings whose form changed count as new.");
  }

  if (!before.reviewed) {
    note("The baseline run " + before.name +
         " has no reviewed issues (it stopped before its review): only rule findings and tests "
         "are compared, and every AI finding counts as new.");
  }

  std::vector<FindingFingerprint> prints_now, prints_before;
  for (const ordered_json& issue : now.findings) prints_now.push_back(FingerprintOf(issue));
  for (const ordered_json& issue : before.findings) prints_before.push_back(FingerprintOf(issue));
  const std::set<std::string> pages_now = AiPages(prints_now);
  const std::set<std::string> pages_before = AiPages(prints_before);
  if (!pages_now.empty() && !pages_before.empty() && !Intersects(pages_now, pages_before)) {
    note("The baseline run " + before.name + " checked " + Joined(pages_before, ", ") +
         ", this run " + Joined(pages_now, ", ") +
         ": their AI findings are not compared (all new here, all fixed there).");
  }

  std::vector<Candidate> certain, uncertain;
  for (std::size_t i = 0; i < prints_now.size(); ++i) {
    for (std::size_t j = 0; j < prints_before.size(); ++j) {
      const PairVerdict verdict = ComparePair(prints_now[i], prints_before[j]);
      const double score = Overlap(prints_now[i].title_words, prints_before[j].title_words) +
                           Overlap(prints_now[i].element_words, prints_before[j].element_words);
      if (verdict == PairVerdict::kSame) certain.push_back({i, j, score});
      if (verdict == PairVerdict::kUncertain) uncertain.push_back({i, j, score});
    }
  }
  std::vector<std::optional<std::size_t>> match(now.findings.size());
  std::vector<bool> taken(before.findings.size());
  Pair(certain, match, taken);

  std::erase_if(uncertain,
                [&](const Candidate& pair) { return match[pair.now] || taken[pair.before]; });
  std::stable_sort(uncertain.begin(), uncertain.end(),
                   [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
  std::vector<Candidate> confirmed;
  std::size_t undecided = 0;
  for (const Candidate& pair : uncertain) {
    if (!ai || comparison.ai_pairs_asked == static_cast<int>(MAX_AI_PAIRS)) {
      ++undecided;
      continue;
    }
    ++comparison.ai_pairs_asked;
    if (co_await AskSameProblem(*ai, now.findings[pair.now], before.findings[pair.before], log)) {
      confirmed.push_back(pair);
    }
  }
  if (undecided > 0) {
    const std::string why =
        ai ? "were beyond the " + std::to_string(MAX_AI_PAIRS) + " pairs the AI is asked about"
           : "had no AI to decide them";
    note(std::to_string(undecided) + (undecided == 1 ? " pair" : " pairs") +
         " of findings that may be one problem re-worded " + why +
         ": they count as new and fixed.");
  }
  Pair(confirmed, match, taken);

  for (std::size_t i = 0; i < now.findings.size(); ++i) {
    comparison.findings.push_back({now.findings[i],
                                   match[i] ? BaselineState::kUnchanged : BaselineState::kNew,
                                   prints_now[i].Key()});
  }
  for (std::size_t j = 0; j < before.findings.size(); ++j) {
    if (!taken[j]) {
      comparison.fixed.push_back(
          {before.findings[j], BaselineState::kAbsent, prints_before[j].Key()});
    }
  }

  for (const ExecutedTest& test : now.tests) {
    const auto earlier =
        std::find_if(before.tests.begin(), before.tests.end(),
                     [&](const ExecutedTest& other) { return other.name == test.name; });
    const bool failed_before = earlier != before.tests.end() && IsFailing(earlier->outcome);
    if (IsFailing(test.outcome)) {
      (failed_before ? comparison.still_failing : comparison.newly_failing).push_back(test.name);
    } else if (failed_before && test.outcome == TestOutcome::kPassed) {
      comparison.fixed_tests.push_back(test.name);
    }
  }
  co_return comparison;
}

std::string BaselineLine(const BaselineComparison& comparison) {
  return "Baseline " + comparison.baseline_run + ": " +
         Figure(comparison.Count(BaselineState::kNew), "new") + ", " +
         Figure(comparison.Count(BaselineState::kUnchanged), "unchanged") + ", " +
         Figure(comparison.Count(BaselineState::kAbsent), "fixed") +
         " findings; tests: " + Figure(comparison.newly_failing.size(), "newly failing") + ", " +
         Figure(comparison.still_failing.size(), "still failing") + ", " +
         Figure(comparison.fixed_tests.size(), "fixed") + ".";
}

Task<BaselineComparison> CompareRunWithBaseline(const fs::path& run_dir,
                                                const fs::path& baseline_dir,
                                                const std::vector<TestCase>& test_cases,
                                                std::optional<AiContext> ai, Log* log) {
  const BaselineRun now = ReadBaselineRun(run_dir, test_cases);
  const BaselineRun before = ReadBaselineRun(baseline_dir, test_cases);
  BaselineComparison comparison = co_await CompareWithBaseline(now, before, ai, log);
  WriteJsonFile(run_dir / BASELINE_COMPARISON_FILE, ToJson(comparison));
  for (const std::string& line : comparison.notes) std::cerr << "Warning: " << line << std::endl;
  std::cout << BaselineLine(comparison) << std::endl;
  if (ai) {
    ai->ledger.RecordBaseline(
        {{"baseline_run", comparison.baseline_run},
         {"baseline_dir", fs::absolute(baseline_dir).lexically_normal().string()},
         {"counts", ToJson(comparison)["counts"]},
         {"ai_pairs_asked", comparison.ai_pairs_asked}});
  }
  co_return comparison;
}

BaselineState StoredComparison::StateOf(const ordered_json& issue) const {
  const auto known = states.find(FingerprintOf(issue).Key());
  return known == states.end() ? BaselineState::kNew : known->second;
}

std::optional<StoredComparison> ReadBaselineComparison(const fs::path& run_dir) {
  const fs::path file = run_dir / BASELINE_COMPARISON_FILE;
  std::error_code error;
  if (!fs::is_regular_file(file, error)) return std::nullopt;
  const ordered_json json = ReadJsonFile(file);
  StoredComparison stored{.baseline_run = json.value("baseline_run", "")};
  for (const ordered_json& entry : json.value("findings", ordered_json::array())) {
    if (auto state = StateNamed(entry.value("state", ""))) {
      stored.states.emplace(entry.value("fingerprint", ""), *state);
    }
  }
  for (const ordered_json& entry : json.value("fixed", ordered_json::array())) {
    if (entry.contains("issue")) stored.fixed.push_back(entry["issue"]);
  }
  const ordered_json tests = json.value("tests", ordered_json::object());
  for (const ordered_json& name : tests.value("newly_failing", ordered_json::array())) {
    if (name.is_string()) stored.newly_failing.insert(name.get<std::string>());
  }
  return stored;
}

}  // namespace vantrel
