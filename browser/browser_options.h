// The launch settings of a browser session: one plain record per command,
// filled by the browser option group and handed whole to
// BrowserSession::CreateContext. Callers that need one field changed for a
// run (a video folder, a copied profile, a shared driver) copy and edit it.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "support/json.h"

namespace vantrel {

namespace driver {
class Browser;
class Driver;
}  // namespace driver

// A running driver shared between sessions; the session that did not start
// it never stops it.
using DriverHandle = std::shared_ptr<driver::Driver>;
// A launched browser shared between sessions, each in a context of its own;
// the sessions never close it.
using BrowserHandle = std::shared_ptr<driver::Browser>;

// The most a navigation, a capture's wait for its page or one test action
// may take (--page-timeout): Playwright's own default for its waits. A page
// that needs longer is broken for its visitors and is captured as it is.
inline constexpr std::chrono::milliseconds DEFAULT_PAGE_TIMEOUT = std::chrono::seconds(30);

struct BrowserOptions {
  DriverHandle shared_driver;  // none: the session starts its own
  // A browser of shared_driver to open the context in instead of launching
  // one; ignored with a profile (user_data_path) or a browser server.
  BrowserHandle shared_browser;
  std::optional<std::string> as_device;        // a device descriptor name
  std::optional<std::string> browser_name;     // BROWSER_NAMES or CHANNEL_NAMES
  std::optional<json> cookies;                 // list in the driver's add-cookies form
  std::map<std::string, std::string> headers;  // extra HTTP headers
  bool headless = false;
  std::optional<std::filesystem::path> record_video_path;  // folder of page videos
  // No page videos at all: the phases leave record_video_path unset.
  bool disable_video = false;
  std::optional<std::string> user_agent;
  std::optional<std::filesystem::path> user_data_path;  // persistent profile folder
  std::optional<std::pair<int, int>> viewport_dims;     // width, height
  std::optional<std::pair<double, double>> window_pos;  // x, y (Chromium only)
  // An explicit browser executable (for example Debian's chromium); a launch
  // failure with it is reported as it is, without a forced install.
  std::optional<std::filesystem::path> executable_path;
  // A failed launch installs the engine's managed build and tries again.
  bool install_missing = false;
  // A running browser server (ws:// or wss://) whose browser is used instead
  // of launching one; videos are fetched from it into record_video_path.
  std::optional<std::string> ws_endpoint;
  std::chrono::milliseconds page_timeout = DEFAULT_PAGE_TIMEOUT;
};

}  // namespace vantrel
