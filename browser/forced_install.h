// The reinstall a session tries once when a browser fails to launch: the
// engine's managed build, installed with force.
#pragma once

#include <string>

namespace vantrel {

// Installs the managed build of `engine` ("chromium", "firefox" or
// "webkit") even when one is present; raises Error when the installer fails.
void ForceInstallEngine(const std::string& engine);

}  // namespace vantrel
