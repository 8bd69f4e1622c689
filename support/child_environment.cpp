/*
 * Copies this process's environment for child processes. It drops five AI credential names and any
 * entry the caller overrides, then appends the caller's entries.
 */
#include "support/child_environment.h"

#include <algorithm>
#include <array>

extern char** environ;

namespace vantrel {
namespace {

std::string_view NameOf(std::string_view entry) { return entry.substr(0, entry.find('=')); }

}  // namespace

bool IsAiCredentialVariable(std::string_view name) {
  static constexpr std::array<std::string_view, 5> CREDENTIALS = {
      "ANTHROPIC_API_KEY", "AZURE_OPENAI_API_KEY", "GEMINI_API_KEY",
      "GOOGLE_APPLICATION_CREDENTIALS", "OPENAI_API_KEY"};
  // An exact, case-sensitive match against the five names.
  return std::find(CREDENTIALS.begin(), CREDENTIALS.end(), name) != CREDENTIALS.end();
}

std::vector<std::string> ChildEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> environment;
  // environ may be null when the process has no environment, and the loop then copies nothing.
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    // An entry without '=' is named by the whole entry.
    const std::string_view name = NameOf(*entry);
    const bool replaced = std::any_of(extra.begin(), extra.end(), [&](const std::string& added) {
      return NameOf(added) == name;
    });
    if (!replaced && !IsAiCredentialVariable(name)) environment.emplace_back(*entry);
  }
  // Extra entries go last, in the given order, and are kept even when one names a credential.
  environment.insert(environment.end(), extra.begin(), extra.end());
  return environment;
}

}  // namespace vantrel
