/*
 * Builds persona and tester records by sending a filled prompt template to the AI and normalising
 * its JSON answer. GenPersona and GenTester differ only in the RecordKind they pass to Generate.
 * The kind names the required list and text fields, the fallback name and picture, and the
 * optional text fields. Generate fills the template, requests JSON and rejects unusable answers.
 * It then rewrites the key, name, optional texts, list and picture before merging in the request's
 * metadata.
 */
#include "authoring/record_generation.h"

#include <algorithm>

#include "ai/request.h"
#include "authoring/profile_images.h"
#include "authoring/prompt_template.h"
#include "support/errors.h"
#include "support/json_write.h"
#include "support/short_id.h"

namespace vantrel {
namespace {

// What tells the two kinds of record apart.
struct RecordKind {
  const char* list_key;  // required non-empty list
  const char* text_key;  // required text
  const char* invalid_message;
  const char* default_name;
  const char* default_image;
  std::vector<const char*> optional_texts;  // "" when absent
};

bool IsPresent(const ordered_json& record, const char* key) {
  auto found = record.find(key);
  return found != record.end() && !found->is_null() && !(found->is_string() && found->empty());
}

bool IsUsable(const std::optional<ordered_json>& answer, const RecordKind& kind) {
  if (!answer || !answer->is_object()) return false;
  auto list = answer->find(kind.list_key);
  auto text = answer->find(kind.text_key);
  // The list must be a non-empty array and the text a string. Any other shape fails the whole
  // answer.
  return list != answer->end() && list->is_array() && !list->empty() && text != answer->end() &&
         text->is_string();
}

Task<ordered_json> Generate(const RecordKind& kind, const RecordRequest& request, Log& log) {
  std::string image_options;
  // The offered picture names reach the template one per line.
  for (const auto& name : request.profile_names)
    image_options += (image_options.empty() ? "" : "\n") + name;
  const std::string prompt =
      FillPromptTemplate(ReadPromptTemplate(request.prompt_path),
                         {{"USER_PROMPT", request.user_prompt_text},
                          {"IMAGE_OPTIONS", image_options},
                          {"FINAL_GLOBAL_PROMPT", request.global_prompt.value_or("")},
                          {"FINAL_CUSTOM_PROMPT", request.custom_prompt.value_or("")}});
  std::optional<ordered_json> answer =
      co_await RequestJson(request.ai, prompt, std::nullopt, std::nullopt,
                           {.log = &log, .required_keys = {kind.list_key, kind.text_key}});
  if (!IsUsable(answer, kind)) throw Error(kind.invalid_message);
  ordered_json record = std::move(*answer);

  // A key supplied by the AI is never kept.
  record["key"] = NewShortId();
  record["name"] = IsPresent(record, "name") ? PromptText(record["name"]) : kind.default_name;
  for (const char* key : kind.optional_texts) {
    if (!IsPresent(record, key)) {
      record[key] = "";
    } else if (std::string(key) != "age") {  // the age stays as the AI gave it
      record[key] = PromptText(record[key]);
    }
  }
  ordered_json list = ordered_json::array();
  // Each element is passed through PromptText, so the list keeps its length and order.
  for (const auto& element : record[kind.list_key]) list.push_back(PromptText(element));
  record[kind.list_key] = std::move(list);
  // Only a picture the program offered: the name becomes a path in the report.
  const std::string image =
      IsPresent(record, "profile_image") ? PromptText(record["profile_image"]) : "";
  const bool offered = std::find(request.profile_names.begin(), request.profile_names.end(),
                                 image) != request.profile_names.end();
  // For example, a persona answer naming "cat.jpg" that is absent from profile_names gets
  // "images/custom_persona.jpg".
  record["profile_image"] = std::string("images/") + (offered ? image : kind.default_image);
  if (request.metadata.is_object()) {
    // Metadata is merged last, so its keys override everything set above, including key, name and
    // profile_image.
    for (const auto& [key, value] : request.metadata.items()) record[key] = value;
  }
  co_return record;
}

const RecordKind& PersonaKind() {
  static const RecordKind kind{
      "interests",      "biography",           "AI failed to generate a valid persona.",
      "Custom Persona", DEFAULT_PERSONA_IMAGE, {"age", "gender", "race"}};
  return kind;
}

const RecordKind& TesterKind() {
  static const RecordKind kind{"checks",
                               "prompt",
                               "AI failed to generate a valid tester.",
                               "Custom Tester",
                               DEFAULT_TESTER_IMAGE,
                               {"byline", "biography"}};
  return kind;
}

}  // namespace

Task<ordered_json> GenPersona(RecordRequest request, Log& log) {
  // Each wrapper passes its static kind. The request lives in this frame while Generate, which
  // takes it by reference, runs.
  co_return co_await Generate(PersonaKind(), request, log);
}

Task<ordered_json> GenTester(RecordRequest request, Log& log) {
  co_return co_await Generate(TesterKind(), request, log);
}

}  // namespace vantrel
