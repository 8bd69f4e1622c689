// The browser engines and installed branded channels that a session can
// launch, and the user agent every context gets when nothing else gives one.
#pragma once

#include <array>
#include <string_view>

namespace vantrel {

// Engines whose builds the driver manages.
inline constexpr std::array<std::string_view, 3> BROWSER_NAMES = {"chromium", "firefox", "webkit"};
// Installed branded browsers, always launched through the Chromium engine.
inline constexpr std::array<std::string_view, 5> CHANNEL_NAMES = {"chrome", "chrome-beta", "msedge",
                                                                  "msedge-beta", "msedge-dev"};
inline constexpr std::string_view DEFAULT_BROWSER = "chromium";
// Two blanks before "(KHTML" are part of the value.
inline constexpr std::string_view DEFAULT_USER_AGENT =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36  (KHTML, like Gecko) "
    "Chrome/85.0.4183.102 "
    "Safari/537.36";

}  // namespace vantrel
