// The environment handed to child processes (the browser-automation driver,
// the browsers it starts, the browser installer): the program's own, less the
// AI credentials, which no child needs and a page under test must never reach.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

// True for the environment variables that carry AI credentials.
bool IsAiCredentialVariable(std::string_view name);

// "NAME=value" entries of this process's environment without the AI
// credentials, then the extra entries (which replace inherited ones of the
// same name).
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& extra = {});

}  // namespace vantrel
