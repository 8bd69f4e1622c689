/*
 * Runs one capture of a page on a browser driver that the caller has already started, and also
 * wraps it as the standalone `scrape` command. RunScrapePhase points video recording at a folder
 * in the scratch and moves the browser onto a scratch copy of its profile. It then opens a session
 * and a page, optionally runs the setup script, captures the page, records which browser was used,
 * and runs the rule checks. Last, it closes the session and moves the video into the run folder.
 * The cleanup passed to Finally closes the session again and deletes the recording folder and the
 * profile copy. Scrape sets up the log and meta.json, prepares the setup script and creates the
 * scratch inside WithPhaseDriver. After the phase, SaveCapture stamps and saves the page data, and
 * the scratch is then removed.
 */
#include "pipeline/scrape.h"

#include <system_error>
#include <utility>

#include "agent/case_folder.h"
#include "agent/setup_script.h"
#include "agent/step_loop.h"
#include "browser/browser_names.h"
#include "browser/browser_session.h"
#include "browser/phase_driver.h"
#include "browser/profile_copy.h"
#include "page/dom_result.h"
#include "page/rule_checks.h"
#include "page/timed_capture.h"
#include "support/blocking_job.h"
#include "support/cleanup.h"
#include "support/errors.h"
#include "support/interruption.h"
#include "support/json_write.h"
#include "support/printing_log.h"
#include "support/run_folder.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// The same text is logged and raised, so the log line and the error message match.
const char* SETUP_FAILED_MESSAGE = "Setup script failed, unable to continue ...";
// The page records into a folder of the scratch: the video file exists
// before the driver names it, so the folder is what an interruption removes,
// from before the browser starts.
const char* RECORDING_FOLDER = "recording";

// symlink_status makes a dangling link count as present, so it is still removed. Errors land in
// the error_code instead of throwing, so this cleanup never raises; an absent copy logs nothing.
void RemoveProfileCopy(const fs::path& copy, Log& log) {
  std::error_code error;
  if (!fs::exists(fs::symlink_status(copy, error))) return;
  fs::remove_all(copy, error);
  if (error) {
    log.Warn("WARNING: Failed to clean up browser session data.");
  } else {
    log.Write("Cleaned up browser session data.");
  }
}

void RemoveScratch(const fs::path& scratch, Log& log) {
  std::error_code error;
  if (!fs::exists(fs::symlink_status(scratch, error))) return;
  fs::remove_all(scratch, error);
  if (error) log.Warn("WARNING: Failed to clean up scratch directory.");
}

// Closing failures never fail the phase; true when the session closed.
Task<bool> CloseSession(BrowserSession& session, Log& log) {
  // Any std::exception from Close is logged and turned into false, so the cleanup can call this
  // again after the body without raising.
  try {
    co_await session.Close();
    co_return true;
  } catch (const std::exception& failure) {
    log.OnError({.msg = "Failed to close the browser session.", .exp = &failure});
    co_return false;
  }
}

// A failed rename only warns; the phase still returns its page data.
void KeepVideo(const fs::path& video, const fs::path& out_dir, Log& log) {
  const fs::path renamed = out_dir / SCRAPE_VIDEO_FILE;
  std::error_code error;
  fs::rename(video, renamed, error);
  if (error) {
    log.Warn("WARNING: Failed to rename " + video.filename().string() + " to " + SCRAPE_VIDEO_FILE +
             ": " + video.string());
  }
}

// Runs the test of the setup script in page and writes its TestResult into
// run.out_dir; raises when the script did not succeed.
Task<void> RunSetupScript(PageSession& page, TestDefinition setup, ExecuteOptions run, Log& log) {
  log.Write("Executing setup script.");
  // Read before run is moved into Execute, after which run can no longer be used.
  const fs::path folder = *run.out_dir;  // set by the capture
  TestResult result;
  try {
    // Only an ExecutionError becomes a failed TestResult that still gets written; any other
    // exception skips the file and propagates.
    result = co_await Execute(page, setup, std::move(run), log);
  } catch (const ExecutionError& failure) {
    result = FailedResult(failure);
  }
  // The result file is written before the throw below, so a failed setup script still leaves its
  // results.
  fs::create_directories(folder);
  WriteJsonFile(folder / TEST_RESULT_FILE, ToJson(result));
  if (!result.success) {
    log.Write(SETUP_FAILED_MESSAGE);
    throw Error(SETUP_FAILED_MESSAGE);
  }
}

// Which browser captured the page, for the report's list of what was checked.
void WriteBrowserRecord(const RunFolder& run, const BrowserOptions& config,
                        const PageData& page_data) {
  // A missing viewport becomes null. Anything that is not an object is recorded as null, and a
  // missing width or height is recorded as 0.
  const ordered_json viewport = page_data.viewport.value_or(nullptr);
  WriteJsonFile(
      run.Browser(),
      {{"name", config.browser_name.value_or(std::string(DEFAULT_BROWSER))},
       {"executable",
        config.executable_path ? ordered_json(config.executable_path->string()) : ordered_json()},
       {"headless", config.headless},
       {"device", config.as_device ? ordered_json(*config.as_device) : ordered_json()},
       {"viewport", viewport.is_object() ? ordered_json{{"width", viewport.value("width", 0)},
                                                        {"height", viewport.value("height", 0)}}
                                         : ordered_json()}});
}

// The browser works on a copy of the configured profile, which stays untouched.
Task<void> UseProfileCopy(Progress& progress, BrowserOptions& config, const fs::path& copy,
                          Log& log) {
  progress.Activity("copying the browser profile");
  log.Write("Creating copy of browser session data.");
  // The profile path is captured by value before user_data_path is switched to the copy on the
  // next line.
  co_await RunBlocking(
      [profile = *config.user_data_path, copy] { CopyBrowserProfile(profile, copy); });
  config.user_data_path = copy;
}

Task<PageData> CapturePage(PageSession& page, const ScrapePhaseOptions& options, Log& log) {
  options.ai.progress.Activity("capturing the page");
  log.Write("Extracting page data.");
  // Full page, with no minimum wait and no viewport expansion; loading is checked with the AI
  // context.
  const CaptureOptions capture{.full_page = true,
                               .min_wait = std::chrono::seconds(0),
                               .viewport_expansion = 0,
                               .accept_cookies = options.auto_accept_cookies,
                               .check_loading = true,
                               .ai = &options.ai};
  PageData page_data = co_await ExtractContentWithTimingAndLogs(page, options.url, capture, log);
  // Audits of a page whose elements could not be read would audit nothing.
  if (auto why = DomExtractionFailure(page_data.dom_content.value_or(nullptr))) {
    throw Error("The capture of " + options.url +
                " failed: the page's elements could not "
                "be read (" +
                *why + ").");
  }
  co_return page_data;
}

}  // namespace

Task<PageData> RunScrapePhase(ScrapePhaseOptions options, Log& log) {
  BrowserOptions config = std::move(options.browser);
  // Checked before anything is created, so this failure leaves nothing to clean up.
  if (!config.shared_driver) throw Error("The scrape phase needs the driver its caller started.");
  const fs::path recording_dir = options.scratch_dir / RECORDING_FOLDER;
  // Reset first, so any video path the caller set is discarded: the video goes only to
  // recording_dir, or nowhere when video is disabled.
  config.record_video_path.reset();
  if (!config.disable_video) config.record_video_path = recording_dir;

  BrowserSession session;
  // Set inside the body only when a profile is configured, and before the copy starts, so the
  // cleanup also removes a copy that failed partway.
  std::optional<fs::path> profile_copy;
  co_return co_await Finally(
      [&]() -> Task<PageData> {
        if (config.user_data_path) {
          profile_copy = options.scratch_dir / PROFILE_COPY_FOLDER;
          co_await UseProfileCopy(options.ai.progress, config, *profile_copy, log);
        }
        options.ai.progress.Activity("launching the browser");
        log.Write("Launching browser.");
        // An interrupted capture leaves no half-recorded video behind.
        interruption::RemovedOnInterrupt partial_videos;
        partial_videos.Reset(config.record_video_path);
        // A browser server's videos are fetched into it: it must exist.
        if (config.record_video_path) fs::create_directories(recording_dir);
        co_await session.CreateContext(config);
        std::shared_ptr<PageSession> page = co_await session.NewPage();
        if (options.setup_script) {
          options.ai.progress.Activity("running the setup script");
          co_await RunSetupScript(
              *page, {.url = options.url, .setup_script = std::move(*options.setup_script)},
              {.out_dir = options.out_dir / SETUP_SCRIPT_FOLDER,
               .max_actions = options.max_actions,
               .custom_prompt = options.custom_prompt,
               .ai = options.ai},
              log);
        }
        PageData page_data = co_await CapturePage(*page, options, log);
        WriteBrowserRecord(RunFolder(options.out_dir), config, page_data);
        if (options.rule_checks)
          co_await RunRuleChecks(options.ai.progress, *page, options.out_dir, log);
        // The path is known from the start; the file is complete once the session closes.
        const std::optional<fs::path> video = session.VideoPath(*page);
        const bool closed = co_await CloseSession(session, log);
        // A video is kept only after a clean close; otherwise the cleanup deletes it together with
        // the recording folder.
        if (video && closed) KeepVideo(*video, options.out_dir, log);
        log.Write("Content extraction complete.");
        co_return page_data;
      },
      [&]() -> Task<void> {
        // Closing again after the body closed the session does nothing.
        co_await CloseSession(session, log);
        // The replay has left the folder: what is still there is no replay.
        std::error_code ignored;
        // Errors are ignored so that the profile copy below is still removed.
        fs::remove_all(recording_dir, ignored);
        if (profile_copy) RemoveProfileCopy(*profile_copy, log);
      });
}

void SaveCapture(const RunFolder& run, PageData& page_data, Log& log) {
  // When Stamp returns the meta record, each of its fields is copied into page_data.kept;
  // otherwise the snapshot is saved without them.
  if (const std::optional<ordered_json> meta = run.Stamp(meta_stamp::SCRAPE, log)) {
    for (const auto& field : meta->items()) page_data.kept.Set(field.key(), field.value());
  }
  page_data::Save(page_data, run.root());
}

Task<void> Scrape(ScrapeOptions options) {
  const RunFolder run(options.out_dir);
  FileLog log(run.root() / SCRAPE_LOG_FILE,
              {.lines = {.agent = DEFAULT_LOG_AGENT, .debug = options.debug},
               .include_console = options.include_console});
  // meta.json is started before Prepare, so it exists even when preparing the setup script fails.
  run.StartMeta(options.run, options.team);
  std::optional<ordered_json> setup_script = co_await Prepare(
      options.ai, std::move(options.setup_script_prompt), std::move(options.setup_script_file),
      options.run.custom_prompt, options.run.global_prompt, log);

  const fs::path scratch = run.Scratch();
  // Declared outside Finally, so the guard covers the whole phase, including the scratch cleanup.
  const interruption::RemovedOnInterrupt scratch_on_interrupt(scratch);
  co_await Finally(
      [&]() -> Task<void> {
        co_await WithPhaseDriver(options.browser, log, [&]() -> Task<void> {
          // Created inside the driver's scope because RunScrapePhase requires the scratch to exist
          // already.
          fs::create_directories(scratch);
          PageData page_data =
              co_await RunScrapePhase({.browser = options.browser,
                                       .out_dir = run.root(),
                                       .scratch_dir = scratch,
                                       .url = options.url,
                                       .auto_accept_cookies = options.auto_accept_cookies,
                                       .custom_prompt = options.run.custom_prompt,
                                       .max_actions = options.max_actions,
                                       .setup_script = std::move(setup_script),
                                       .rule_checks = options.rule_checks,
                                       .ai = options.ai},
                                      log);
          SaveCapture(run, page_data, log);
        });
      },
      [&] { RemoveScratch(scratch, log); });
}

}  // namespace vantrel
