// One option of the command line or the configuration file: its key (the
// configuration key, and with dashes the command-line name), the section of
// the configuration that holds it, the environment variable read after the
// configuration, and the value the command line gave. Each key is spelled
// once, where its option record declares the member.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "support/json.h"

namespace vantrel {

// The JSON type an option takes in the configuration file, so that a value
// of another type is reported instead of being coerced. kJson: any value,
// checked by the option's own reader.
enum class ValueKind { kText, kInteger, kNumber, kFlag, kList, kJson };

// Where the configuration file holds an option: the top level, a section
// object ("ai"), or nowhere (the command line only).
struct Place {
  std::string_view section;
  bool in_file = true;
};
inline constexpr Place TOP_LEVEL{""};
inline constexpr Place AI_SECTION{"ai"};
inline constexpr Place BROWSER_SECTION{"browser_cfg"};
inline constexpr Place COMMAND_LINE_ONLY{"", false};

struct OptionKey {
  std::string_view name;  // snake_case: "max_actions"
  ValueKind kind;
  Place place;
  const char* env = nullptr;

  // "--max-actions"
  std::string LongName() const;
  // "max_actions" or "ai.ai_model": where the key sits in the configuration file.
  std::string Path() const;
};

template <class T>
constexpr ValueKind KindOf() {
  if constexpr (std::is_same_v<T, std::string>) return ValueKind::kText;
  if constexpr (std::is_same_v<T, long long>) return ValueKind::kInteger;
  if constexpr (std::is_same_v<T, double>) return ValueKind::kNumber;
  if constexpr (std::is_same_v<T, bool>) return ValueKind::kFlag;
  if constexpr (std::is_same_v<T, std::vector<std::string>>) return ValueKind::kList;
  return ValueKind::kJson;
}

// An option of type T; `given` is what the command line said (CLI11 writes
// it), empty when it said nothing.
template <class T>
struct Option {
  explicit Option(std::string_view name, Place place = TOP_LEVEL, const char* env = nullptr,
                  ValueKind kind = KindOf<T>())
      : key{name, kind, place, env} {}

  // For switches: given on the command line and on.
  bool On() const requires std::is_same_v<T, bool> { return given.value_or(false); }

  OptionKey key;
  std::optional<T> given;
};

}  // namespace vantrel
