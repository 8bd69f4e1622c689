// Addresses of local files for HTML and for the browser: a path's bytes
// percent-encoded where a URL would read them otherwise ('%', '#', '?',
// blanks, non-ASCII), so a folder named "50%25 off" stays that folder.
#pragma once

#include <filesystem>
#include <string>

namespace vantrel {

// The file:// address of path (made absolute).
std::string FileUrl(const std::filesystem::path& path);

// A relative path as a relative address, for links inside a folder that
// moves as a whole.
std::string RelativeUrl(const std::filesystem::path& relative);

}  // namespace vantrel
