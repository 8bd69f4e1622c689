// The standard checks (`sc`), the program's default road: one URL from the
// setup script through the capture, the static checks with their review,
// the persona feedback and the generated, executed dynamic checks to the
// graded summary and the HTML report, all into one run folder.
#pragma once

#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "agent/case_worker.h"
#include "ai/ai_context.h"
#include "audit/flags.h"
#include "authoring/generate.h"
#include "browser/browser_options.h"
#include "feedback/feedback.h"
#include "support/options.h"
#include "support/task.h"

namespace vantrel {

inline constexpr const char* STANDARD_CHECKS_LOG_FILE = "standard_checks.log";
inline constexpr const char* STANDARD_CHECKS_LOG_AGENT = "Corwin";

// What the sc option group decided (cli/sc_group).
struct ScOptions {
  bool auto_accept_cookies = false;
  Flags checks;
  int max_actions = DEFAULT_MAX_ACTIONS;
  int max_tests = DEFAULT_MAX_TESTS;   // 0: none generated (a site page's share may be 0)
  int workers = DEFAULT_TEST_WORKERS;  // tests at once
  int num_feedback = feedback::DEFAULT_GENERAL_FEEDBACK;
  bool personas_all = false;
  std::optional<std::filesystem::path> personas_file_path;  // absolute
  bool personas_include_not_set = false;
  int report_max = 0;  // 0: no cap
  int report_threshold = DEFAULT_REPORT_THRESHOLD;
  bool rule_checks = true;  // the accessibility rule checks of the capture
  std::optional<std::string> setup_prompt;
  std::optional<std::filesystem::path> setup_script_file_path;  // absolute
  std::optional<std::string> target_name;
  std::optional<std::string> target_icon_url;
  std::string url;
  // The run whose tests are replayed instead of generating new ones.
  std::optional<std::filesystem::path> replay_from;
};

struct StandardChecksOptions {
  BrowserOptions browser;
  RunOptions run;
  ScOptions sc;
  std::filesystem::path out_dir;  // the run folder; must exist
  bool debug = false;
  bool include_console = false;  // --print: the log echoes to the console
  bool open_report = true;       // the report opens in the desktop's browser
  // A main document answering with an HTTP error status (400 and above)
  // fails the run after its capture: a site run checks none of its error
  // pages. One-page runs check the error page the user asked for.
  bool error_status_fails = false;
  AiContext ai;
};

// How a run ended. A phase that failed after the capture leaves the report
// (with a notice naming it) and gives its name and error here; the caller
// delivers the CI results from what was done, then fails with the error.
struct StandardChecksOutcome {
  std::optional<std::string> report_address;  // "file://...", nothing when not embedded
  std::optional<std::string> failed_phase;    // e.g. "Feedback"
  std::exception_ptr failure;                 // set with failed_phase
};

// Runs every phase in order into out_dir and stamps meta.json after each.
// The personas file is read before the first AI request. A failure up to
// the capture raises: the driver is stopped, the log closed, the files
// written so far stay, and meta.json holds the stamps of the phases that
// ended. A failure after it (a spent AI token budget too) ends the phases
// instead: the report is still rendered from the files so far, with a
// notice naming the phase and its error, and the outcome carries both.
Task<StandardChecksOutcome> StandardChecks(StandardChecksOptions options);

}  // namespace vantrel
