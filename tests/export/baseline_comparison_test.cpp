#include "export/baseline_comparison.h"

#include <gtest/gtest.h>

#include "support/event_loop.h"
#include "tests/support/fake_ai_client.h"

namespace vantrel {
namespace {

using testing::FakeAiClient;

constexpr const char* PAGE = "http://127.0.0.1:8000/form.html";

ordered_json AiFinding(const std::string& title, const std::string& elements,
                       const std::string& url = PAGE) {
  return {{"bug_title", title}, {"possibly_relevant_page_elements", elements}, {"url", url}};
}

ordered_json RuleFinding(const std::string& rule_id, const std::vector<std::string>& selectors) {
  ordered_json elements = ordered_json::array();
  for (const std::string& selector : selectors) elements.push_back({{"selector", selector}});
  return {{"bug_title", "Rule " + rule_id},
          {"rule_based", true},
          {"rule_id", rule_id},
          {"elements", elements},
          {"url", PAGE}};
}

BaselineRun RunOf(const std::string& name, std::vector<ordered_json> findings) {
  return {.name = name, .findings = std::move(findings), .reviewed = true, .version = "1.0"};
}

std::vector<std::string> States(const BaselineComparison& comparison) {
  std::vector<std::string> states;
  for (const ComparedFinding& finding : comparison.findings) {
    states.push_back(BaselineStateName(finding.state));
  }
  return states;
}

// The AI's answer to the question whether two titles name one problem.
ordered_json SameProblem(const std::string& now, const std::string& before, bool same) {
  return {{"match", {now, before}}, {"answer", {{"same_problem", same}}}};
}

TEST(BaselineComparisonTest, WordsSurviveRephrasing) {
  struct Case {
    std::string text;
    std::set<std::string> words;
  };
  const Case cases[] = {
      {"The Submit button has no label.", {"submit", "button", "no", "label"}},
      {"submit-button: NO labels", {"submit", "button", "no", "label"}},
      {"Missing alt text on images", {"missing", "alt", "text", "image"}},
      {"Address field class", {"address", "field", "class"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(NormalisedWords(c.text), c.words) << c.text;
}

TEST(BaselineComparisonTest, FingerprintsDecideWhatTheyCan) {
  struct Case {
    ordered_json now;
    ordered_json before;
    PairVerdict verdict;
  };
  const Case cases[] = {
      {RuleFinding("image-alt", {"#logo", "#hero"}), RuleFinding("image-alt", {"#hero"}),
       PairVerdict::kSame},
      {RuleFinding("image-alt", {"#logo"}), RuleFinding("image-alt", {"#hero"}),
       PairVerdict::kDifferent},
      {RuleFinding("label", {"#email"}), RuleFinding("image-alt", {"#email"}),
       PairVerdict::kDifferent},
      {RuleFinding("label", {"#email"}), AiFinding("Rule label", "#email"),
       PairVerdict::kDifferent},
      {AiFinding("Submit button has no label", "<button id=submit>"),
       AiFinding("submit button: no label!", "<button id=\"submit\">"), PairVerdict::kSame},
      {AiFinding("Submit button has no label", "<button id=submit>", PAGE + std::string("?a=1")),
       AiFinding("Submit button has no label", "<button id=submit>"), PairVerdict::kSame},
      {AiFinding("Submit button has no label", "<button id=submit>"),
       AiFinding("Submit button has no label", "<button id=submit>",
                 "http://127.0.0.1:8000/other.html"),
       PairVerdict::kDifferent},
      {AiFinding("The submit button lacks an accessible name", "<button id=submit>"),
       AiFinding("Submit button has no label", "<button id=submit>"), PairVerdict::kUncertain},
      {AiFinding("Footer copyright year is outdated", "<footer>"),
       AiFinding("Submit button has no label", "<button id=submit>"), PairVerdict::kDifferent},
      {AiFinding("Footer copyright year is outdated", ""),
       AiFinding("Submit button has no label", ""), PairVerdict::kDifferent},
      {AiFinding("Footer copyright year is outdated", ""),
       AiFinding("Outdated copyright year in the footer", ""), PairVerdict::kSame},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ComparePair(FingerprintOf(c.now), FingerprintOf(c.before)), c.verdict)
        << c.now.dump() << " / " << c.before.dump();
  }
}

// Two runs of one page: the second words every AI finding differently.
// The rule findings and the findings re-worded lightly match on their
// fingerprints; the AI is asked only about the rest.
struct RewordedRuns {
  std::vector<ordered_json> before = {
      AiFinding("Submit button has no label", "<button id=submit>"),
      AiFinding("Email field accepts invalid addresses", "<input id=email type=text>"),
      AiFinding("Console error on page load", "none"),
      AiFinding("Password shown in clear text", "<input id=password>"),
      AiFinding("Low contrast of the footer links", "<footer> <a href=/terms>"),
      RuleFinding("image-alt", {"#logo"}),
      RuleFinding("label", {"#email", "#phone"}),
  };
  std::vector<ordered_json> now = {
      AiFinding("The submit button lacks an accessible name", "<button id=\"submit\">"),
      AiFinding("Email field: accepts invalid addresses", "<input type=text id=email>"),
      AiFinding("Console errors on page load.", "None"),
      AiFinding("The password input displays its value in plain text", "<input id=password>"),
      AiFinding("Footer links: low contrast", "<footer>, <a href=/terms>"),
      RuleFinding("image-alt", {"#logo"}),
      RuleFinding("label", {"#phone", "#email"}),
  };
  std::vector<ordered_json> AiAnswers() const {
    return {SameProblem("lacks an accessible name", "Submit button has no label", true),
            SameProblem("displays its value in plain text", "Password shown in clear text", true)};
  }
};

TEST(BaselineComparisonTest, RewordedFindingsAllMatchAsUnchanged) {
  const RewordedRuns runs;
  FakeAiClient ai(runs.AiAnswers());
  const BaselineComparison comparison = RunToCompletion(CompareWithBaseline(
      RunOf("now", runs.now), RunOf("before", runs.before), ai.Context(), nullptr));

  const double share = static_cast<double>(comparison.Count(BaselineState::kUnchanged)) /
                       static_cast<double>(runs.now.size());
  ::testing::Test::RecordProperty("unchanged_share", std::to_string(share));
  EXPECT_EQ(share, 1.0);
  EXPECT_TRUE(comparison.fixed.empty());
  // The fingerprints settle five of seven; only the two re-worded beyond them reach the AI.
  EXPECT_EQ(comparison.ai_pairs_asked, 2);
  EXPECT_EQ(ai.Requests().size(), 2u);
  EXPECT_TRUE(comparison.notes.empty());
}

TEST(BaselineComparisonTest, ChangedFindingIsNewAndItsPredecessorFixed) {
  RewordedRuns runs;
  // The password finding gives way to another problem of the same field.
  runs.now[3] = AiFinding("Password field allows passwords shorter than four characters",
                          "<input id=password>");
  std::vector<ordered_json> answers = runs.AiAnswers();
  answers.push_back(
      SameProblem("shorter than four characters", "Password shown in clear text", false));
  FakeAiClient ai(answers);
  const BaselineComparison comparison = RunToCompletion(CompareWithBaseline(
      RunOf("now", runs.now), RunOf("before", runs.before), ai.Context(), nullptr));

  EXPECT_EQ(States(comparison),
            (std::vector<std::string>{"unchanged", "unchanged", "unchanged", "new", "unchanged",
                                      "unchanged", "unchanged"}));
  ASSERT_EQ(comparison.fixed.size(), 1u);
  EXPECT_EQ(comparison.fixed[0].issue["bug_title"], "Password shown in clear text");
  EXPECT_EQ(comparison.fixed[0].state, BaselineState::kAbsent);
  const ordered_json json = ToJson(comparison);
  EXPECT_EQ(json["counts"], (ordered_json{{"new", 1}, {"unchanged", 6}, {"fixed", 1}}));
  EXPECT_EQ(json["baseline_run"], "before");
}

TEST(BaselineComparisonTest, WithoutAiUndecidedPairsAreNewAndSaySo) {
  const RewordedRuns runs;
  const BaselineComparison comparison = RunToCompletion(CompareWithBaseline(
      RunOf("now", runs.now), RunOf("before", runs.before), std::nullopt, nullptr));
  EXPECT_EQ(comparison.Count(BaselineState::kUnchanged), 5u);
  EXPECT_EQ(comparison.Count(BaselineState::kNew), 2u);
  EXPECT_EQ(comparison.Count(BaselineState::kAbsent), 2u);
  ASSERT_EQ(comparison.notes.size(), 1u);
  EXPECT_NE(comparison.notes[0].find("2 pairs"), std::string::npos) << comparison.notes[0];
}

TEST(BaselineComparisonTest, BaselinesThatDifferSayWhyAndKeepEveryFinding) {
  struct Case {
    BaselineRun before;
    std::string note;  // a part of the one line that says what differs
    std::size_t unchanged;
  };
  const RewordedRuns runs;
  BaselineRun older = RunOf("older", {RuleFinding("image-alt", {"#logo"})});
  older.version = "0.9";
  BaselineRun early = RunOf("early", {RuleFinding("image-alt", {"#logo"})});
  early.reviewed = false;
  const Case cases[] = {
      {older, "made by version 0.9, this run by 1.0", 1},
      {early, "stopped before its review", 1},
      {RunOf("elsewhere", {AiFinding("Submit button has no label", "<button id=submit>",
                                     "http://127.0.0.1:8000/other.html")}),
       "checked http://127.0.0.1:8000/other.html, this run http://127.0.0.1:8000/form.html", 0},
  };
  for (const Case& c : cases) {
    const BaselineComparison comparison = RunToCompletion(
        CompareWithBaseline(RunOf("now", runs.now), c.before, std::nullopt, nullptr));
    ASSERT_FALSE(comparison.notes.empty()) << c.before.name;
    EXPECT_NE(comparison.notes[0].find(c.note), std::string::npos) << comparison.notes[0];
    EXPECT_EQ(comparison.findings.size(), runs.now.size()) << c.before.name;
    EXPECT_EQ(comparison.Count(BaselineState::kUnchanged), c.unchanged) << c.before.name;
  }
}

TEST(BaselineComparisonTest, TestsAreNewlyFailingStillFailingOrFixed) {
  auto test = [](const std::string& name, TestOutcome outcome) {
    return ExecutedTest{.name = name, .outcome = outcome};
  };
  BaselineRun before = RunOf("before", {});
  before.tests = {test("sign in", TestOutcome::kPassed), test("search", TestOutcome::kFailed),
                  test("checkout", TestOutcome::kBroken), test("profile", TestOutcome::kPassed),
                  test("new test", TestOutcome::kNotRun)};
  BaselineRun now = RunOf("now", {});
  now.tests = {test("sign in", TestOutcome::kFailed), test("search", TestOutcome::kError),
               test("checkout", TestOutcome::kPassed), test("profile", TestOutcome::kPassed),
               test("new test", TestOutcome::kBroken)};
  const BaselineComparison comparison =
      RunToCompletion(CompareWithBaseline(now, before, std::nullopt, nullptr));
  EXPECT_EQ(comparison.newly_failing, (std::vector<std::string>{"sign in", "new test"}));
  EXPECT_EQ(comparison.still_failing, (std::vector<std::string>{"search"}));
  EXPECT_EQ(comparison.fixed_tests, (std::vector<std::string>{"checkout"}));
}

}  // namespace
}  // namespace vantrel
