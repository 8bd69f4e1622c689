// The scrape phase: opens a browser on a copy of the configured profile,
// optionally runs a setup script with the test agent, then captures the
// target page (cookie acceptance, AI loading detection) and keeps a video
// of the visit. The standard checks run it as their first phase; the
// `scrape` command runs it alone into a new run folder through Scrape.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "ai/ai_context.h"
#include "browser/browser_options.h"
#include "page/page_data.h"
#include "support/json.h"
#include "support/log.h"
#include "support/options.h"
#include "support/run_folder.h"
#include "support/task.h"

namespace vantrel {

inline constexpr const char* SCRAPE_LOG_FILE = "scrape.log";
inline constexpr const char* SCRAPE_VIDEO_FILE = "scrape_replay.mp4";
inline constexpr const char* SETUP_SCRIPT_FOLDER = "setup_script";
inline constexpr const char* PROFILE_COPY_FOLDER = "user_data_copy_static";

// What one scrape phase works with. browser.shared_driver is required: the
// phase's browser runs on it, and the caller, who started it, stops it.
struct ScrapePhaseOptions {
  BrowserOptions browser;
  std::filesystem::path out_dir;
  std::filesystem::path scratch_dir;  // must exist; belongs to the caller
  std::string url;
  bool auto_accept_cookies = false;
  std::optional<std::string> custom_prompt;
  int max_actions = DEFAULT_MAX_ACTIONS;
  std::optional<ordered_json> setup_script;
  bool rule_checks = true;  // run the accessibility rule checks after the capture
  AiContext ai;
};

// The phase itself. The browser session and the profile copy
// (scratch_dir/user_data_copy_static) are released on every path; the
// configured profile is never touched. A failed setup script raises
// "Setup script failed, unable to continue ..." after its results.json is
// written.
Task<PageData> RunScrapePhase(ScrapePhaseOptions options, Log& log = Log::Silent());

// Stamps scrape_time into the run's meta.json, gives page_data the meta
// record's fields and saves it into the run folder: the capture as the later
// phases read it.
void SaveCapture(const RunFolder& run, PageData& page_data, Log& log);

struct ScrapeOptions {
  BrowserOptions browser;
  RunOptions run;
  std::filesystem::path out_dir;  // must exist
  std::string team;
  std::string url;
  bool auto_accept_cookies = false;
  int max_actions = DEFAULT_MAX_ACTIONS;
  std::optional<std::filesystem::path> setup_script_file;
  std::optional<std::string> setup_script_prompt;
  bool debug = false;
  bool include_console = false;
  bool rule_checks = true;
  AiContext ai;
};

// The body of the `scrape` command, into the existing folder out_dir:
// scrape.log, meta.json, the snapshot with the meta fields, the video, the
// setup script's folder and the accessibility rule results. Starts the driver for the phase and
// stops it at the end.
Task<void> Scrape(ScrapeOptions options);

}  // namespace vantrel
