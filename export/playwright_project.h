// The files around exported Playwright Test files that make them a project
// a team can keep and run: playwright.config.ts with the browser settings of
// the run they came from, package.json pinning @playwright/test at the
// version of the driver Vantrel itself runs, tsconfig.json for the type
// check, and a README of how to run them.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "browser/browser_options.h"

namespace vantrel {

// The browser the run used, as the configuration repeats it.
struct PlaywrightBrowser {
  std::string base_url;  // the origin of the run's address
  // none: the device's own engine
  std::optional<std::string> engine;
  std::optional<std::string> channel;
  std::optional<std::string> executable_path;
  std::optional<std::string> ws_endpoint;
  std::optional<std::string> device;
  std::optional<std::pair<int, int>> viewport;
  std::optional<std::string> user_agent;
  std::map<std::string, std::string> headers;
};

PlaywrightBrowser PlaywrightBrowserOf(const BrowserOptions& browser, const std::string& base_url);

// An exported test file and the test it holds.
struct ExportedTestFile {
  std::string file_name;
  std::string test_case_id;
  std::string test_name;
  std::set<std::string> variables;
};

// A test left out, with why its recording cannot be trusted.
struct SkippedTest {
  std::string test_case_id;
  std::string reason;
};

struct PlaywrightProject {
  std::string run;  // how the run is named to the reader
  PlaywrightBrowser browser;
  std::vector<ExportedTestFile> test_files;
  std::vector<SkippedTest> skipped;
};

// The files' texts. The package pins @playwright/test at the driver's
// playwright-core version (the build refuses to configure otherwise), with
// @types/node and typescript for the type check.
std::string PlaywrightConfigText(const PlaywrightProject& project);
std::string PackageJsonText();
std::string TsConfigText();
std::string ReadmeText(const PlaywrightProject& project);

}  // namespace vantrel
