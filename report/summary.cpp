/*
 * Builds, sends and reads the AI request for a page's executive quality summary. Generate collects
 * the input with SummaryInput (passed reviewed issues plus rule issues and a combined count) and
 * embeds it in the prompt from SummaryPrompt. It then requests a JSON object that must hold
 * letter_grade and parses the answer into QualitySummary. Read loads a summary saved in the run
 * folder and falls back to a default-constructed one.
 */
#include "report/summary.h"

#include "ai/request.h"
#include "report/report_record.h"
#include "support/errors.h"
#include "support/json_fields.h"
#include "support/json_write.h"

namespace vantrel::summary {
namespace {

// The prompt parts below are joined in a fixed order: role, category guide, data guide, grading,
// then the issue data, the answer format, and finally the global and custom prompts.
constexpr const char* ROLE =
    "You are Corwin, an expert software test engineer. You write the executive quality summary "
    "of one web page from the issues that a team of testers found and reviewed on it.\n\n";

constexpr const char* CATEGORY_GUIDE =
    R"(First determine what type of application the page belongs to. Where it applies, draw on a published app-quality reference for the quality attributes that matter most and least for that type of application, and place the page in one of these 18 general app categories: Games, Lifestyle, Books, Catalogs, Medical, Music, Education, Entertainment, Finance, Food & Drink, Health & Fitness, Weather, Utilities, Travel, Sports, Social Networking, Reference, Productivity.
Relate the category's expectations to the reviewed issues: attributes that users of the category rate highly carry high expectations, and attributes that fail often hurt the perceived quality most.

The issues carry one or more of these 15 types: accessibility, console-logs, content, element-accessibility, element-privacy, element-security, genai, gdpr, mobile, network-traffic, owasp, privacy, security, ui, wcag.

)";

constexpr const char* DATA_GUIDE =
    R"(The issue data describes the review: its metadata, and the issues that passed (and, where given, failed) the review, each with its title, types, confidence, priority, reasoning, suggested fix, the kind of engineer to route it to, the relevant console, network, text and element excerpts, context metadata and the reviewer's analysis.
Issues under rule_based_bugs come from the accessibility rule engine: they are confirmed violations that needed no review, and each weighs like a reviewed issue of the same priority.
Weigh all of it. Many high-confidence or high-priority problems lower the quality; a page with mostly minor UI, accessibility or content concerns can still be of high quality. Core functionality, performance, stability, privacy and security matter most, and privacy, security, GDPR, OWASP, element-privacy and element-security issues weigh most heavily.

)";

constexpr const char* GRADING =
    R"(Grading: letter_grade is one of A+, A, A-, B+, B, B-, C+, C, C-, D+ (nothing lower). Be somewhat lenient: give the A range when core functionality, performance and stability are sound even with minor UI or accessibility issues, the B range for a fundamentally sound page with noticeable issues, and C or below only for major problems of functionality, stability, privacy or security.

)";

// The answer is parsed into QualitySummary, and of these keys Generate requires only letter_grade
// to be present.
constexpr const char* ANSWER_FORMAT = R"(Answer with a JSON object of exactly this format:
{
    "quality_overview_sentance": "",
    "quality_overview_paragraph": "",
    "quality_overview_several_paragraphs": "",
    "quality_attributes_based_summary": "",
    "quality_attributes_based_detailed_reasoning": "",
    "very_specific_issues_to_fix_to_improve_quality_in_priority_order": [],
    "quality_overview_two_sentances": "",
    "summary": "",
    "summary_reasoning": "",
    "letter_grade": "",
    "best_aspects": [],
    "worst_aspects": [],
    "suggestions": ["an actionable recommendation"]
}

Guidelines:
- Cite specific reported issues.
- Name at least one positive aspect in best_aspects.
- Make the issues to fix concrete and tie each to a reported issue.
- Rank accessibility, WCAG and UI polish below performance, core functionality, privacy and security.
- Write in Corwin's voice.
- Return only the JSON object.

)";

}  // namespace

std::optional<std::string> QualitySummary::LetterGrade() const {
  // The grade is read from the summary's JSON form, by the same key the answer carries it under.
  return NonEmptyText(ToJson(*this), "letter_grade");
}

QualitySummary Read(const RunFolder& run) {
  // The summary starts default-constructed and is returned unchanged when the file gives no
  // object.
  QualitySummary summary;
  const ordered_json file = ReadJsonFileOrNull(run.Summary());
  // A value of another kind than an object is no summary either.
  if (file.is_object()) FromJson(file, summary, JsonPath(SUMMARY_FILE));
  return summary;
}

ordered_json SummaryInput(const std::string& label, const ordered_json& domcontentloaded_timing,
                          const ordered_json& issues_reviewed,
                          const std::vector<ordered_json>& rule_issues) {
  ordered_json bugs = ordered_json::array();
  // Only the issues PassedIssues returns go in; they are moved out of its result.
  for (ordered_json& issue : report::PassedIssues(issues_reviewed))
    bugs.push_back(std::move(issue));
  // The count covers both kinds: 5 passed issues and 2 rule issues give a bugcount of 7.
  const std::size_t count = bugs.size() + rule_issues.size();
  ordered_json input = ordered_json::object();
  input["label"] = label;
  input["page_load_time"] = domcontentloaded_timing;
  input["bugs"] = std::move(bugs);
  // The key is added only when there are rule issues, and DATA_GUIDE tells the model how to weigh
  // it.
  if (!rule_issues.empty()) input["rule_based_bugs"] = rule_issues;
  input["bugcount"] = count;
  return input;
}

std::string SummaryPrompt(const ordered_json& reviewed_issues,
                          const std::string& final_custom_prompt,
                          const std::string& final_global_prompt) {
  return std::string(ROLE) + CATEGORY_GUIDE + DATA_GUIDE + GRADING +
         "The page issue data is: " + ToPromptJson(reviewed_issues) + "\n\n" + ANSWER_FORMAT +
         final_global_prompt + "\n" + final_custom_prompt + "\n";
}

Task<QualitySummary> Generate(SummaryRequest request, Log* log) {
  const ordered_json input =
      SummaryInput(request.label, request.domcontentloaded_timing,
                   request.issues_reviewed.value_or(ordered_json(nullptr)), request.rule_issues);
  std::string why_nothing;
  auto answer = co_await RequestObject(
      request.ai,
      SummaryPrompt(input, request.custom_prompt.value_or(""), request.global_prompt.value_or("")),
      std::nullopt,
      {.log = log ? log : &Log::Silent(),
       .failure = &why_nothing,
       .required_keys = {"letter_grade"}});
  // A failed request throws an Error carrying that reason instead of returning an empty summary.
  if (!answer) throw Error("the summary request failed: " + why_nothing);
  QualitySummary summary;
  FromJson(*answer, summary, JsonPath("summary"));
  co_return summary;
}

}  // namespace vantrel::summary
