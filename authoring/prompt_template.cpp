/*
 * Loads prompt templates from the static folder and fills them. FillPromptTemplate makes one pass
 * from left to right, copying the text between dollar signs and replacing each placeholder. It
 * raises with the template line of the first bad or unknown placeholder.
 */
#include "authoring/prompt_template.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include "support/errors.h"
#include "support/paths.h"

namespace vantrel {
namespace {

bool IsNameStart(char c) { return c == '_' || std::isalpha(static_cast<unsigned char>(c)); }
bool IsNameChar(char c) { return c == '_' || std::isalnum(static_cast<unsigned char>(c)); }

// 1-based line of position, for error messages.
std::size_t LineOf(std::string_view text, std::size_t position) {
  std::size_t line = 1;
  for (std::size_t i = 0; i < position && i < text.size(); ++i) line += text[i] == '\n';
  return line;
}

}  // namespace

std::filesystem::path PromptTemplatePath(const std::string& file_name) {
  return StaticPath() / "prompts" / file_name;
}

std::string ReadPromptTemplate(const std::filesystem::path& path) {
  // Binary mode keeps the file's bytes, line endings included.
  std::ifstream file(path, std::ios::binary);
  if (!file) throw Error("Unable to read LLM prompt definition: " + path.string());
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string FillPromptTemplate(std::string_view text,
                               const std::map<std::string, std::string>& values) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t dollar = text.find('$', i);
    if (dollar == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, dollar - i));
    std::size_t start = dollar + 1;
    // "$$" always yields one dollar sign and is never read as the start of a placeholder.
    if (start < text.size() && text[start] == '$') {
      out += '$';
      i = start + 1;
      continue;
    }
    const bool braced = start < text.size() && text[start] == '{';
    if (braced) ++start;
    std::size_t end = start;
    if (end < text.size() && IsNameStart(text[end])) {
      while (end < text.size() && IsNameChar(text[end])) ++end;
    }
    // Fails when no name follows the dollar, as in "$5" or a trailing "$". It also fails when a
    // braced name lacks its closing brace, as in "${name" or "${na-me}".
    if (end == start || (braced && (end >= text.size() || text[end] != '}'))) {
      throw Error("Invalid placeholder in prompt template, line " +
                  std::to_string(LineOf(text, dollar)) + " (write $$ for a dollar sign).");
    }
    const std::string name(text.substr(start, end - start));
    const auto value = values.find(name);
    if (value == values.end()) {
      throw Error("Unknown placeholder $" + name + " in prompt template, line " +
                  std::to_string(LineOf(text, dollar)) + ".");
    }
    out += value->second;
    // Steps past the closing brace of a braced placeholder. "$name" ends at the first character
    // that cannot be part of a name, so "$a.b" fills only a.
    i = end + (braced ? 1 : 0);
  }
  return out;
}

}  // namespace vantrel
