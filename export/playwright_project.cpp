/*
 * Produces the texts of the files that surround the exported tests. PlaywrightBrowserOf turns the
 * run's BrowserOptions into a PlaywrightBrowser, choosing between a channel, an engine and a
 * device's own engine as the run would launch them. PlaywrightConfigText and ReadmeText both read
 * that browser from the PlaywrightProject that ExportPlaywrightTests fills, so they are called
 * only after every test file has been listed. Settings the user may want to redirect are written
 * as environment lookups through FromEnvironment. PackageJsonText and TsConfigText return fixed
 * content.
 */
#include "export/playwright_project.h"

#include <algorithm>

#include "browser/browser_names.h"
#include "export/playwright_text.h"
#include "support/json_write.h"

namespace vantrel {
namespace {

// Markdown table cell text: one line, '|' escaped.
std::string Cell(const std::string& text) {
  std::string out;
  for (char c : TsCommentText(text)) {
    // A '|' is escaped so that it does not split the Markdown table cell.
    if (c == '|') out += '\\';
    out += c;
  }
  return out;
}

// Wraps the cell text in backticks so that it shows as code in the README.
std::string Code(const std::string& text) { return "`" + Cell(text) + "`"; }

// An override from the environment with the run's value as its default.
std::string FromEnvironment(const char* variable, const std::optional<std::string>& recorded) {
  std::string expression = std::string("process.env.") + variable;
  if (recorded) expression += " ?? " + TsString(*recorded);
  return expression;
}

}  // namespace

PlaywrightBrowser PlaywrightBrowserOf(const BrowserOptions& browser, const std::string& base_url) {
  PlaywrightBrowser out{.base_url = base_url,
                        .ws_endpoint = browser.ws_endpoint,
                        .device = browser.as_device,
                        .viewport = browser.viewport_dims,
                        .user_agent = browser.user_agent,
                        .headers = browser.headers};
  // As the session launches it: a channel through the Chromium engine, a
  // device with its own engine unless one is named, our user agent where
  // neither the options nor the device give one.
  const std::optional<std::string>& name = browser.browser_name;
  // Three cases. A named channel uses the default engine. A named non-channel browser, or no
  // device, sets the engine to the name or the default. A device with no name leaves engine empty,
  // so the device's own browserName applies.
  if (name && std::find(CHANNEL_NAMES.begin(), CHANNEL_NAMES.end(), *name) != CHANNEL_NAMES.end()) {
    out.channel = *name;
    out.engine = std::string(DEFAULT_BROWSER);
  } else if (name || !browser.as_device) {
    out.engine = name.value_or(std::string(DEFAULT_BROWSER));
  }
  // A device brings its own user agent, so the default is added only without one.
  if (!out.user_agent && !browser.as_device) out.user_agent = std::string(DEFAULT_USER_AGENT);
  if (browser.executable_path)
    out.executable_path = std::filesystem::absolute(*browser.executable_path).string();
  return out;
}

std::string PlaywrightConfigText(const PlaywrightProject& project) {
  const PlaywrightBrowser& browser = project.browser;
  // The project name is the channel, else the engine, else the device, else empty.
  std::string text =
      "import { defineConfig, devices } from '@playwright/test';\n\n"
      "// The browser settings of " +
      TsCommentText(project.run) +
      ", the run the tests were exported from.\n"
      "// BASE_URL points them at another address, BROWSER_EXECUTABLE or BROWSER_CHANNEL at "
      "another\n"
      "// browser (see README.md).\n"
      "export default defineConfig({\n"
      "  testDir: '.',\n"
      "  use: {\n"
      "    baseURL: " +
      FromEnvironment("BASE_URL", browser.base_url) +
      ",\n"
      "    // A missing element fails its action after this long, naming its locator.\n"
      "    actionTimeout: 10_000,\n"
      "  },\n"
      "  projects: [\n"
      "    {\n"
      "      name: " +
      TsString(browser.channel.value_or(browser.engine.value_or(browser.device.value_or("")))) +
      ",\n"
      "      use: {\n";
  const std::string indent = "        ";
  // The device spread comes first so that the browserName, viewport and userAgent written after it
  // override its values.
  if (browser.device) text += indent + "...devices[" + TsString(*browser.device) + "],\n";
  if (browser.engine) text += indent + "browserName: " + TsString(*browser.engine) + ",\n";
  // channel and executablePath are always written, even when the run had none. This lets
  // BROWSER_CHANNEL and BROWSER_EXECUTABLE apply; unset, they are undefined.
  text += indent + "channel: " + FromEnvironment("BROWSER_CHANNEL", browser.channel) + ",\n";
  text += indent + "launchOptions: { executablePath: " +
          FromEnvironment("BROWSER_EXECUTABLE", browser.executable_path) + " },\n";
  // Written only when the run used a browser server, so BROWSER_WS_ENDPOINT has effect only then.
  if (browser.ws_endpoint) {
    text += indent + "connectOptions: { wsEndpoint: " +
            FromEnvironment("BROWSER_WS_ENDPOINT", browser.ws_endpoint) + " },\n";
  }
  if (browser.viewport) {
    // The pair is width first, height second.
    text += indent + "viewport: { width: " + std::to_string(browser.viewport->first) +
            ", height: " + std::to_string(browser.viewport->second) + " },\n";
  }
  if (browser.user_agent) text += indent + "userAgent: " + TsString(*browser.user_agent) + ",\n";
  if (!browser.headers.empty()) {
    text += indent + "extraHTTPHeaders: {\n";
    // std::map keeps the headers sorted by name, so the config text is the same on every export.
    for (const auto& [name, value] : browser.headers)
      text += indent + "  " + TsString(name) + ": " + TsString(value) + ",\n";
    text += indent + "},\n";
  }
  text +=
      "      },\n"
      "    },\n"
      "  ],\n"
      "});\n";
  return text;
}

std::string PackageJsonText() {
  // The dev dependency versions are constants from outside this file.
  const ordered_json package = {
      {"name", "vantrel-exported-tests"},
      {"private", true},
      {"scripts", {{"test", "playwright test"}, {"typecheck", "tsc --noEmit"}}},
      {"devDependencies",
       {{"@playwright/test", PLAYWRIGHT_TEST_VERSION},
        {"@types/node", TYPES_NODE_VERSION},
        {"typescript", TYPESCRIPT_VERSION}}}};
  return ToFileJson(package) + "\n";
}

std::string TsConfigText() {
  // Only top-level .ts files are type-checked, matching testDir '.' and the spec files written
  // directly into the output folder.
  const ordered_json config = {{"compilerOptions",
                                {{"target", "ES2022"},
                                 {"module", "commonjs"},
                                 {"moduleResolution", "node"},
                                 {"strict", true},
                                 {"noEmit", true},
                                 {"types", {"node"}}}},
                               {"include", {"*.ts"}}};
  return ToFileJson(config) + "\n";
}

std::string ReadmeText(const PlaywrightProject& project) {
  const PlaywrightBrowser& browser = project.browser;
  std::string text =
      "# Playwright Test files exported by Vantrel\n\n"
      "Each `*.spec.ts` here is a test that passed in " +
      Cell(project.run) +
      ", written from its recording as a Playwright Test file: it runs without "
      "Vantrel and without an AI.\n\n"
      "## Run them\n\n"
      "```sh\nnpm install\n";
  // The install step applies only when the run used a bundled browser, meaning no executable,
  // channel or server. It names the engine when one is known and installs all browsers otherwise,
  // as with a device alone.
  if (!browser.executable_path && !browser.channel && !browser.ws_endpoint)
    text += "npx playwright install" + (browser.engine ? " " + *browser.engine : "") + "\n";
  text +=
      "npx playwright test\n```\n\n"
      "`npx tsc --noEmit` type-checks them.\n\n"
      "## Another address or browser\n\n"
      "- `BASE_URL=https://staging.example.com npx playwright test` runs them against "
      "another address (the run's was " +
      Code(browser.base_url) +
      ").\n"
      "- `BROWSER_EXECUTABLE=/path/to/browser` launches another browser executable" +
      (browser.executable_path ? " (the run's was " + Code(*browser.executable_path) + ")"
                               : std::string()) +
      "; `BROWSER_CHANNEL=chrome` (or `msedge`, `chrome-beta`, ...) an installed browser "
      "channel" +
      (browser.channel ? " (the run's was " + Code(*browser.channel) + ")" : std::string()) + ".\n";
  // Mentioned only when the config has connectOptions for the variable to affect.
  if (browser.ws_endpoint)
    text += "- `BROWSER_WS_ENDPOINT=ws://...` connects to another browser server.\n";
  text +=
      "\nThe viewport, user agent and extra headers are the run's; change them in "
      "`playwright.config.ts`.\n";

  // The variables of all files, merged, without duplicates and sorted by name.
  std::set<std::string> variables;
  for (const ExportedTestFile& test_file : project.test_files)
    variables.insert(test_file.variables.begin(), test_file.variables.end());
  if (!variables.empty()) {
    text +=
        "\n## Parameters\n\n"
        "The tests read their parameters from the environment; the values are not in "
        "these files:\n\n"
        "| Variable | Used by |\n|---|---|\n";
    for (const std::string& variable : variables) {
      std::string users;
      // Each variable's row lists every file whose set contains it, in the order of
      // project.test_files.
      for (const ExportedTestFile& test_file : project.test_files) {
        if (!test_file.variables.contains(variable)) continue;
        users += (users.empty() ? "" : ", ") + Code(test_file.file_name);
      }
      text += "| `" + variable + "` | " + users + " |\n";
    }
  }
  text += "\n## Tests\n\n";
  // Happens when every test was skipped, since ExportPlaywrightTests writes the README anyway.
  if (project.test_files.empty()) {
    text += "None of the run's tests could be exported.\n";
  } else {
    text += "| File | Test |\n|---|---|\n";
    for (const ExportedTestFile& test_file : project.test_files)
      text += "| " + Code(test_file.file_name) + " | " + Cell(test_file.test_name) + " |\n";
  }
  // The reasons come from RecordingCheck.untrusted, so parse errors show here verbatim.
  if (!project.skipped.empty()) {
    text +=
        "\n## Skipped tests\n\n"
        "Their recordings cannot be trusted to replay what passed:\n\n"
        "| Test | Why |\n|---|---|\n";
    for (const SkippedTest& skipped : project.skipped)
      text += "| " + Code(skipped.test_case_id) + " | " + Cell(skipped.reason) + " |\n";
  }
  return text;
}

}  // namespace vantrel
