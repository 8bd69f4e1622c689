/*
 * Turns audit and tester names into profile picture paths through AGENT_MAPPING, and lists the
 * picture files the mapping needs.
 */
#include "support/agent_mapping.h"

#include <algorithm>
#include <cctype>

namespace vantrel {
namespace {

// Lowercases byte by byte and turns only blanks into underscores, so "AI Tester" gives
// "ai_tester.jpg". Other punctuation such as '/' stays.
std::string ImageFileName(std::string_view stem) {
  std::string file;
  for (char c : stem) {
    file += c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return file + ".jpg";
}

}  // namespace

std::optional<std::string_view> MappedPersona(std::string_view name) {
  for (const auto& [key, persona] : AGENT_MAPPING) {
    if (key == name) return persona;
  }
  return std::nullopt;
}

std::string GetProfileImage(const std::optional<std::string>& name) {
  if (!name || name->empty()) return "images/corwin.jpg";
  auto persona = MappedPersona(*name);
  // A name without a row is used itself, so an unmapped tester gets a picture named after it.
  return "images/" + ImageFileName(persona ? *persona : std::string_view(*name));
}

std::vector<std::string> ProfileImageFileNames() {
  std::vector<std::string> files;
  for (const auto& row : AGENT_MAPPING) {
    std::string file = ImageFileName(row.second);
    // Several names share a persona (Sharon, Isabella), so each file is kept once, in first-seen
    // order.
    if (std::find(files.begin(), files.end(), file) == files.end()) files.push_back(file);
  }
  files.push_back(ImageFileName("AI Tester"));
  return files;
}

}  // namespace vantrel
