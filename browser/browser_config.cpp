#include "browser/browser_config.h"

namespace vantrel {
namespace {

std::optional<std::string> OptionalText(const json& options, const char* key) {
  auto found = options.find(key);
  if (found == options.end() || found->is_null()) return std::nullopt;
  return found->get<std::string>();
}

template <typename T>
std::optional<std::pair<T, T>> OptionalPair(const json& options, const char* key) {
  auto found = options.find(key);
  if (found == options.end() || found->is_null()) return std::nullopt;
  return std::pair<T, T>{found->at(0).get<T>(), found->at(1).get<T>()};
}

}  // namespace

BrowserConfig BrowserConfigFromOptions(const json& options) {
  BrowserConfig config;
  config.as_device = OptionalText(options, "as_device");
  config.browser_name = OptionalText(options, "browser_name");
  if (auto cookies = options.find("cookies"); cookies != options.end() && !cookies->is_null()) {
    config.cookies = *cookies;
  }
  if (auto headers = options.find("headers"); headers != options.end() && headers->is_object()) {
    for (const auto& [name, value] : headers->items()) config.headers[name] = value.get<std::string>();
  }
  auto headless = options.find("headless");
  config.headless = headless != options.end() && headless->is_boolean() && headless->get<bool>();
  if (auto path = OptionalText(options, "record_video_path")) config.record_video_path = *path;
  config.user_agent = OptionalText(options, "user_agent");
  if (auto path = OptionalText(options, "user_data_path")) config.user_data_path = *path;
  config.viewport_dims = OptionalPair<int>(options, "viewport_dims");
  config.window_pos = OptionalPair<double>(options, "window_pos");
  if (auto path = OptionalText(options, "browser_executable")) config.executable_path = *path;
  return config;
}

}  // namespace vantrel
