/*
 * Runs the scrape command. Scrape writes the run meta, prepares the optional setup script and
 * starts a browser driver. RunScrapePhase then opens a session, on a copy of the browser profile
 * when one is configured, runs the setup script, captures the page data and video, and closes the
 * session. Scrape merges the meta fields into the page data and saves it. Each failure is held
 * until cleanup has run: the session is closed before the profile copy is removed, and the scratch
 * folder is removed and the driver stopped before the failure is rethrown. The caller's
 * shared_driver is restored on every path.
 */
#include "sc/scrape.h"

#include <exception>
#include <system_error>
#include <utility>

#include "agent/executor.h"
#include "agent/setup_script.h"
#include "browser/driver/driver.h"
#include "browser/profile_copy.h"
#include "browser/browser_session.h"
#include "page/timed_capture.h"
#include "sc/run_meta.h"
#include "support/errors.h"
#include "support/json_write.h"
#include "support/time_util.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

const char* SETUP_FAILED_MESSAGE = "Setup script failed, unable to continue ...";

// Acts only when something exists at the path; symlink_status makes a dangling link count, and the
// link itself is removed rather than followed. Errors are logged, never thrown.
void RemoveProfileCopy(const fs::path& copy, Log& log) {
  std::error_code error;
  if (!fs::exists(fs::symlink_status(copy, error))) return;
  fs::remove_all(copy, error);
  log.Write(error ? "WARNING: Failed to clean up browser session data."
                  : "Cleaned up browser session data.");
}

// Same rules as RemoveProfileCopy, but only a failure is logged.
void RemoveScratch(const fs::path& scratch, Log& log) {
  std::error_code error;
  if (!fs::exists(fs::symlink_status(scratch, error))) return;
  fs::remove_all(scratch, error);
  if (error) log.Write("WARNING: Failed to clean up scratch directory.");
}

// Closing failures never fail the phase; true when the session closed.
Task<bool> CloseSession(BrowserSession& session, Log& log) {
  try {
    co_await session.Close();
    co_return true;
  } catch (const std::exception& failure) {
    log.OnError({.msg = "Failed to close the browser session.", .exp = &failure});
    co_return false;
  }
}

// Renames the video within its own folder; on failure it keeps its generated name and only a
// warning is logged.
void RenameVideo(const fs::path& video, Log& log) {
  const fs::path renamed = video.parent_path() / SCRAPE_VIDEO_FILE;
  std::error_code error;
  fs::rename(video, renamed, error);
  if (error) {
    log.Write("WARNING: Failed to rename " + video.filename().string() + " to " +
              SCRAPE_VIDEO_FILE + ": " + video.string());
  }
}

// Runs the setup script in page and writes its TestResult; raises when the
// script did not succeed.
Task<void> RunSetupScript(PageSession& page, fs::path folder, std::string url,
                          ordered_json setup_script, int max_actions,
                          std::optional<std::string> custom_prompt, Log& log) {
  log.Write("Executing setup script.");
  // The test definition carries only the url and the setup script.
  TestDefinition test_def;
  test_def.url = std::move(url);
  test_def.setup_script = std::move(setup_script);
  TestResult result;
  try {
    result = co_await Execute(folder, page, test_def, max_actions, MAX_FAILURES,
                              std::move(custom_prompt), std::nullopt, log);
  } catch (const ExecutionError& failure) {
    // An ExecutionError becomes a failed result, so its TestResult is still written and the
    // success check below raises. Any other exception propagates without a result file.
    result = FailedResult(failure);
  }
  fs::create_directories(folder);
  WriteJsonFile(folder / SETUP_RESULTS_FILE, result.ToJson());
  if (!result.success) {
    log.Write(SETUP_FAILED_MESSAGE);
    throw Error(SETUP_FAILED_MESSAGE);
  }
}

}  // namespace

Task<PageData> RunScrapePhase(BrowserConfig browser_cfg, bool disable_video, fs::path out_dir,
                    fs::path scratch_dir, std::string url, bool auto_accept_cookies,
                    std::optional<std::string> custom_prompt, int max_actions,
                    std::optional<ordered_json> setup_script, Log& log) {
  // The video path is reset first, so a path already in the caller's config never survives
  // disable_video.
  BrowserConfig config = std::move(browser_cfg);
  config.record_video_path.reset();
  if (!disable_video) config.record_video_path = out_dir;

  BrowserSession session;
  std::optional<fs::path> profile_copy;
  std::optional<PageData> page_data;
  std::exception_ptr failure;
  try {
    // With a user profile, the session runs on a copy under scratch_dir, and the copy replaces
    // user_data_path for this session.
    if (config.user_data_path) {
      log.Write("Creating copy of browser session data.");
      profile_copy = scratch_dir / PROFILE_COPY_FOLDER;
      CopyBrowserProfile(*config.user_data_path, *profile_copy);
      config.user_data_path = *profile_copy;
    }
    log.Write("Launching browser.");
    co_await session.CreateContext(config);
    std::shared_ptr<PageSession> page = co_await session.NewPage();
    if (setup_script) {
      co_await RunSetupScript(*page, out_dir / SETUP_SCRIPT_FOLDER, url, std::move(*setup_script),
                              max_actions, custom_prompt, log);
    }
    log.Write("Extracting page data.");
    // Full-page capture with no minimum wait and no viewport expansion.
    CaptureOptions capture{.full_page = true, .min_wait_secs = 0, .viewport_expansion = 0};
    page_data = co_await ExtractContentWithTimingAndLogs(*page, url, auto_accept_cookies, true,
                                                         capture, log);
    // The path is known from the start; the file is complete once the session closes.
    std::optional<fs::path> video;
    // The video path is looked up only when recording was configured.
    if (config.record_video_path) {
      if (auto artifact = page->page().Video()) video = artifact->AbsolutePath();
    }
    // Closing inside the try finishes the video file before the rename. The rename is skipped when
    // closing failed.
    const bool closed = co_await CloseSession(session, log);
    if (video && closed) RenameVideo(*video, log);
    log.Write("Content extraction complete.");
  } catch (...) {
    // Held so that the session and the profile copy are cleaned up before the failure propagates.
    failure = std::current_exception();
  }
  // Closing errors are only logged, so the failure that is rethrown is the original one.
  if (failure) co_await CloseSession(session, log);
  if (profile_copy) RemoveProfileCopy(*profile_copy, log);
  if (failure) std::rethrow_exception(failure);
  // page_data is set whenever no failure was caught.
  co_return std::move(*page_data);
}

Task<void> Scrape(BrowserConfig& browser_cfg, bool disable_video, RunConfig run_cfg,
                  fs::path out_dir, std::string team, std::string url, bool auto_accept_cookies,
                  int max_actions, std::optional<fs::path> setup_script_file_path,
                  std::optional<std::string> setup_script_prompt, bool debug,
                  bool include_console) {
  // The scrape's log goes to SCRAPE_LOG_FILE in out_dir.
  FileLog log(out_dir / SCRAPE_LOG_FILE, DEFAULT_LOG_AGENT, debug, false, include_console);
  ordered_json meta = NewRunMeta(run_cfg, team);
  // Written once before the scrape, and again at the end with scrape_time only when the scrape
  // succeeded.
  WriteRunMeta(out_dir, meta);
  std::optional<ordered_json> setup_script =
      co_await Prepare(std::move(setup_script_prompt), std::move(setup_script_file_path),
                       run_cfg.global_prompt, run_cfg.custom_prompt, log);

  // The caller's handle is saved so that browser_cfg points at the driver started here only while
  // this scrape runs.
  const DriverHandle previous_driver = browser_cfg.shared_driver;
  const fs::path scratch = out_dir / SCRATCH_FOLDER;
  DriverHandle driver;
  std::exception_ptr failure;
  try {
    driver = co_await driver::Driver::Start();
    browser_cfg.shared_driver = driver;
    fs::create_directories(scratch);
    PageData page_data =
        co_await RunScrapePhase(browser_cfg, disable_video, out_dir, scratch, url, auto_accept_cookies,
                      run_cfg.custom_prompt, max_actions, std::move(setup_script), log);
    meta["scrape_time"] = UtcNowSeconds();
    // Every meta field is copied into the page data, overwriting any key of the same name, so the
    // saved page data carries scrape_time.
    for (const auto& field : meta.items()) page_data[field.key()] = field.value();
    page_data::Save(page_data, out_dir);
  } catch (...) {
    failure = std::current_exception();
  }
  // Cleanup runs whether or not the phase failed; a failure to stop the driver is logged and does
  // not replace the held failure.
  RemoveScratch(scratch, log);
  if (driver) {
    try {
      co_await driver->Stop();
    } catch (const std::exception& stop_failure) {
      log.OnError({.msg = "Failed to stop the browser driver.", .exp = &stop_failure});
    }
  }
  browser_cfg.shared_driver = previous_driver;
  if (failure) std::rethrow_exception(failure);
  WriteRunMeta(out_dir, meta);
}

}  // namespace vantrel
