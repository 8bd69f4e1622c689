// Shared setup of the tests that drive real Chromium: Debian's executable,
// headless, and a temporary folder per test.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "browser/browser_options.h"
#include "browser/driver/connection.h"
#include "browser/page_session.h"
#include "support/paths.h"

namespace vantrel::testing {

inline const char* const CHROMIUM_EXECUTABLE = "/usr/bin/chromium";

// Also points the driver at the build's default install folder, where the
// build links the system ffmpeg for video recording.
inline BrowserOptions TestBrowserOptions() {
  setenv("PLAYWRIGHT_BROWSERS_PATH", (WorkingPath() / "managed-browsers").c_str(), 1);
  BrowserOptions config;
  config.headless = true;
  config.executable_path = CHROMIUM_EXECUTABLE;
  return config;
}

// A fresh folder under the system's temporary folder, removed on destruction.
class TempFolder {
 public:
  TempFolder() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            ("vantrel-browser-test-" + std::to_string(getpid()) + "-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Subscribes a test observer to the events the driver sends for a page (on
// its context), after the page wrapper's own handlers.
inline driver::SubscriptionId ObservePageEvents(const PageSession& page,
                                                driver::EventHandler handler) {
  const auto& connection = page.page().connection();
  return connection->Subscribe(connection->Get(page.page().guid())->parent, std::move(handler));
}

}  // namespace vantrel::testing
