#include "agent/action_params.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "support/errors.h"
#include "support/json_fields.h"
#include "support/json_write.h"
#include "support/text.h"

namespace vantrel {
namespace {

enum class FieldType { kInteger, kNumber, kText, kIntegerOrNull };

struct Field {
  std::string name;
  FieldType type;
  std::optional<ordered_json> default_value;  // none: the field is required
};

// A number, or a text holding one with blanks around at most, when finite.
std::optional<double> FiniteNumberOf(const ordered_json& value) {
  const auto number = NumberOf(value, NumberLeniency::kTrimmed);
  if (!number || !std::isfinite(*number)) return std::nullopt;
  return number;
}

std::optional<std::int64_t> IntegerOfNumber(double value) {
  // 2^63 is exact as a double; everything below it fits.
  constexpr double LIMIT = 9223372036854775808.0;
  if (!std::isfinite(value) || std::trunc(value) != value || value < -LIMIT || value >= LIMIT) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(value);
}

// The field's value in its declared type, or nothing when it has another.
std::optional<ordered_json> Coerce(FieldType type, const ordered_json& value) {
  switch (type) {
    case FieldType::kIntegerOrNull:
      if (value.is_null()) return value;
      [[fallthrough]];
    case FieldType::kInteger:
      if (auto integer = ParamInteger(value)) return ordered_json(*integer);
      return std::nullopt;
    case FieldType::kNumber:
      if (auto number = FiniteNumberOf(value)) return ordered_json(*number);
      return std::nullopt;
    case FieldType::kText:
      if (value.is_string()) return value;
      return std::nullopt;
  }
  return std::nullopt;
}

const char* TypeWord(FieldType type) {
  switch (type) {
    case FieldType::kInteger:
      return "an integer";
    case FieldType::kNumber:
      return "a number";
    case FieldType::kText:
      return "a string";
    case FieldType::kIntegerOrNull:
      return "an integer or null";
  }
  return "";
}

ordered_json Validate(const std::string& model_name, const std::vector<Field>& fields,
                      const ordered_json& params) {
  if (!params.is_object()) {
    throw Error(model_name + ": params must be an object, got " + ToPromptJson(params));
  }
  ordered_json validated = ordered_json::object();
  for (const auto& field : fields) {
    auto found = params.find(field.name);
    if (found == params.end()) {
      if (!field.default_value) throw Error(model_name + ": " + field.name + " is required");
      validated[field.name] = *field.default_value;
      continue;
    }
    std::optional<ordered_json> value = Coerce(field.type, *found);
    if (!value) {
      throw Error(model_name + ": " + field.name + " must be " + TypeWord(field.type) + ", got " +
                  ToPromptJson(*found));
    }
    validated[field.name] = std::move(*value);
  }
  return validated;
}

// The JSON-Schema description of one field, without its title; keys in
// ascending order.
ordered_json SchemaOf(const Field& field) {
  ordered_json schema = ordered_json::object();
  if (field.type == FieldType::kIntegerOrNull) {
    schema["anyOf"] =
        ordered_json::array({ordered_json{{"type", "integer"}}, ordered_json{{"type", "null"}}});
  }
  if (field.default_value) schema["default"] = *field.default_value;
  switch (field.type) {
    case FieldType::kInteger:
      schema["type"] = "integer";
      break;
    case FieldType::kNumber:
      schema["type"] = "number";
      break;
    case FieldType::kText:
      schema["type"] = "string";
      break;
    case FieldType::kIntegerOrNull:
      break;
  }
  return schema;
}

ParamModel ModelOf(std::string model_name, std::vector<Field> fields) {
  std::vector<const Field*> by_name;
  for (const auto& field : fields) by_name.push_back(&field);
  std::sort(by_name.begin(), by_name.end(), [](auto* a, auto* b) { return a->name < b->name; });
  ordered_json format = ordered_json::object();
  for (const Field* field : by_name) format[field->name] = SchemaOf(*field);
  return ParamModel{
      [model_name = std::move(model_name), fields = std::move(fields)](const ordered_json& params) {
        return Validate(model_name, fields, params);
      },
      std::move(format)};
}

}  // namespace

std::optional<std::int64_t> ParamInteger(const ordered_json& value) {
  if (value.is_number_unsigned()) {
    const auto unsigned_value = value.get<std::uint64_t>();
    if (unsigned_value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return std::nullopt;
    return static_cast<std::int64_t>(unsigned_value);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_number_float()) return IntegerOfNumber(value.get<double>());
  if (value.is_string()) {
    const std::string trimmed = Trim(value.get_ref<const std::string&>());
    std::int64_t integer = 0;
    const char* end = trimmed.data() + trimmed.size();
    auto [stop, error] = std::from_chars(trimmed.data(), end, integer);
    if (!trimmed.empty() && error == std::errc() && stop == end) return integer;
    if (auto number = FiniteNumberOf(value)) return IntegerOfNumber(*number);
  }
  return std::nullopt;
}

const ParamModel& ClickElementParams() {
  static const ParamModel model =
      ModelOf("ClickElementParams", {{"index", FieldType::kInteger, {}}});
  return model;
}

const ParamModel& FailParams() {
  static const ParamModel model =
      ModelOf("FailParams", {{"text", FieldType::kText, ordered_json("")}});
  return model;
}

const ParamModel& GoToUrlParams() {
  static const ParamModel model = ModelOf("GoToUrlParams", {{"url", FieldType::kText, {}}});
  return model;
}

const ParamModel& InputTextParams() {
  static const ParamModel model = ModelOf(
      "InputTextParams", {{"index", FieldType::kInteger, {}}, {"text", FieldType::kText, {}}});
  return model;
}

const ParamModel& NoParams() {
  static const ParamModel model{[](const ordered_json&) { return ordered_json::object(); },
                                ordered_json::object()};
  return model;
}

const ParamModel& ScrollParams() {
  static const ParamModel model =
      ModelOf("ScrollParams", {{"amount", FieldType::kIntegerOrNull, ordered_json(nullptr)}});
  return model;
}

const ParamModel& SendKeysParams() {
  static const ParamModel model = ModelOf("SendKeysParams", {{"keys", FieldType::kText, {}}});
  return model;
}

const ParamModel& VerifyParams() {
  static const ParamModel model = ModelOf("VerifyParams", {{"text", FieldType::kText, {}}});
  return model;
}

const ParamModel& WaitParams() {
  static const ParamModel model =
      ModelOf("WaitParams", {{"wait_time_secs", FieldType::kNumber, {}}});
  return model;
}

}  // namespace vantrel
