#include "tools/fake_ai/element_ids.h"

#include <cctype>

namespace vantrel::fake_ai {
namespace {

constexpr std::string_view OPEN = "{{element:";
constexpr std::string_view WORD_OPEN = "{{word-after:";
constexpr std::string_view CLOSE = "}}";

// The prompt's word right after marker: up to a blank, a quote or a '<'.
std::string WordAfterOrThrow(std::string_view prompt, std::string_view marker) {
  const size_t at = prompt.find(marker);
  if (at == std::string_view::npos)
    throw UnknownElement("fake_ai: no \"" + std::string(marker) + "\" in the prompt");
  const size_t begin = at + marker.size();
  size_t end = begin;
  while (end < prompt.size() && !std::isspace(static_cast<unsigned char>(prompt[end])) &&
         prompt[end] != '"' && prompt[end] != '<')
    ++end;
  return std::string(prompt.substr(begin, end - begin));
}

std::string FillWords(std::string text, std::string_view prompt) {
  for (size_t at = text.find(WORD_OPEN); at != std::string::npos; at = text.find(WORD_OPEN, at)) {
    size_t close = text.find(CLOSE, at + WORD_OPEN.size());
    if (close == std::string::npos) break;
    std::string word = WordAfterOrThrow(
        prompt,
        std::string_view(text).substr(at + WORD_OPEN.size(), close - at - WORD_OPEN.size()));
    text.replace(at, close + CLOSE.size() - at, word);
    at += word.size();
  }
  return text;
}

long IdOrThrow(std::string_view prompt, std::string_view text) {
  std::optional<long> id = FindElementId(prompt, text);
  if (!id)
    throw UnknownElement("fake_ai: no element containing \"" + std::string(text) +
                         "\" in the prompt");
  return *id;
}

}  // namespace

std::optional<long> FindElementId(std::string_view prompt, std::string_view text) {
  for (size_t at = prompt.find('['); at != std::string_view::npos; at = prompt.find('[', at + 1)) {
    size_t digits_end = at + 1;
    while (digits_end < prompt.size() &&
           std::isdigit(static_cast<unsigned char>(prompt[digits_end])))
      ++digits_end;
    if (digits_end == at + 1 || digits_end + 1 >= prompt.size() || prompt[digits_end] != ']' ||
        prompt[digits_end + 1] != '<')
      continue;
    size_t tag_begin = digits_end + 2;
    size_t tag_end = tag_begin;
    while (tag_end < prompt.size() && !std::isspace(static_cast<unsigned char>(prompt[tag_end])) &&
           prompt[tag_end] != '>')
      ++tag_end;
    if (tag_end == tag_begin) continue;
    std::string closing = "</" + std::string(prompt.substr(tag_begin, tag_end - tag_begin)) + ">";
    size_t end = prompt.find(closing, tag_end);
    if (end == std::string_view::npos) continue;
    std::string_view rendering = prompt.substr(at, end + closing.size() - at);
    if (rendering.find(text) != std::string_view::npos)
      return std::stol(std::string(prompt.substr(at + 1, digits_end - at - 1)));
  }
  return std::nullopt;
}

std::string FillElementIds(std::string text, std::string_view prompt) {
  for (size_t at = text.find(OPEN); at != std::string::npos; at = text.find(OPEN, at)) {
    size_t close = text.find(CLOSE, at + OPEN.size());
    if (close == std::string::npos) break;
    std::string id =
        std::to_string(IdOrThrow(prompt, text.substr(at + OPEN.size(), close - at - OPEN.size())));
    text.replace(at, close + CLOSE.size() - at, id);
    at += id.size();
  }
  return FillWords(std::move(text), prompt);
}

nlohmann::ordered_json FillElementIds(nlohmann::ordered_json value, std::string_view prompt) {
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    if (text.rfind(OPEN, 0) == 0 && text.size() > OPEN.size() + CLOSE.size() &&
        text.compare(text.size() - CLOSE.size(), CLOSE.size(), CLOSE) == 0 &&
        text.find(CLOSE) == text.size() - CLOSE.size())
      return IdOrThrow(prompt, std::string_view(text).substr(
                                   OPEN.size(), text.size() - OPEN.size() - CLOSE.size()));
    return FillElementIds(text, prompt);
  }
  if (value.is_structured()) {
    for (auto& item : value) item = FillElementIds(std::move(item), prompt);
  }
  return value;
}

}  // namespace vantrel::fake_ai
