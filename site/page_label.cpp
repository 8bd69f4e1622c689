#include "site/page_label.h"

#include <boost/url.hpp>
#include <set>

#include "support/crypto_library.h"

namespace vantrel {
namespace {

// The longest name made from a page folder's name is a test's folder below
// it; a short label keeps the whole path readable and far from any limit.
constexpr std::size_t MAX_LABEL_BYTES = 80;
// Hex digits of the address's SHA-256 that end a shortened label.
constexpr std::size_t HASH_DIGITS = 12;
constexpr char SHORTENED_MARK = '~';
constexpr const char* ROOT_LABEL = "home";

bool IsKept(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
}

// The path and query of url as a label, before uniqueness.
std::string ReadableLabel(const std::string& url) {
  std::string text = url;
  if (auto parsed = boost::urls::parse_uri(url)) {
    text = std::string(parsed->encoded_path());
    if (parsed->has_query()) text += "?" + std::string(parsed->encoded_query());
  }
  std::string label;
  bool dash_due = false;
  for (char c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (!IsKept(c)) {
      dash_due = true;
      continue;
    }
    // Never a leading '.': no hidden folder, no "." or "..".
    if (label.empty() && c == '.') continue;
    if (dash_due && !label.empty()) label += '-';
    dash_due = false;
    label += c;
  }
  if (label.empty()) return ROOT_LABEL;
  if (label.size() <= MAX_LABEL_BYTES) return label;
  return label.substr(0, MAX_LABEL_BYTES - 1 - HASH_DIGITS) + SHORTENED_MARK +
         Sha256Hex(url).substr(0, HASH_DIGITS);
}

}  // namespace

std::vector<std::string> PageLabels(const std::vector<std::string>& urls) {
  std::vector<std::string> labels;
  std::set<std::string> taken;
  for (const std::string& url : urls) {
    const std::string readable = ReadableLabel(url);
    std::string label = readable;
    for (int number = 2; taken.contains(label); ++number)
      label = readable + "-" + std::to_string(number);
    taken.insert(label);
    labels.push_back(std::move(label));
  }
  return labels;
}

}  // namespace vantrel
