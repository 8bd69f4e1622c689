// Playwright Test files from the passing tests of a run: for each test
// whose recording can be trusted, one <test id>.spec.ts, and around them
// the configuration, package, type-check settings and README of a project
// a team can keep. A test whose recording cannot be trusted (it failed, the
// agent healed it during a replay, the file was edited by hand, another
// version wrote it) is skipped with its reason, on the console and in the
// README.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "agent/replay_recording.h"
#include "browser/browser_options.h"
#include "export/playwright_project.h"

namespace vantrel {

struct PlaywrightExportOptions {
  std::filesystem::path run_dir;  // the folder holding ai_exec_results/
  std::filesystem::path out_dir;  // created when missing
  BrowserOptions browser;         // the browser the run used
};

// Writes the project into options.out_dir (its test files replace earlier
// ones of the same names) and prints a line per skipped test and one for
// what was written to out. Raises Error when the run has no executed tests
// and FileWriteError when a file cannot be written.
PlaywrightProject ExportPlaywrightTests(const PlaywrightExportOptions& options, std::ostream& out);

// The recording of the test whose results are in test_dir, when it can be
// trusted to replay what passed; else why not.
struct RecordingCheck {
  std::optional<Recording> recording;
  std::string untrusted;  // set when there is no recording
};
RecordingCheck TrustedRecording(const std::filesystem::path& test_dir,
                                const std::string& test_case_id);

// The Playwright file name of a test: its folder name (bounded and safe for
// any file system) and ".spec.ts".
std::string TestFileName(const std::string& test_case_id);

}  // namespace vantrel
