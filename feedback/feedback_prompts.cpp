#include "feedback/feedback_prompts.h"

#include "feedback/persona_pictures.h"
#include "support/json_write.h"
#include "support/time_util.h"

namespace vantrel::feedback {
namespace {

// Lists a text template shows as "" and a score as [1-10].
constexpr const char* GENERAL_ANSWER_FORMAT = R"({
    "overall_purpose_of_page": "",
    "overall_score": [1-10],
    "overall_feedback_summary": "",
    "overall_visual_score": [1-10],
    "overall_visual_analysis": "",
    "overall_visual_comments": "",
    "overall_design_score": [1-10],
    "overall_design_comments": "",
    "overall_usability_score": [1-10],
    "overall_usability_comments": "",
    "overall_content_score": [1-10],
    "overall_content_comments": "",
    "overall_features_score": [1-10],
    "overall_features_comments": "",
    "overall_competitive_score": [1-10],
    "overall_competitive_comments": "",
    "overall_emotional_score": [1-10],
    "overall_emotional_comments": "",
    "overall_accessibility_score": [1-10],
    "overall_accessibility_comments": "",
    "overall_lacking_aspects": [],
    "overall_competitive_apps": [],
    "overall_suggestions": [],
    "overall_net_promoter_score": [1-10],
    "user_persona_feedback": [
        {
            "name": "",
            "age": "",
            "gender": "",
            "race": "",
            "biography": "",
            "profile_image": "",
            "interests": "",
            "page_actions": ["", ""],
            "persona_purpose_of_page": "",
            "persona_score": [1-10],
            "persona_feedback_summary": "",
            "persona_visual_score": [1-10],
            "persona_visual_comments": "",
            "persona_design_score": [1-10],
            "persona_design_comments": "",
            "persona_usability_score": [1-10],
            "persona_usability_comments": "",
            "persona_content_score": [1-10],
            "persona_content_comments": "",
            "persona_features_score": [1-10],
            "persona_features_comments": "",
            "persona_competitive_score": [1-10],
            "persona_competitive_comments": "",
            "persona_emotional_score": [1-10],
            "persona_emotional_comments": "",
            "persona_accessibility_score": [1-10],
            "persona_accessibility_comments": "",
            "persona_lacking_aspects": [],
            "persona_suggestions": [],
            "persona_net_promoter_score": [1-10]
        }
    ]
})";

constexpr const char* CUSTOM_ANSWER_FORMAT = R"({
    "biography": "",
    "interests": "",
    "page_actions": ["", ""],
    "persona_purpose_of_page": "",
    "persona_score": 1,
    "persona_feedback_summary": "",
    "persona_visual_score": 1,
    "persona_visual_comments": "",
    "persona_design_score": 1,
    "persona_design_comments": "",
    "persona_usability_score": 1,
    "persona_usability_comments": "",
    "persona_content_score": 1,
    "persona_content_comments": "",
    "persona_features_score": 1,
    "persona_features_comments": "",
    "persona_competitive_score": 1,
    "persona_competitive_comments": "",
    "persona_emotional_score": 1,
    "persona_emotional_comments": "",
    "persona_accessibility_score": 1,
    "persona_accessibility_comments": "",
    "persona_lacking_aspects": [],
    "persona_suggestions": [],
    "persona_net_promoter_score": 1
})";

constexpr const char* JSON_ONLY =
    "Return only valid JSON, with no other text before or after it, and write every value out "
    "in full: no ellipses.";

std::string Opening(const std::string& url, const std::string& prompt_page_text,
                    const std::string& prompt_elements) {
  return "Consider the website at url: " + url + "\n\n" + prompt_page_text + "\n" +
         prompt_elements + "\n" + ImportOverallHint() + "\n";
}

std::string Closing(const std::string& final_global_prompt,
                    const std::string& final_custom_prompt) {
  return final_global_prompt + "\n" + final_custom_prompt + "\n";
}

constexpr const char* ANALYSIS_STEPS =
    R"(1. Content summary: summarise what the page says and offers.
2. Visual analysis: describe the images, colours and layout and the effect they have on a visitor.
3. Purpose identification: state what the page is for and what a visitor is meant to do on it.
)";

constexpr const char* FEEDBACK_ASPECTS =
    "design, usability, relevance of the content, the features that appeal and the aspects that "
    "are lacking";

}  // namespace

std::string ImportOverallHint() {
  // One clock reading for the year and the timestamp, so they never disagree.
  const std::string now = LocalTimestamp();
  const std::string year = now.substr(0, 4);
  return "Remember that the current year is " + year + ": use " + year +
         " when judging anything time-based, in bugs and in feedback alike.\n"
         "The current date and time is: " +
         now +
         "\n"
         "Avoid false positives: it is better not to report an issue you are not confident about "
         "than to report one that is not real. Do not report dates or times as wrong unless they "
         "are clearly wrong for the current date and time above.\n" +
         BugHint();
}

std::string BugHint() {
  return R"(Confidence that a bug is real, from 0 to 10:
0: not a bug, it works as designed.
1: almost certainly user error.
2: probably not a bug, the intent is ambiguous.
3: likely user error, but it shows a confusing experience.
4: even odds.
5: possibly a bug.
6: likely a bug, with an incomplete reproduction.
7: very likely a bug.
8: definitely a bug, with a good reproduction.
9: confirmed and fully reproducible.
10: verified, with a known root cause.
Priority of a bug, from 0 to 10:
0: never needs fixing.
1: minimal impact.
2: cosmetic.
3: minor inconvenience.
4: a non-essential feature, or a slight annoyance.
5: moderate impact.
6: moderate impact that can be worked around.
7: high, it disrupts core features.
8: very high.
9: urgent, with a major business impact.
10: critical emergency.
)";
}

std::string GeneralPanel(const PromptPage& page, int panel_size) {
  std::string images;
  for (const char* name : PANEL_IMAGE_NAMES)
    images += std::string(images.empty() ? "" : ", ") + name;
  const std::string size = std::to_string(panel_size);
  return Opening(page.url, page.page_text, page.elements) +
         "\nYour task: analyse the page's content, its elements, the two screenshots (the "
         "viewport first, then the full page) and its URL, and derive from them detailed "
         "personas of the page's likely users, diverse in age, gender and race. Give feedback "
         "from " +
         size +
         " personas. For each persona, consider which other apps compete for its attention "
         "and how this page compares.\n\n"
         "Follow these steps:\n" +
         ANALYSIS_STEPS +
         "4. Persona generation: create four distinct personas. Give each a name, an age, a "
         "gender (male or female), a race (one of asian, indian, white, arabic, african, "
         "hispanic), a background, interests, web usage patterns, the actions the persona is "
         "likely to take on the page, and the functionality and value each action is expected "
         "to give.\n"
         "5. Persona image: choose the most fitting image for each persona from this list: " +
         images +
         ".\n"
         "6. Persona feedback: give each persona's feedback on " +
         FEEDBACK_ASPECTS +
         ".\n"
         "7. Conclusion: write a concluding summary of all the feedback.\n\n"
         "Rules:\n"
         "- The personas always include two of fangirl_female.jpg, fanboy_male.jpg, "
         "skeptic_male.jpg, skeptic_female.jpg, technoob_male.jpg, technologist_female.jpg, "
         "technologist_male.jpg.\n"
         "- Each image is used for one persona only.\n"
         "- The overall results summarise the individual personas' feedback.\n"
         "- Each persona's comments are its own, unique, and written in the first person.\n\n"
         "return only valid JSON of this exacting format:\n" +
         GENERAL_ANSWER_FORMAT + "\n" + JSON_ONLY + "\n\n" +
         Closing(page.global_prompt, page.custom_prompt);
}

std::string CustomPersonaFeedback(const PromptPage& page, const ordered_json& persona_json_data) {
  return Opening(page.url, page.page_text, page.elements) +
         "\nYour task: analyse the page's content, its elements, the two screenshots (the "
         "viewport first, then the full page) and its URL through the eyes of one of its "
         "likely users, and consider which other apps compete for that user's attention.\n"
         "Provide feedback for this persona: " +
         ToPromptJson(persona_json_data) +
         "\n\n"
         "Follow these steps:\n" +
         ANALYSIS_STEPS + "4. Persona feedback: give the persona's feedback on " +
         FEEDBACK_ASPECTS +
         ".\n"
         "5. Conclusion: write a concluding summary of the feedback.\n\n"
         "Write the comments in the persona's own voice, in the first person, and make them "
         "unique to this persona.\n\n"
         "Return only valid JSON of this exacting format:\n" +
         CUSTOM_ANSWER_FORMAT + "\n" + JSON_ONLY + "\n\n" +
         Closing(page.global_prompt, page.custom_prompt);
}

}  // namespace vantrel::feedback
