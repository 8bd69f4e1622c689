#include "agent/case_worker.h"

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <system_error>

#include "agent/action_record.h"
#include "agent/case_definition.h"
#include "agent/case_folder.h"
#include "agent/case_info_page.h"
#include "agent/case_label.h"
#include "agent/replay_recording.h"
#include "agent/step_loop.h"
#include "ai/ai_errors.h"
#include "browser/batch_browser.h"
#include "browser/browser_session.h"
#include "browser/driver/driver.h"
#include "browser/profile_copy.h"
#include "records/test_case.h"
#include "support/blocking_job.h"
#include "support/cleanup.h"
#include "support/errors.h"
#include "support/fan_out.h"
#include "support/file_url.h"
#include "support/file_write.h"
#include "support/interruption.h"
#include "support/json_write.h"
#include "support/printing_log.h"

namespace vantrel {
namespace {

constexpr std::chrono::milliseconds INFO_PAGE_TIMEOUT = std::chrono::seconds(25);
constexpr const char* REPLAY_FILE_NAME = "replay.mp4";
// The page records into a folder of its own inside the test's results: the
// video file exists before the driver names it, so the folder is what an
// interruption removes, from before the browser starts.
constexpr const char* RECORDING_FOLDER = ".recording";

// What the worker reads from one TestCase, checked before a browser starts.
struct TestCaseFields {
  std::string title;
  std::string description;
  std::string url;
  TestDefinition test_def;
};

// Runs read, naming key in the error it raises.
template <typename Read>
auto NamingKey(const char* key, Read read) {
  try {
    return read();
  } catch (const Error& failure) {
    throw Error(std::string("Test case key '") + key + "': " + failure.what());
  }
}

std::optional<std::string> OptionalString(const TestCase& test_case, const char* key) {
  const ordered_json& value = test_case.Field(key);
  if (value.is_null()) return std::nullopt;
  if (!value.is_string()) {
    throw Error(std::string("Test case key '") + key +
                "' must be a string; found: " + ToPromptJson(value));
  }
  return value.get<std::string>();
}

std::string RequiredString(const TestCase& test_case, const char* key) {
  std::optional<std::string> value = OptionalString(test_case, key);
  if (!value) throw Error(std::string("Test case lacks the required key '") + key + "'.");
  return *value;
}

TestCaseFields ReadTestCase(const TestCase& test_case,
                            const std::optional<ordered_json>& setup_script) {
  TestCaseFields fields;
  fields.description = RequiredString(test_case, "overall_description");
  fields.url = RequiredString(test_case, "url");
  fields.title = OptionalString(test_case, "title").value_or("Untitled");
  const ordered_json& given_steps = test_case.Field("test_steps");
  const ordered_json steps = given_steps.is_null() ? ordered_json::array() : given_steps;
  const ordered_json& parameters = test_case.Field("expected_test_input_parameters");
  NamingKey("test_steps", [&] { Script::FromJson(steps, nullptr); });
  fields.test_def.script = NamingKey("expected_test_input_parameters",
                                     [&] { return Script::FromJson(steps, parameters); });
  fields.test_def.url = fields.url;
  fields.test_def.validation_conditions = OptionalString(test_case, "validation_conditions");
  fields.test_def.setup_script = setup_script;
  return fields;
}

// exec.log follows the caller's log: its debug flags, and console echo when
// the caller's lines reach the console.
std::unique_ptr<FileLog> OpenTestLog(const std::filesystem::path& path, const Log& caller) {
  const auto* printing = dynamic_cast<const PrintingLog*>(&caller);
  const auto* file = dynamic_cast<const FileLog*>(&caller);
  const bool echo =
      file ? file->include_console() : dynamic_cast<const ConsoleLog*>(&caller) != nullptr;
  return std::make_unique<FileLog>(
      path, FileLogOptions{.lines = {.agent = TEST_AGENT_NAME,
                                     .debug = printing && printing->debug(),
                                     .ai_debug = printing && printing->ai_debug()},
                           .include_console = echo});
}

void ReportFailure(Log& log, const std::string& msg, const std::exception& failure) {
  log.OnError({.msg = msg, .exp = &failure, .trace_info = TraceOf(failure)});
}

// The recording the test is replayed from; none, with a line saying why
// when there is one it cannot use.
std::optional<Recording> RecordingFor(const std::string& test_case_id, const TestWorkerOptions& run,
                                      Log& log) {
  const auto found = run.recordings.find(test_case_id);
  if (found == run.recordings.end()) return std::nullopt;
  std::string why;
  try {
    Recording recording = Recording::FromJson(found->second);
    if (recording.result.success) return recording;
    why = "it was recorded in a failed run";
  } catch (const Error& failure) {
    why = failure.what();
  }
  log.Write("Replay of test " + test_case_id + " not used (" + why +
            "); the test runs with the agent.");
  return std::nullopt;
}

// The test's replay script, from the step folders it left.
void WriteReplayScript(const std::filesystem::path& results_dir, const std::string& test_case_id,
                       const TestDefinition& test_def, Log& log) {
  if (ActionFolders(results_dir).empty()) return;  // a test without steps has nothing to replay
  try {
    WriteJsonFile(results_dir / REPLAY_SCRIPT_FILE,
                  RecordingOf(results_dir, test_case_id, ValuesOf(test_def)).ToJson());
  } catch (const std::exception& failure) {
    ReportFailure(log, "Failed to write the replay script of test " + test_case_id + ".", failure);
  }
}

// False, reported, when an earlier results folder cannot be removed.
bool ClearResultsDir(const std::filesystem::path& results_dir, Log& log) {
  try {
    if (std::filesystem::exists(results_dir)) std::filesystem::remove_all(results_dir);
    return true;
  } catch (const std::filesystem::filesystem_error& failure) {
    ReportFailure(log,
                  "Failed to remove already existing test case directory: " + results_dir.string(),
                  failure);
    return false;
  }
}

// Closes the browser and moves the page's video to replay; the results
// are already written, so a failure here only gets reported.
Task<void> CloseAndKeepVideo(BrowserSession& session, const PageSession& page,
                             const std::filesystem::path& replay, Log& log) {
  try {
    // Asked before closing: the driver forgets the page's video object then.
    const std::optional<std::filesystem::path> video = session.VideoPath(page);
    co_await session.Close();
    if (video) std::filesystem::rename(*video, replay);
  } catch (const std::exception& failure) {
    ReportFailure(log, "Failed to close the browser or keep its video.", failure);
  }
}

// How a test case is named in the messages about it.
std::string Quoted(const TestCase& test_case) { return "\"" + TestCaseLabel(test_case) + "\""; }

std::string CannotRun(const TestCase& test_case, const std::exception& failure) {
  return "Test case " + Quoted(test_case) + " cannot run: " + failure.what();
}

// The result of a test that stopped on an error outside the executor's
// own: the browser or its driver died, the AI client failed.
TestResult StoppedResult(const BrowserOptions& session_config, const std::exception& failure) {
  const std::optional<std::string> loss = BatchBrowser::LossOf(session_config);
  return {.success = false,
          .reason = loss ? *loss + " " + failure.what() : std::string(failure.what()),
          .summary = "The test stopped on an error before it could finish."};
}

// The test one browser context runs: its id and fields, where its results
// go, and the context's settings.
struct BrowserTest {
  const std::string& test_case_id;
  const TestCaseFields& fields;
  const std::filesystem::path& results_dir;
  const BrowserOptions& config;
};

// From the launch to the executed test, on the session's one page; the
// caller closes the session on every path. None when the information page
// could not be shown (the test is skipped).
Task<std::optional<TestResult>> RunInBrowser(BrowserSession& session, const BrowserTest& test,
                                             const TestWorkerOptions& run, Log& log) {
  std::unique_ptr<FileLog> test_log = OpenTestLog(test.results_dir / "exec.log", log);
  test_log->Write("Kicking browser.");
  co_await session.CreateContext(test.config);
  // A fresh page is blank already: the information page is its first navigation.
  std::shared_ptr<PageSession> page = co_await session.NewPage({.go_to_blank = false});
  test_log->Write("New page created.");

  const std::filesystem::path info_page = RenderTestCaseInfoPage(
      run.scratch_dir, test.test_case_id,
      TestCaseInfoValues(test.fields.title, test.fields.description, test.fields.url), log);
  bool shown = false;
  try {
    // A browser server's browser cannot read this machine's files.
    co_await page->GoTo(
        session.driver()->remote() ? SelfContainedPageUrl(info_page) : FileUrl(info_page),
        INFO_PAGE_TIMEOUT);
    shown = true;
  } catch (const std::exception& failure) {
    ReportFailure(log, "Unable to navigate to info page: " + info_page.string() + " ... skipping.",
                  failure);
  }
  if (!shown) co_return std::nullopt;
  test_log->Write("Test case info web page rendered and displayed.");
  log.Write("Executing test.");
  test_log->Write("Begin execution.");

  const std::optional<Recording> recording = RecordingFor(test.test_case_id, run, log);
  TestResult result;
  try {
    result = co_await Execute(*page, test.fields.test_def,
                              {.out_dir = test.results_dir,
                               .max_actions = run.max_actions,
                               .replay = recording ? &*recording : nullptr,
                               .ai = run.ai},
                              *test_log);
  } catch (const ExecutionError& failure) {
    result = FailedResult(failure);
  }
  test_log->Write("Execution complete.");
  test_log->Close();
  co_return result;
}

enum class Outcome { kPassed, kFailed, kNotRun };

const char* OutcomeText(Outcome outcome) {
  switch (outcome) {
    case Outcome::kPassed:
      return "passed";
    case Outcome::kFailed:
      return "failed";
    case Outcome::kNotRun:
      break;
  }
  return "not run";
}

// Starts the test case's results folder with test_info.json; when the test
// case cannot run as written, none, with the reason logged and written as
// its result.
std::optional<TestCaseFields> StartResultsFolder(const TestCase& test_case,
                                                 const std::filesystem::path& results_dir,
                                                 const TestWorkerOptions& run, Log& log) {
  std::filesystem::create_directories(results_dir);
  ordered_json info = {{"test_case", ToJson(test_case)},
                       {"app_name", run.app_name},
                       {"label", run.label},
                       {"team", run.team}};
  WriteJsonFile(results_dir / TEST_INFO_FILE, info);
  try {
    return ReadTestCase(test_case, run.setup_script);
  } catch (const Error& failure) {
    const std::string reason = CannotRun(test_case, failure);
    log.OnError({.msg = reason});
    WriteJsonFile(results_dir / TEST_RESULT_FILE,
                  ToJson(TestResult{.success = false,
                                    .reason = reason,
                                    .summary = "The test case cannot run as written."}));
    return std::nullopt;
  }
}

// One readable test case in a browser session of its own, from the launch
// to the closed session and the removed profile copy. Only a stopped
// command (a refused AI key, a spent budget) and a file that could not be
// written escape; every other failure is this test case's result.
class TestCaseSession {
 public:
  TestCaseSession(const TestCase& test_case, const std::string& test_case_id,
                  const TestCaseFields& fields, const std::filesystem::path& results_dir,
                  const TestWorkerOptions& run, BatchBrowser& batch, Log& log)
      : test_case_(test_case),
        test_case_id_(test_case_id),
        fields_(fields),
        results_dir_(results_dir),
        run_(run),
        batch_(batch),
        log_(log),
        config_(run.browser) {
    if (run.browser.user_data_path)
      profile_copy_ = run.scratch_dir / ("user_data_copy_" + TestCaseFolderName(test_case_id));
  }

  Task<Outcome> Run() {
    co_await Finally([this] { return RunAndKeepResults(); }, [this] { return Release(); });
    // The replay has left the folder; what a session that broke off
    // recorded, or another page of the test, is no replay.
    std::error_code ignored;
    std::filesystem::remove_all(recording_dir_, ignored);
    if (!result_) co_return Outcome::kNotRun;
    co_return result_->success ? Outcome::kPassed : Outcome::kFailed;
  }

 private:
  Task<void> RunAndKeepResults() {
    co_await RunInSession();
    if (!result_) co_return;
    WriteJsonFile(results_dir_ / TEST_RESULT_FILE, ToJson(*result_));
    if (broken_off_) co_return;
    WriteReplayScript(results_dir_, test_case_id_, fields_.test_def, log_);
    co_await CloseAndKeepVideo(session_, *session_.pages().front(), results_dir_ / REPLAY_FILE_NAME,
                               log_);
  }

  // The test's result, also when its browser, context or driver failed.
  Task<void> RunInSession() {
    try {
      config_ = co_await batch_.SessionOptions();
      config_.record_video_path =
          config_.disable_video ? std::nullopt : std::optional(recording_dir_);
      partial_videos_.Reset(config_.record_video_path);
      // A browser server's videos are fetched into it: it must exist.
      if (config_.record_video_path) std::filesystem::create_directories(recording_dir_);
      // Every test starts from the same profile; the user's is never changed.
      if (profile_copy_) {
        config_.user_data_path = profile_copy_;
        co_await RunBlocking([profile = *run_.browser.user_data_path, copy = *profile_copy_] {
          CopyBrowserProfile(profile, copy);
        });
      }
      result_ = co_await RunInBrowser(session_,
                                      {.test_case_id = test_case_id_,
                                       .fields = fields_,
                                       .results_dir = results_dir_,
                                       .config = config_},
                                      run_, log_);
      // The executor reads most losses as failed actions: say what failed.
      const std::optional<std::string> loss = BatchBrowser::LossOf(config_);
      if (result_ && !result_->success && loss) {
        broken_off_ = true;
        result_->reason = *loss + " " + result_->reason;
      }
    } catch (const CommandStopped&) {
      throw;
    } catch (const FileWriteError&) {
      // The machine's fault, not the site's: the run fails, not the test.
      throw;
    } catch (const std::exception& failure) {
      broken_off_ = true;
      result_ = StoppedResult(config_, failure);
      ReportFailure(log_, "Test case " + Quoted(test_case_) + " failed: " + result_->reason,
                    failure);
    }
  }

  Task<void> Release() {
    try {
      co_await session_.Close();
    } catch (const std::exception& close_failure) {
      ReportFailure(log_, "Failed to close the browser.", close_failure);
    }
    if (!profile_copy_) co_return;
    std::error_code error;
    std::filesystem::remove_all(*profile_copy_, error);
    if (error) {
      log_.OnError({.msg = "Failed to remove the profile copy " + profile_copy_->string() + ": " +
                           error.message()});
    }
  }

  const TestCase& test_case_;
  const std::string& test_case_id_;
  const TestCaseFields& fields_;
  const std::filesystem::path& results_dir_;
  const TestWorkerOptions& run_;
  BatchBrowser& batch_;
  Log& log_;
  std::optional<std::filesystem::path> profile_copy_;

  BrowserSession session_;
  BrowserOptions config_;
  std::optional<TestResult> result_;
  // The browser, context or driver went away under the test.
  bool broken_off_ = false;
  const std::filesystem::path recording_dir_ = results_dir_ / RECORDING_FOLDER;
  // An interrupted test leaves no half-recorded video behind.
  interruption::RemovedOnInterrupt partial_videos_;
};

// One test case from its folder to its closed session.
Task<Outcome> RunTestCase(const TestCase& test_case, const TestWorkerOptions& run,
                          BatchBrowser& batch, Log& log) {
  std::string test_case_id;
  try {
    test_case_id = RequiredString(test_case, "test_case_id");
  } catch (const Error& failure) {
    log.OnError({.msg = CannotRun(test_case, failure)});
    co_return Outcome::kNotRun;
  }
  const std::filesystem::path results_dir = TestCaseResultsDir(run.out_dir, test_case_id);
  if (!ClearResultsDir(results_dir, log)) co_return Outcome::kNotRun;
  const std::optional<TestCaseFields> fields = StartResultsFolder(test_case, results_dir, run, log);
  if (!fields) co_return Outcome::kFailed;
  TestCaseSession session(test_case, test_case_id, *fields, results_dir, run, batch, log);
  co_return co_await session.Run();
}

}  // namespace

void CheckTestCase(const TestCase& test_case) {
  RequiredString(test_case, "test_case_id");
  ReadTestCase(test_case, std::nullopt);
}

std::map<std::string, std::vector<std::size_t>> SharedTestCaseIds(
    const std::vector<TestCase>& test_cases) {
  std::map<std::string, std::vector<std::size_t>> positions;
  for (std::size_t index = 0; index < test_cases.size(); ++index) {
    const ordered_json& id = test_cases[index].Field("test_case_id");
    if (id.is_string()) positions[id.get<std::string>()].push_back(index);
  }
  std::erase_if(positions, [](const auto& entry) { return entry.second.size() < 2; });
  return positions;
}

Task<void> RunTestCases(const std::vector<TestCase>& test_cases, const TestWorkerOptions& options,
                        Log& log) {
  const auto shared = SharedTestCaseIds(test_cases);
  if (!shared.empty()) {
    std::string named;
    for (const auto& [id, positions] : shared) {
      named += (named.empty() ? "\"" : ", \"") + id + "\" (tests";
      for (std::size_t position : positions) named += " " + std::to_string(position + 1);
      named += ")";
    }
    throw Error("Test cases share a test_case_id, so their results would share a folder: " + named);
  }
  Progress& progress = options.ai.progress;
  progress.BeginSteps("test", static_cast<int>(test_cases.size()), "tests");
  BatchBrowser batch(options.browser, log);
  AsyncSemaphore workers(std::max(1, options.workers));
  co_await Finally(
      [&]() -> Task<void> {
        co_await FanOut<Outcome>(
            test_cases.size(), workers, [&](std::size_t index) -> Task<Outcome> {
              const TestCase& test_case = test_cases[index];
              const std::string label = TestCaseLabel(test_case);
              progress.StepStarted(label);
              const Outcome outcome = co_await RunTestCase(test_case, options, batch, log);
              progress.StepEnded(label, OutcomeText(outcome));
              co_return outcome;
            });
      },
      [&]() -> Task<void> { co_await batch.Close(); });
}

}  // namespace vantrel
