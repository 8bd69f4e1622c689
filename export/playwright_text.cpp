/*
 * Turns recorded and page text into pieces of TypeScript source. TsString quotes a text,
 * TsCommentText flattens it to one comment line, and TsTextExpression splits a text at its
 * "${name}" references into quoted literals and parameter(...) calls. ParameterVariable gives the
 * default variable of a name. TsTexts binds one test's values, URL text and variable map, so that
 * each expression it builds adds the variables it read to read_.
 */
#include "export/playwright_text.h"

#include <cstdio>
#include <vector>

namespace vantrel {
namespace {

constexpr const char* LINE_SEPARATOR = "\xE2\x80\xA8";
constexpr const char* PARAGRAPH_SEPARATOR = "\xE2\x80\xA9";

// The length-limited compare simply fails when fewer than three bytes remain, so a separator cut
// off at the end of text is treated as ordinary bytes.
bool IsLineBreakAt(const std::string& text, std::size_t at) {
  return text.compare(at, 3, LINE_SEPARATOR) == 0 || text.compare(at, 3, PARAGRAPH_SEPARATOR) == 0;
}

// Writes two upper-case hex digits, e.g. byte 0x01 becomes \x01; the buffer holds those four
// characters and the terminator.
std::string HexEscape(unsigned char c) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
  return buffer;
}

}  // namespace

std::string TsString(const std::string& text) {
  std::string out = "'";
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (IsLineBreakAt(text, at)) {
      out += text.compare(at, 3, LINE_SEPARATOR) == 0 ? "\\u2028" : "\\u2029";
      // Together with the loop's ++at, this moves past all three bytes of the separator.
      at += 2;
    } else if (c == '\\' || c == '\'') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      out += HexEscape(c);
    } else {
      // Bytes from 0x80 up, including the rest of other UTF-8 sequences, pass through unchanged;
      // e.g. it's followed by a newline becomes 'it\'s\n'.
      out += static_cast<char>(c);
    }
  }
  return out + "'";
}

std::string TsCommentText(const std::string& text) {
  std::string out;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (IsLineBreakAt(text, at)) {
      out += ' ';
      at += 2;
    } else {
      out += c < 0x20 || c == 0x7F ? ' ' : static_cast<char>(c);
    }
  }
  return out;
}

std::string ParameterVariable(const std::string& name) {
  std::string variable = "TEST_";
  for (char c : name) {
    const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    // Works per byte, so a non-ASCII character gives one '_' per UTF-8 byte, and names that differ
    // only in punctuation ("a b", "a-b") share TEST_A_B.
    variable += kept ? static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c) : '_';
  }
  return variable;
}

std::string TsTextExpression(const std::string& templated, const std::string& url_text,
                             const ParameterVariables& variables, std::set<std::string>& read) {
  std::vector<std::string> parts;
  std::string literal;
  std::size_t at = 0;
  while (at < templated.size()) {
    const std::size_t start = templated.find("${", at);
    // With no "${" left, end is npos too, and an unclosed "${" also ends the loop with the rest
    // kept as literal text.
    const std::size_t end = start == std::string::npos ? start : templated.find('}', start);
    if (end == std::string::npos) {
      literal += templated.substr(at);
      break;
    }
    literal += templated.substr(at, start - at);
    const std::string name = templated.substr(start + 2, end - start - 2);
    if (name == TEST_URL_REFERENCE) {
      // The URL joins the pending literal, so "Go to ${test url}/x" stays one quoted string rather
      // than a concatenation.
      literal += url_text;
    } else {
      if (!literal.empty()) parts.push_back(TsString(literal));
      literal.clear();
      const auto named = variables.find(name);
      const std::string variable =
          named == variables.end() ? ParameterVariable(name) : named->second;
      read.insert(variable);
      parts.push_back("parameter(" + TsString(variable) + ")");
    }
    at = end + 1;
  }
  // An empty text yields '' rather than no expression. Example: "Hi ${user name}!" with no mapping
  // gives 'Hi ' + parameter('TEST_USER_NAME') + '!'.
  if (!literal.empty() || parts.empty()) parts.push_back(TsString(literal));
  std::string expression = parts.front();
  for (std::size_t i = 1; i < parts.size(); ++i) expression += " + " + parts[i];
  return expression;
}

TsTexts::TsTexts(TestValues values, std::string url_text, ParameterVariables variables)
    : values_(std::move(values)), url_text_(std::move(url_text)), variables_(std::move(variables)) {
  values_.url.clear();  // a page text that holds the address keeps it
}

std::string TsTexts::OfTemplate(const std::string& templated) {
  return TsTextExpression(templated, url_text_, variables_, read_);
}

std::string TsTexts::Referenced(const std::string& text) const {
  return WithReferences(text, values_);
}

}  // namespace vantrel
