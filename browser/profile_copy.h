// Runs work on a copy of the configured browser profile, so that every run
// starts from the profile as it is now and the user's profile never changes.
#pragma once

#include <filesystem>

namespace vantrel {

// Replaces any earlier copy with a copy of profile (an empty one when the
// profile folder does not exist yet). Symbolic links are copied as links;
// Chromium's lock files are left out, since copied along they make the
// browser refuse the copy while the original is open elsewhere.
void CopyBrowserProfile(const std::filesystem::path& profile, const std::filesystem::path& copy);

}  // namespace vantrel
