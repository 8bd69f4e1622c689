#include "feedback/feedback_context.h"

#include <string_view>

#include "support/json_write.h"

namespace vantrel::feedback {
namespace {

enum class Kind { kLink, kButton, kInput };

struct Field {
  const char* name;
  const char* source;
  bool from_attributes;
  bool link, button, input;
};

// Which fields each kind of element carries, in record order.
constexpr Field FIELDS[] = {
    {"text_content", "inclusive_text", false, true, true, true},
    {"href", "href", false, true, false, false},
    {"id", "id", false, true, true, true},
    {"class", "class", false, true, true, true},
    {"type", "type", true, false, true, true},
    {"name", "name", false, false, true, true},
    {"role", "role", true, false, true, true},
    {"title", "title", false, false, true, false},
    {"value", "value", false, false, true, true},
    {"aria-label", "aria-label", true, true, true, true},
    {"data-pid", "data-pid", true, true, true, true},
    {"data-id", "data-id", true, false, true, true},
};

// json::empty() is false for every text, so texts are looked at themselves.
bool IsEmpty(const ordered_json& value) {
  if (value.is_string()) return value.get_ref<const std::string&>().empty();
  return value.is_null() || ((value.is_array() || value.is_object()) && value.empty());
}

ordered_json AttributeMap(const ordered_json& entry) {
  ordered_json merged = ordered_json::object();
  for (const char* key : {"attributes", "aria_attrs", "data_attrs"}) {
    auto found = entry.find(key);
    if (found == entry.end() || !found->is_object()) continue;
    for (const auto& [name, value] : found->items()) merged[name] = value;
  }
  return merged;
}

std::size_t CharacterCount(const std::string& text) {
  std::size_t count = 0;
  for (char byte : text) count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  return count;
}

}  // namespace

ordered_json ElementRecord(const ordered_json& entry) {
  if (!entry.is_object()) return nullptr;
  const auto tag = entry.find("tagName");
  if (tag == entry.end() || !tag->is_string()) return nullptr;
  const std::string tag_name = tag->get<std::string>();
  Kind kind;
  if (tag_name == "a") {
    kind = Kind::kLink;
  } else if (tag_name == "button" || tag_name == "submit" || tag_name == "textarea") {
    kind = Kind::kButton;
  } else if (tag_name == "input") {
    kind = Kind::kInput;
  } else {
    return nullptr;
  }
  const ordered_json attributes = AttributeMap(entry);
  ordered_json record = {{"tag_name", tag_name}};
  for (const Field& field : FIELDS) {
    const bool wanted = kind == Kind::kLink     ? field.link
                        : kind == Kind::kButton ? field.button
                                                : field.input;
    if (!wanted) continue;
    const ordered_json& source = field.from_attributes ? attributes : entry;
    auto value = source.find(field.source);
    if (value != source.end() && !IsEmpty(*value)) record[field.name] = *value;
  }
  return record;
}

std::vector<std::string> ElementTexts(const PageData& page_data) {
  std::vector<std::string> texts;
  const std::optional<ordered_json>& content = page_data.dom_content;
  if (!content || !content->is_object()) return texts;
  auto map = content->find("map");
  if (map == content->end() || !map->is_object()) return texts;
  for (const auto& [id, entry] : map->items()) {
    ordered_json record = ElementRecord(entry);
    if (!record.is_null()) texts.push_back(ToPromptJson(record));
  }
  return texts;
}

std::vector<std::string> FitToLimit(const std::vector<std::string>& texts, std::size_t limit) {
  std::vector<std::string> kept;
  std::size_t total = 0;
  for (const auto& text : texts) {
    const std::size_t length = CharacterCount(text);
    if (total + length > limit) continue;
    total += length;
    kept.push_back(text);
  }
  return kept;
}

}  // namespace vantrel::feedback
