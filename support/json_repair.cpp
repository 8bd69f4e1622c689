#include "support/json_repair.h"

#include <optional>
#include <string>
#include <vector>

#include "support/json_repair_reader.h"

namespace vantrel {
namespace {

using json_repair::Inside;
using json_repair::IsAsciiSpace;
using json_repair::Reader;
using json_repair::Scalar;

constexpr size_t MAX_CANDIDATES = 64;

struct Found {
  ordered_json value;
  bool closed;
  size_t length;
};

// The JSON value of `text` chosen as the header says, or nothing when the
// text has no `{` or `[`.
std::optional<Found> FindValue(std::string_view text) {
  std::optional<Found> best;
  std::optional<Found> first;
  size_t covered_until = 0;
  size_t tried = 0;
  for (size_t at = text.find_first_of("{["); at != std::string_view::npos && tried < MAX_CANDIDATES;
       at = text.find_first_of("{[", at + 1)) {
    if (at < covered_until) continue;
    ++tried;
    Reader reader(text, at);
    Found found{reader.Value(0, Inside::NOTHING), reader.closed(), reader.position() - at};
    // Brackets inside a value are part of it, closed or cut off (an answer
    // that hit the model's token limit): only top-level values compete.
    covered_until = reader.position();
    if (!first) first = found;
    if (found.closed && (!best || found.length > best->length)) best = std::move(found);
  }
  if (best) return best;
  return first;
}

// JSON sent as the contents of a JSON string (`{\"a\": \"b\"}`): its first
// bracket is followed by an escaped quote.
bool IsEscapedJson(std::string_view text) {
  size_t bracket = text.find_first_of("{[");
  if (bracket == std::string_view::npos) return false;
  size_t next = bracket + 1;
  while (next < text.size() && IsAsciiSpace(text[next])) ++next;
  return text.substr(next, 2) == "\\\"";
}

// The text with one level of `\"` and `\\` escapes taken off.
std::string Unescaped(std::string_view text) {
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) ++i;
    plain += text[i];
  }
  return plain;
}

std::optional<Found> FindValueIn(std::string_view text) {
  if (IsEscapedJson(text)) return FindValue(Unescaped(text));
  return FindValue(text);
}

// The contents of the ``` fences of the text, in order; an unclosed fence runs to the end.
std::vector<std::string_view> FencedBlocks(std::string_view text) {
  std::vector<std::string_view> blocks;
  size_t at = text.find("```");
  while (at != std::string_view::npos) {
    size_t line_end = text.find('\n', at + 3);
    if (line_end == std::string_view::npos) break;
    size_t close = text.find("```", line_end + 1);
    blocks.push_back(text.substr(
        line_end + 1, (close == std::string_view::npos ? text.size() : close) - line_end - 1));
    if (close == std::string_view::npos) break;
    at = text.find("```", close + 3);
  }
  return blocks;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsAsciiSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsAsciiSpace(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<ordered_json> ScalarText(std::string_view text) {
  text = Trimmed(text);
  if (text.size() >= 2 && (text[0] == '"' || text[0] == '\'') && text.back() == text[0]) {
    Reader reader(text, 0);
    return reader.Value(0, Inside::NOTHING);
  }
  return Scalar(text);
}

}  // namespace

ordered_json RepairJson(std::string_view text) {
  std::vector<std::string_view> blocks = FencedBlocks(text);
  for (std::string_view block : blocks) {
    if (std::optional<Found> found = FindValueIn(block)) return std::move(found->value);
  }
  if (std::optional<Found> found = FindValueIn(text)) return std::move(found->value);
  for (std::string_view block : blocks) {
    if (std::optional<ordered_json> scalar = ScalarText(block)) return *scalar;
  }
  if (std::optional<ordered_json> scalar = ScalarText(text)) return *scalar;
  return "";
}

}  // namespace vantrel
