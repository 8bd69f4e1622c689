// Where the branded Chrome and Edge channels are installed on this
// operating system (one implementation file per platform).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vantrel {

// The channel's browser executable, or nothing when it is not installed.
// Raises Error "Unknown platform <name>" on an unsupported system.
std::optional<std::filesystem::path> FindChannelExecutable(const std::string& channel);

}  // namespace vantrel
