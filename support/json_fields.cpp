#include "support/json_fields.h"

#include "support/print.h"

namespace vantrel {
namespace {

const ordered_json* Find(const ordered_json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

std::string Rule80() { return std::string(80, '='); }

}  // namespace

std::string ValueText(const ordered_json& value) {
  if (value.is_string()) return value.get<std::string>();
  return value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

std::string FieldText(const ordered_json& object, std::string_view key,
                      const std::string& fallback) {
  const ordered_json* value = Find(object, key);
  return value ? ValueText(*value) : fallback;
}

std::string JoinedField(const ordered_json& object, std::string_view key,
                        const std::string& fallback) {
  const ordered_json* value = Find(object, key);
  if (!value) return fallback;
  if (!value->is_array()) return ValueText(*value);
  std::string joined;
  for (const auto& item : *value) {
    if (!joined.empty()) joined += ", ";
    joined += ValueText(item);
  }
  return joined;
}

std::optional<std::string> NonEmptyText(const ordered_json& object, std::string_view key) {
  const ordered_json* value = Find(object, key);
  if (!value || !value->is_string() || value->get_ref<const std::string&>().empty())
    return std::nullopt;
  return value->get<std::string>();
}

double NumberField(const ordered_json& object, std::string_view key, double fallback) {
  const ordered_json* value = Find(object, key);
  return value && value->is_number() ? value->get<double>() : fallback;
}

ordered_json ValueOr(const ordered_json& object, std::string_view key, ordered_json fallback) {
  const ordered_json* value = Find(object, key);
  return value ? *value : fallback;
}

std::string FirstChars(const std::string& text, std::size_t max_chars) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    // A byte that does not continue a UTF-8 sequence starts a character.
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && count++ == max_chars) {
      return text.substr(0, at);
    }
  }
  return text;
}

void PrintHeading(const std::string& title, Log* log, const std::string& agent) {
  Print("\n" + Rule80(), log, agent);
  Print(title, log, agent);
  Print(Rule80(), log, agent);
}

}  // namespace vantrel
