// Writing a screenshot (a PNG as base64 text, as the driver gives it) to a
// file of the run folder.
#pragma once

#include <filesystem>
#include <string>

namespace vantrel {

// Replaces path with the decoded PNG. Raises Error when it cannot be written.
void WriteScreenshotFile(const std::string& base64, const std::filesystem::path& path);

}  // namespace vantrel
