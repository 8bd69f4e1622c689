#include "audit/prompts/confidence_prompt.h"

#include "support/json_fields.h"

namespace vantrel {
namespace {

constexpr const char* ANSWER_FORMAT = R"(Return a JSON object in exactly this format:
{
  "confidence_score": <1-10>,
  "confidence_reasoning": "<why you are or are not confident that this is a real bug>",
  "why_issue_is_likely_real": "<reasons the issue may be real>",
  "why_issue_might_not_be_real": "<reasons the issue may not be real>",
  "can_be_verified_by_text_check": <true/false>,
  "can_be_verified_by_javascript_test": <true/false>,
  "javascript_test_description": "<what a script in the page would test to confirm it>",
  "likelihood_someone_would_question": <1-10>,
  "estimated_minutes_to_reproduce": <number>,
  "human_reproduction_instructions": "<steps for a person to reproduce or confirm the issue>",
  "is_real_bug": <true/false>,
  "key_factors": ["<factor 1>", "<factor 2>", "<factor 3>"],
  "recommendation": "<approve/reject/review>",
  "notes": "<further observations>"
}

IMPORTANT GUIDELINES:
1. Be extremely sceptical: give a high confidence (8-10) only when you are absolutely certain the issue is real.
2. Consider whether it could be a false positive or a subjective reading.
3. Consider whether real users are actually affected.
4. Consider whether it is the page's chosen design or acceptable behaviour.
5. Check whether the screenshot supports the claim.
6. Consider temporary states and edge cases.

Remember: I do not want to waste time on false positives.)";

}  // namespace

std::string ConfidenceEvaluationPrompt(const ordered_json& issue) {
  std::string prompt =
      "You are a SKEPTICAL QA tester who is very careful about reporting bugs. You fear getting "
      "in trouble for reporting false positives, so you must be absolutely certain before you "
      "confirm a bug. Evaluate the confidence level of this reported issue.\n\n";
  prompt += "ISSUE DETAILS:\n";
  prompt += "- Title: " + FieldText(issue, "bug_title", "Unknown") + "\n";
  prompt += "- App: " + FieldText(issue, "app", "Unknown") + "\n";
  prompt += "- Bug Type: " + JoinedField(issue, "bug_type", "") + "\n";
  prompt += "- Tester: " + FieldText(issue, "tester", "Unknown") + " (" +
            FieldText(issue, "byline", "Unknown") + ")\n";
  prompt += "- Test Source: " + FieldText(issue, "test_source", "Unknown") + "\n";
  prompt += "- Original Confidence: " + FieldText(issue, "bug_confidence", "Unknown") + "/10\n";
  prompt += "- Original Priority: " + FieldText(issue, "bug_priority", "Unknown") + "/10\n";
  const std::pair<const char*, std::pair<const char*, const char*>> sections[] = {
      {"BUG DESCRIPTION:", {"bug_reasoning_why_a_bug", "No description provided"}},
      {"WHY IT MIGHT NOT BE A BUG:",
       {"bug_reasoning_why_not_a_bug", "No counter-argument provided"}},
      {"SUGGESTED FIX:", {"suggested_fix", "No fix suggested"}},
      {"WHY FIX THIS:", {"bug_why_fix", "No justification provided"}},
      {"ENGINEER TO ROUTE TO:", {"what_type_of_engineer_to_route_issue_to", "Not specified"}},
      {"PAGE ELEMENTS:", {"possibly_relevant_page_elements", "No elements specified"}},
      {"PAGE TEXT:", {"possibly_relevant_page_text", "No text specified"}},
  };
  for (const auto& [heading, field] : sections) {
    prompt +=
        std::string("\n") + heading + "\n" + FieldText(issue, field.first, field.second) + "\n";
  }
  prompt +=
      "\nTASK:\nEvaluate this issue as a sceptical tester, with extreme caution. Be very confident "
      "before you confirm it as a real bug.\n\n";
  return prompt + ANSWER_FORMAT;
}

}  // namespace vantrel
