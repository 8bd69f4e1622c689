/*
 * Registers the Browser option group and builds BrowserOptions from the command line and the
 * configuration. Extract reads each value through Choose, or straight from the file for
 * configuration-only keys, and checks it: cookies, headers, profile folder, viewport, window
 * position, server endpoint and time-out. The first bad value raises ConfigError. Order matters:
 * the install path is set first, as_device clears the chosen viewport, and the system-browser
 * fallback runs only once the executable, endpoint, name and device are known.
 */
#include "cli/browser_group.h"

#include <boost/url/parse.hpp>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <stdexcept>

#include "browser/browser_names.h"
#include "browser/channel_detection.h"
#include "browser/install.h"
#include "cli/screen_height.h"
#include "support/errors.h"
#include "support/json_depth.h"

namespace vantrel::browser_group {
namespace {

namespace fs = std::filesystem;

// Screens up to this height get the 720p default viewport, taller ones 1080p.
constexpr int SMALL_SCREEN_HEIGHT = 1080;

// The --browser check accepts browser names and channel names alike, with the browser names listed
// first.
std::vector<std::string> BrowserChoices() {
  std::vector<std::string> choices(BROWSER_NAMES.begin(), BROWSER_NAMES.end());
  choices.insert(choices.end(), CHANNEL_NAMES.begin(), CHANNEL_NAMES.end());
  return choices;
}

// The text shown in messages for a configuration value: texts as they are.
std::string Shown(const ordered_json& value) {
  return value.is_string() ? value.get<std::string>() : value.dump();
}

// Relative paths are taken from the current directory, and normalising drops "." and ".." parts,
// so "a/../p" ends as the current directory joined with "p".
fs::path Resolved(const std::string& path) { return fs::absolute(path).lexically_normal(); }

// Cookies from the configuration come first, then the file's cookies are appended, so neither list
// replaces the other. The configuration value is converted to plain json by dumping and parsing it
// again.
json CookiesFrom(const ordered_json& config_cookies,
                 const std::optional<std::string>& cookie_file) {
  if (!config_cookies.is_null() && !config_cookies.is_array()) {
    throw ConfigError("Config cookie data \"cookies\" is not a valid list or null: " +
                      config_cookies.dump());
  }
  json cookies = config_cookies.is_null() ? json::array() : json::parse(config_cookies.dump());
  if (!cookie_file) return cookies;
  fs::path path = Resolved(*cookie_file);
  std::error_code error;
  if (!fs::is_regular_file(path, error)) {
    throw ConfigError("Cookie file path provided but does not exist or is not a file: " +
                      path.string());
  }
  std::ifstream file(path, std::ios::binary);
  json loaded = ParseJson<json>(file, "Cookie file " + path.string(), false);
  if (loaded.is_discarded()) {
    throw ConfigError("Cookie file is not valid JSON: " + path.string());
  }
  if (!loaded.is_array()) {
    throw ConfigError("Cookie data loaded from file is not valid; requires list: " + loaded.dump() +
                      "\npath: " + path.string());
  }
  for (auto& cookie : loaded) cookies.push_back(std::move(cookie));
  return cookies;
}

// Configuration headers go in first, so a command-line --header with the same name overrides them.
// Non-text configuration values are kept as their JSON text, so 5 becomes "5".
std::map<std::string, std::string> HeadersFrom(const ordered_json& config_headers,
                                               const BrowserArgs& given) {
  if (!config_headers.is_null() && !config_headers.is_object()) {
    throw ConfigError("Config file headers is not valid; dict: " + config_headers.dump());
  }
  std::map<std::string, std::string> headers;
  if (config_headers.is_object()) {
    for (const auto& [name, value] : config_headers.items()) headers[name] = Shown(value);
  }
  for (auto& [name, value] : ExtractHeaders(given)) headers[name] = std::move(value);
  return headers;
}

// An existing directory is used as it is. Otherwise only the last level is created, so a missing
// parent makes create_directory fail with an error that the message names.
fs::path ProfileFolder(const std::string& user_data_path) {
  fs::path folder = Resolved(user_data_path);
  std::error_code error;
  if (fs::exists(folder, error)) {
    if (!fs::is_directory(folder, error)) {
      throw ConfigError("Browser session storage exists but not a directory.\n" + folder.string());
    }
    return folder;
  }
  // A false result with no error code means the folder appeared in the meantime, which is
  // accepted.
  if (!fs::create_directory(folder, error) && error) {
    throw ConfigError("Cannot create the browser session folder " + folder.string() + ": " +
                      error.message());
  }
  return folder;
}

// Non-text values and texts that ParseDimensions rejects as invalid_argument both become
// ConfigError, with failure as the message prefix.
std::pair<int, int> ParsedPair(const ordered_json& value, const std::string& failure) {
  if (!value.is_string()) throw ConfigError(failure + Shown(value));
  try {
    return ParseDimensions(value.get<std::string>());
  } catch (const std::invalid_argument&) {
    throw ConfigError(failure + value.get<std::string>());
  }
}

std::string BrowserServerEndpoint(const ordered_json& value) {
  const std::string failure =
      "Invalid browser server endpoint provided (a ws:// or wss:// address is needed): ";
  if (!value.is_string()) throw ConfigError(failure + Shown(value));
  const std::string endpoint = value.get<std::string>();
  auto parsed = boost::urls::parse_uri(endpoint);
  if (!parsed ||
      (parsed->scheme_id() != boost::urls::scheme::ws &&
       parsed->scheme_id() != boost::urls::scheme::wss) ||
      parsed->host().empty()) {
    throw ConfigError(failure + endpoint);
  }
  return endpoint;
}

// A browser server launched its browser: local launch settings cannot apply.
void CheckForBrowserServer(const BrowserOptions& config) {
  // The profile folder is a hard error, while the executable and window position only warn,
  // because the server's launch makes them moot.
  if (config.user_data_path) {
    throw ConfigError(
        "A browser session folder (user_data_path) cannot be used with a browser server "
        "(browser_ws_endpoint): the server's browser has no access to it.");
  }
  if (config.executable_path) {
    std::cerr << "WARNING: The browser executable is ignored with a browser server: the server "
                 "launched its own browser."
              << std::endl;
  }
  if (config.window_pos) {
    std::cerr << "WARNING: The window position is ignored with a browser server." << std::endl;
  }
}

// An unknown screen height gives no default viewport. A 1080-pixel screen gets 1280x720, and a
// 1440-pixel one gets 1920x1080.
std::optional<std::pair<int, int>> DefaultViewport(bool debug) {
  std::optional<int> height = ScreenHeight();
  if (!height) return std::nullopt;
  if (*height <= SMALL_SCREEN_HEIGHT) {
    if (debug)
      std::cout << "Resizing default viewport to 720p; screen too small for 1080p" << std::endl;
    return std::pair{1280, 720};
  }
  return std::pair{1920, 1080};
}

// With no browser named, a system Chromium or Chrome is used before anything
// would have to be installed; a managed build the user installed comes first.
void ChooseSystemBrowser(BrowserOptions& config) {
  // An explicit executable or a server endpoint leaves the choice alone. Naming firefox returns,
  // as does naming no browser together with --as-device; naming DEFAULT_BROWSER, or nothing
  // without a device, goes on.
  if (config.executable_path || config.ws_endpoint) return;
  // A device without a named browser brings its own engine.
  if (config.browser_name ? *config.browser_name != DEFAULT_BROWSER : config.as_device.has_value())
    return;
  // Once the default browser's managed build is installed, it wins over any system browser.
  if (ListInstalledBrowsers().browsers.contains(std::string(DEFAULT_BROWSER))) return;
  if (auto system = FindSystemBrowser()) {
    config.executable_path = system->executable;
    std::cout << "Browser: " << system->executable.string() << " (" << system->found_as << ")"
              << std::endl;
  }
}

}  // namespace

// Each --header must read name: value, with a name of letters, digits, _ or -. Spaces around the
// colon are dropped, so "X-Id : 7" gives X-Id = "7". A later entry with the same name replaces an
// earlier one.
std::map<std::string, std::string> ExtractHeaders(const BrowserArgs& given) {
  static const std::regex header(R"(^([a-zA-Z0-9_-]+)\s*[:]\s*(.+)$)");
  std::map<std::string, std::string> headers;
  if (!given.header.given) return headers;
  for (const std::string& text : *given.header.given) {
    std::smatch match;
    if (!std::regex_match(text, match, header)) {
      throw ConfigError("Invalid header provided: " + text);
    }
    headers[match[1].str()] = match[2].str();
  }
  return headers;
}

// Splits on every comma, trims spaces and tabs from each part and needs each part to be a whole
// int. " 1280 , 720" gives {1280, 720}; "1280," fails on its empty part, and "1,2,3" fails on the
// count.
std::pair<int, int> ParseDimensions(const std::string& text) {
  std::vector<int> numbers;
  size_t start = 0;
  while (true) {
    size_t comma = text.find(',', start);
    std::string part =
        text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    size_t first = part.find_first_not_of(" \t");
    size_t last = part.find_last_not_of(" \t");
    if (first == std::string::npos) throw std::invalid_argument("empty part: " + text);
    part = part.substr(first, last - first + 1);
    size_t used = 0;
    int number = std::stoi(part, &used);  // raises std::invalid_argument / out_of_range
    // stoi stops at the first non-digit, so "12px" would read as 12; comparing used with the
    // length rejects it.
    if (used != part.size()) throw std::invalid_argument("not an integer: " + part);
    numbers.push_back(number);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (numbers.size() != 2) throw std::invalid_argument("two numbers needed: " + text);
  return {numbers[0], numbers[1]};
}

// Options that choices switches off are not registered at all. cookie_path, cookies and headers
// are only declared, and Extract reads them from the configuration file alone.
void GetParser(CLI::App& command, CommandLine& line, ParserChoices choices) {
  OptionBinder options(command, line.known, "Browser");
  BrowserArgs& browser = line.browser;
  options.Value(browser.as_device, "Launches as device configuration instead of \"browser\".");
  // CLI::IsMember limits --browser to BrowserChoices when the command line is parsed.
  options.Value(browser.browser, "")->check(CLI::IsMember(BrowserChoices()));
  options.Value(browser.browser_executable,
                "Path to a browser executable to launch instead of a managed build "
                "(for example the system's chromium).");
  options.Value(browser.browser_ws_endpoint,
                "Uses the browser of a running browser server (ws:// or wss:// address, for "
                "example one started with chromium.launchServer() of the driver package) "
                "instead of launching one; --browser-executable, --headless and --window-pos "
                "then do not apply.");
  options.Value(browser.browser_install_path,
                "Directory in which browser builds are stored "
                "(default: \"" +
                    DefaultBrowserInstallPath().string() + "\").");
  options.Value(browser.cookie_file, "Path to a JSON file containing cookies.");
  options.Flag(browser.install_browser,
               "Installs the browser's managed build (without system packages) when it cannot "
               "be launched; without it, no browser is ever installed.");
  if (choices.disable_video_option)
    options.Flag(browser.disable_video_recording, "Disables recording all videos.");
  options.List(browser.header, "Adds extra header to be included for all sites.");
  if (choices.headless_option) options.Flag(browser.headless, "Launch browser in headless mode.");
  options.Value(browser.user_agent,
                "Allows configuration of user agent string used by the browser.");
  options.Value(browser.user_data_path, "Path to a directory to store a browser session.");
  options.Value(browser.viewport_dims, "Viewport dimensions: x,y (also used for video)");
  options.Value(browser.window_pos, "Window position: x,y (ignored for firefox/Webkit)");
  options.Value(
      browser.page_timeout,
      "Seconds a navigation, a capture's wait for its page or one test action may take; "
      "a page still loading then is captured as it is, with a warning (default: " +
          std::to_string(
              std::chrono::duration_cast<std::chrono::seconds>(DEFAULT_PAGE_TIMEOUT).count()) +
          ").");
  for (const OptionKey& key : {browser.cookie_path, browser.cookies, browser.headers})
    options.Declare(key);
}

BrowserOptions Extract(const BrowserArgs& given, const Configuration& config, bool debug) {
  auto read = [&](const Option<std::string>& option) { return Choose(option, config); };
  auto file_only = [&](const OptionKey& key) { return config.Find(key).value_or(nullptr); };

  // Runs before ChooseSystemBrowser below, which lists the installed browsers.
  SetInstallPath(OptionalText(read(given.browser_install_path)).value_or(""));

  BrowserOptions browser;
  // A --cookie-file given on the command line takes the place of the file's cookie_path. Either
  // file's cookies are added after the configuration's cookies list.
  browser.cookies =
      CookiesFrom(file_only(given.cookies), given.cookie_file.given
                                                ? given.cookie_file.given
                                                : OptionalText(file_only(given.cookie_path)));
  browser.headers = HeadersFrom(file_only(given.headers), given);
  // The session folder is created here when it is missing, even before the browser starts.
  if (auto path = OptionalText(read(given.user_data_path)))
    browser.user_data_path = ProfileFolder(*path);

  ordered_json viewport = read(given.viewport_dims);
  // With no viewport configured, the screen height decides the default, or leaves none.
  browser.viewport_dims = viewport.is_null()
                              ? DefaultViewport(debug)
                              : ParsedPair(viewport, "Invalid viewport dimensions provided: ");
  ordered_json window_pos = read(given.window_pos);
  if (!window_pos.is_null()) {
    browser.window_pos = ParsedPair(window_pos, "Invalid window position provided: ");
  }
  browser.as_device = OptionalText(read(given.as_device));
  if (browser.as_device) browser.viewport_dims.reset();  // the device's own viewport applies

  browser.browser_name = OptionalText(read(given.browser));
  browser.headless = IsTrue(Choose(given.headless, config));
  browser.user_agent = OptionalText(read(given.user_agent));
  if (auto executable = OptionalText(read(given.browser_executable))) {
    browser.executable_path = Resolved(*executable);
  }
  // Checked after user_data_path, the executable and the window position are read, since
  // CheckForBrowserServer refuses or warns about them.
  ordered_json endpoint = read(given.browser_ws_endpoint);
  if (!endpoint.is_null()) {
    browser.ws_endpoint = BrowserServerEndpoint(endpoint);
    CheckForBrowserServer(browser);
  }
  browser.install_missing = IsTrue(Choose(given.install_browser, config));
  // Placed after the executable, endpoint, name and device are set, since ChooseSystemBrowser
  // returns early on each of them.
  ChooseSystemBrowser(browser);
  browser.disable_video = IsTrue(Choose(given.disable_video_recording, config));
  const ordered_json page_timeout = Choose(given.page_timeout, config);
  // Null means neither the command line nor the configuration gave a value, so page_timeout stays
  // as it was initialised.
  if (!page_timeout.is_null())
    browser.page_timeout = PositiveSeconds(page_timeout, "page time-out");
  return browser;
}

}  // namespace vantrel::browser_group
