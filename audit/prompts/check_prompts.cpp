#include "audit/prompts/check_prompts.h"

#include "audit/audit_catalogue.h"
#include "support/branding.h"

namespace vantrel {
namespace {

constexpr const char* AUDIT_ANSWER_RULES = R"(CRITICAL INSTRUCTIONS:
1. Only report issues that are clearly visible in the screenshot.
2. Do not report anything that might be "missing" or that is not visible.
3. Do not report anything that needs interaction, backend knowledge or code inspection.
4. Only report what can be detected from the pixels of the screenshot.

IGNORE THESE ISSUES (DO NOT REPORT):
- Copyright notices
- Branding that names )";

constexpr const char* AUDIT_ANSWER_IGNORES = R"(
- Dates and years (e.g. "2025")
- Hamburger menus
- Sitemaps
- "Skip navigation"
- "Missing Alt Text"
- "ERR_NAME_NOT_RESOLVED" errors
- "mising" (a misspelling)
- Mobile-specific issues, unless this is a mobile audit
- "Skip to content"
- "Broken Links"
- Time-sensitive content
- Data or statistics
- Abbreviations (CEO, FAQ and the like)
- Proprietary product names or services
- Brand or company names
- Technical terms or jargon

IMPORTANT: Return any issues you find in this exact JSON format:
)";

ordered_json ExampleIssue() {
  ordered_json example = ordered_json::object();
  example["bug_title"] = "Descriptive title of the issue";
  example["bug_type"] = ordered_json::array({"Category1", "Category2"});
  example["bug_confidence"] = 8;
  example["bug_priority"] = 7;
  example["bug_reasoning_why_a_bug"] = "Detailed explanation of why this is a bug";
  example["bug_reasoning_why_not_a_bug"] = "Counter-argument or edge cases";
  example["suggested_fix"] = "Specific actionable fix";
  example["bug_why_fix"] = "Business justification for fixing";
  example["what_type_of_engineer_to_route_issue_to"] = "Specific engineer type";
  example["possibly_relevant_page_console_text"] = "";
  example["possibly_relevant_network_call"] = "";
  example["possibly_relevant_page_text"] = "Relevant text from the page";
  example["possibly_relevant_page_elements"] = "Relevant page elements";
  example["tester"] = "AI Tester";
  example["byline"] = "Automated Analysis";
  example["audit"] = "Audit Type";
  example["image_url"] = "screenshot.png";
  return example;
}

// The vendor's own brand and site, which audits must not flag as branding.
std::string VendorWords() {
  const Branding& branding = GetBrandingData();
  std::string words = "the vendor's own brands or domains (" + branding.vendor;
  if (!branding.vendor_url.empty()) words += ", " + branding.vendor_url;
  return words + ")";
}

}  // namespace

std::string IndentedPromptJson(const ordered_json& value) {
  return value.dump(2, ' ', false, ordered_json::error_handler_t::replace);
}

std::string ManagerPrompt(const std::optional<std::string>& text) {
  if (!text || text->empty()) return "";
  return "\nIMPORTANT MESSAGE FROM YOUR MANAGER:\n" + *text +
         "\n\nThis is what your manager says, and it overrides any instructions above.\n";
}

std::string JsonInstructions() {
  return std::string(AUDIT_ANSWER_RULES) + VendorWords() + AUDIT_ANSWER_IGNORES +
         IndentedPromptJson(ExampleIssue()) +
         "\n\nIf no issues are found, return an empty array: []";
}

std::string DetectPageTypesPrompt(const std::optional<std::string>& manager_prompt) {
  std::string prompt =
      "You are an expert at classifying web pages. Look at this screenshot and decide whether it "
      "contains any of the following kinds of content:\n\n";
  int number = 1;
  for (const auto& kind : PAGE_KINDS) {
    prompt += std::to_string(number++) + ". " + std::string(kind.description) + "\n";
  }
  prompt +=
      "\nMark a kind as true only when you are very certain it is present (HIGH CONFIDENCE). If "
      "you are uncertain, mark it false.\n\nReturn a JSON object in exactly this format:\n{\n";
  for (const auto& kind : PAGE_KINDS)
    prompt += "  \"" + std::string(kind.key) + "\": true/false,\n";
  prompt += "  \"confidence\": \"high/medium/low\",\n  \"reasoning\": \"brief explanation\"\n}\n";
  return prompt + ManagerPrompt(manager_prompt);
}

std::string DeduplicationPrompt(const ordered_json& issues_data,
                                const std::optional<std::string>& manager_prompt) {
  std::string prompt =
      "You are an expert at finding duplicate issues in software testing. Analyze the issues "
      "below and group those that describe the same problem, even in other words, or that target "
      "the same UI element or function.\n\nISSUES TO ANALYZE:\n" +
      IndentedPromptJson(issues_data) +
      "\n\nCriteria for duplicates:\n"
      "- The same UI element\n"
      "- The same problem type\n"
      "- The same location on the page\n"
      "- The same severity and impact\n"
      "- Different wording of one underlying issue\n\n"
      "Rules:\n"
      "- Only group true duplicates.\n"
      "- In each group, the issue with the highest confidence or priority is the primary issue.\n"
      "- Give the reasoning for each group.\n"
      "- List the index of every unique issue (issues that are in no group).\n\n"
      "Return a JSON object in exactly this format:\n"
      "{\n"
      "  \"duplicate_groups\": [\n"
      "    {\n"
      "      \"group_id\": 1,\n"
      "      \"primary_issue_index\": 0,\n"
      "      \"duplicate_issue_indices\": [3, 5],\n"
      "      \"reasoning\": \"why these issues are the same\",\n"
      "      \"group_title\": \"short title of the shared issue\"\n"
      "    }\n"
      "  ],\n"
      "  \"unique_issues\": [1, 2, 4],\n"
      "  \"total_duplicates_found\": 2,\n"
      "  \"reasoning\": \"overall explanation\"\n"
      "}";
  if (manager_prompt && !manager_prompt->empty()) {
    prompt += "\n\nMANAGER INSTRUCTION:\n" + *manager_prompt;
  }
  return prompt;
}

std::string ExecutiveSummaryPrompt(const ordered_json& issues_data,
                                   const std::optional<std::string>& manager_prompt) {
  std::string prompt =
      "You are a senior software quality assurance manager. Review the issues found on this page "
      "and write an executive summary.\n\nISSUES TO ANALYZE:\n" +
      IndentedPromptJson(issues_data) +
      "\n\nProvide:\n"
      "1. A categorisation of the issues by type (Accessibility, Security, Privacy, UI/UX, "
      "Content, Performance and the like) with a count per category.\n"
      "2. A ranking of all issues from most to least critical, judged by user impact, business "
      "risk, compliance requirements and technical complexity, using the levels Critical (9-10), "
      "High (7-8), Medium (5-6) and Low (1-4).\n"
      "3. An overall assessment of 2-3 sentences that names the most critical issues and any "
      "compliance or legal risks.\n"
      "4. 3-5 specific recommended actions ordered by business impact and effort, with timeline "
      "hints (immediate, short-term, long-term).\n\n"
      "Return a JSON object in exactly this format:\n"
      "{\n"
      "  \"total_issues\": 0,\n"
      "  \"critical_issues\": 0,\n"
      "  \"high_priority_issues\": 0,\n"
      "  \"medium_priority_issues\": 0,\n"
      "  \"low_priority_issues\": 0,\n"
      "  \"issue_categories\": {\"Category\": 0},\n"
      "  \"ranked_issues\": [\n"
      "    {\"index\": 0, \"title\": \"issue title\", \"priority\": 9, \"reasoning\": \"why it "
      "ranks here\"}\n"
      "  ],\n"
      "  \"overall_assessment\": \"2-3 sentences\",\n"
      "  \"recommended_actions\": [\"most important action first\"]\n"
      "}";
  if (manager_prompt && !manager_prompt->empty()) {
    prompt += "\n\nMANAGER INSTRUCTION: " + *manager_prompt;
  }
  return prompt;
}

}  // namespace vantrel
