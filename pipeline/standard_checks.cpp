#include "pipeline/standard_checks.h"

#include <exception>
#include <iostream>
#include <system_error>
#include <utility>

#include "agent/case_tally.h"
#include "agent/case_worker.h"
#include "agent/setup_script.h"
#include "ai/usage_ledger.h"
#include "audit/rule_issues.h"
#include "authoring/persona_filter.h"
#include "browser/phase_driver.h"
#include "feedback/feedback.h"
#include "page/page_data.h"
#include "pipeline/dynamic_checks.h"
#include "pipeline/execution_phase.h"
#include "pipeline/replay_from_run.h"
#include "pipeline/scrape.h"
#include "pipeline/static_checks.h"
#include "report/report_record.h"
#include "report/report_render.h"
#include "report/summary.h"
#include "support/branding.h"
#include "support/cleanup.h"
#include "support/interruption.h"
#include "support/json_fields.h"
#include "support/json_write.h"
#include "support/paths.h"
#include "support/printing_log.h"
#include "support/run_folder.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

constexpr int PHASES = 7;

// The pipeline's own lines: through the log when it echoes to the console,
// else straight to standard output (the file log keeps the phases' details).
class Announcer {
 public:
  Announcer(Log& log, bool include_console) : log_(log), include_console_(include_console) {}
  void Say(const std::string& text) const {
    if (include_console_) {
      log_.Write(text);
    } else {
      std::cout << text << std::endl;
    }
  }

 private:
  Log& log_;
  bool include_console_;
};

// The worker's information pages show the templates' images; a copy that
// fails (also because one is there already) costs only those pictures.
void CopyTemplateImages(const fs::path& scratch, Log& log) {
  const fs::path source = TemplatesPath() / IMAGES_FOLDER;
  const fs::path copy = scratch / IMAGES_FOLDER;
  std::error_code error;
  if (fs::exists(fs::symlink_status(copy, error))) {
    error = std::make_error_code(std::errc::file_exists);
  } else {
    fs::copy(source, copy, fs::copy_options::recursive, error);
  }
  if (error) {
    log.OnError({.msg = "WARNING: Failed to copy images to scratch dir:\n" + source.string() +
                        "\n->\n" + copy.string()});
  }
}

class Pipeline {
 public:
  explicit Pipeline(StandardChecksOptions options)
      : options_(std::move(options)),
        run_(options_.out_dir),
        scratch_(run_.Scratch()),
        log_(run_.root() / STANDARD_CHECKS_LOG_FILE,
             {.lines = {.agent = STANDARD_CHECKS_LOG_AGENT, .debug = options_.debug},
              .include_console = options_.include_console}),
        announcer_(log_, options_.include_console),
        scratch_on_interrupt_(scratch_) {}

  Task<StandardChecksOutcome> Run() {
    // Every input file is read before the first AI request: a file refused
    // late would throw away the work paid for until then.
    personas_ = ExtractCustomPersonas(options_.sc.personas_file_path,
                                      {.app_name = options_.run.app_name,
                                       .label = options_.run.label,
                                       .include_not_set = options_.sc.personas_include_not_set,
                                       .include_all = options_.sc.personas_all});
    fs::create_directories(scratch_);
    CopyTemplateImages(scratch_, log_);
    run_.StartMeta(options_.run, options_.run.team);
    Phase(1, "Setup script");
    std::optional<ordered_json> setup_script =
        co_await Prepare(options_.ai, options_.sc.setup_prompt, options_.sc.setup_script_file_path,
                         options_.run.custom_prompt, options_.run.global_prompt, log_);

    StandardChecksOutcome outcome;
    co_await Finally(
        [&]() -> Task<void> {
          co_await WithPhaseDriver(options_.browser, log_, [&]() -> Task<void> {
            PageData page_data = co_await Capture(setup_script);
            // A phase that fails after the capture (a spent token budget among
            // them) ends the phases, not the run's record: the report still
            // shows what was done and names the phase, then the command fails
            // with its error.
            std::optional<std::string> notice;
            try {
              co_await StaticChecks(page_data);
              co_await Feedback(page_data);
              co_await DynamicChecks(page_data, setup_script);
              co_await Summary(page_data);
            } catch (const AuthenticationError&) {
              throw;  // a refused key ends the run at once, with its one line
            } catch (const TokenBudgetExhausted& stop) {
              outcome.failed_phase = phase_;
              outcome.failure = std::current_exception();
              notice = BudgetStopNotice(stop.stop());
            } catch (const std::exception& failure) {
              outcome.failed_phase = phase_;
              outcome.failure = std::current_exception();
              notice = "The " + phase_ + " phase failed: " + failure.what() +
                       " The report shows what the run did before.";
              log_.OnError({.msg = "The " + phase_ + " phase failed.",
                            .exp = &failure,
                            .trace_info = TraceOf(failure)});
            }
            outcome.report_address = ReportAfter(page_data, notice, outcome);
          });
        },
        [&] { log_.Close(); });
    // A run that ended well needs its scratch no more; a failed one keeps it to be looked at.
    if (!outcome.failure) {
      std::error_code ignored;
      fs::remove_all(scratch_, ignored);
    }
    co_return outcome;
  }

 private:
  void Phase(int number, const char* name) {
    phase_ = name;
    options_.ai.progress.BeginPhase(name, number, PHASES);
  }

  // The report, also after a failed phase: then a failure of the report
  // itself is logged and the phase's failure stays the run's. A report that
  // fails after phases that went well is the failed phase, late like any
  // other: the CI files and the closing lines still come.
  std::optional<std::string> ReportAfter(const PageData& page_data,
                                         const std::optional<std::string>& notice,
                                         StandardChecksOutcome& outcome) {
    try {
      return Report(page_data, notice);
    } catch (const std::exception& failure) {
      if (outcome.failure) {
        log_.Warn(std::string("WARNING: The report could not be written after the failed phase: ") +
                  failure.what());
        return std::nullopt;
      }
      outcome.failed_phase = phase_;
      outcome.failure = std::current_exception();
      log_.OnError({.msg = "The " + phase_ + " phase failed.",
                    .exp = &failure,
                    .trace_info = TraceOf(failure)});
      return std::nullopt;
    }
  }

  Task<PageData> Capture(const std::optional<ordered_json>& setup_script) {
    Phase(2, "Capture");
    PageData page_data =
        co_await RunScrapePhase({.browser = options_.browser,
                                 .out_dir = run_.root(),
                                 .scratch_dir = scratch_,
                                 .url = options_.sc.url,
                                 .auto_accept_cookies = options_.sc.auto_accept_cookies,
                                 .custom_prompt = options_.run.custom_prompt,
                                 .max_actions = options_.sc.max_actions,
                                 .setup_script = setup_script,
                                 .rule_checks = options_.sc.rule_checks,
                                 .ai = options_.ai},
                                log_);
    SaveCapture(run_, page_data, log_);
    const std::optional<int> status =
        page_data.navigation ? page_data.navigation->status : std::nullopt;
    if (options_.error_status_fails && status && *status >= 400) {
      throw Error("The page answered with HTTP status " + std::to_string(*status) + ".");
    }
    announcer_.Say("Content extraction complete.");
    co_return page_data;
  }

  Task<void> StaticChecks(const PageData& page_data) {
    Phase(3, "Static checks");
    announcer_.Say("Start static checks.");
    issues_reviewed_ = co_await RunStaticChecks(page_data, run_.root(),
                                                {.report_max = options_.sc.report_max,
                                                 .report_threshold = options_.sc.report_threshold,
                                                 .checks = options_.sc.checks,
                                                 .custom_prompt = options_.run.custom_prompt,
                                                 .global_prompt = options_.run.global_prompt,
                                                 .rule_checks = options_.sc.rule_checks,
                                                 .meta_time_key = meta_stamp::STATIC,
                                                 .ai = options_.ai},
                                                &log_);
    announcer_.Say("Static checks complete.");
  }

  Task<void> Feedback(const PageData& page_data) {
    announcer_.Say("Start feedback.");
    Phase(4, "Feedback");
    co_await feedback::RunFeedback(page_data, run_.root(),
                                   {.num_feedback = options_.sc.num_feedback,
                                    .custom_personas = personas_,
                                    .custom_prompt = options_.run.custom_prompt,
                                    .global_prompt = options_.run.global_prompt,
                                    .ai = options_.ai},
                                   &log_);
    announcer_.Say("Feedback complete.");
  }

  Task<void> DynamicChecks(const PageData& page_data,
                           const std::optional<ordered_json>& setup_script) {
    announcer_.Say("Begin dynamic checks.");
    Phase(5, "Dynamic checks");
    TestPhaseOptions phase{.worker = {.browser = options_.browser,
                                      .out_dir = run_.root(),
                                      .app_name = options_.run.app_name,
                                      .team = options_.run.team,
                                      .label = options_.run.label,
                                      .max_actions = options_.sc.max_actions,
                                      .setup_script = setup_script,
                                      .workers = options_.sc.workers,
                                      .ai = options_.ai},
                           .custom_prompt = options_.run.custom_prompt,
                           .global_prompt = options_.run.global_prompt};
    std::vector<TestCase> replayed;
    if (options_.sc.replay_from) {
      RunToReplay tests = TestsToReplay(*options_.sc.replay_from, options_.sc.url, log_);
      WriteJsonFile(run_.GeneratedTests(), ToJson(tests.test_cases));
      announcer_.Say("Replaying the tests of " + options_.sc.replay_from->string() + ".");
      phase.worker.recordings = std::move(tests.recordings);
      replayed = std::move(tests.test_cases);
    }
    auto tests = [&]() -> Task<std::vector<TestCase>> {
      std::vector<TestCase> test_cases = std::move(replayed);
      if (!options_.sc.replay_from && options_.sc.max_tests > 0) {
        test_cases =
            co_await dynamic_checks::GenerateForRun(page_data, phase, options_.sc.max_tests, log_);
      }
      announcer_.Say("Total dynamic checks: " + std::to_string(test_cases.size()));
      co_return test_cases;
    };
    // A copy: the generator reads the run's names and prompts while the phase runs.
    co_await RunTestPhase(phase, meta_stamp::DYNAMIC, tests, log_);
    announcer_.Say("Dynamic checks complete.");
  }

  Task<void> Summary(const PageData& page_data) {
    announcer_.Say("Generating final report.");
    Phase(6, "Summary");
    summary_ =
        co_await summary::Generate({.label = options_.run.label,
                                    .domcontentloaded_timing = DomContentLoadedSeconds(page_data),
                                    .issues_reviewed = issues_reviewed_,
                                    .rule_issues = ReadRuleIssues(run_.root()),
                                    .custom_prompt = options_.run.custom_prompt,
                                    .global_prompt = options_.run.global_prompt,
                                    .ai = options_.ai},
                                   &log_);
    WriteJsonFile(run_.Summary(), ToJson(summary_));
    run_.Stamp(meta_stamp::SUMMARY, log_);
  }

  std::optional<std::string> Report(const PageData& page_data,
                                    const std::optional<std::string>& notice) {
    Phase(7, "Report");
    std::optional<std::string> address = report::WriteReport(
        report::InputsOf(
            run_, options_.run.label, page_data, issues_reviewed_,
            {.name = options_.sc.target_name, .icon_url = options_.sc.target_icon_url}),
        summary_,
        {.open_in_browser = options_.open_report, .notice = notice, .running = &options_.ai.ledger},
        log_);
    announcer_.Say("Report generation complete.");
    return address;
  }

  StandardChecksOptions options_;
  const RunFolder run_;
  const fs::path scratch_;
  FileLog log_;
  Announcer announcer_;
  // Handed from the static checks to the summary and the report; null until
  // an issue passed the review.
  ordered_json issues_reviewed_;
  // Handed from the summary to the report; empty until the summary is written.
  summary::QualitySummary summary_;
  std::vector<ordered_json> personas_;
  std::string phase_;  // the phase under way, named when it fails
  // The scratch folder goes after a run that ended well and after an
  // interruption, with the browser profile copies it may hold.
  interruption::RemovedOnInterrupt scratch_on_interrupt_;
};

}  // namespace

Task<StandardChecksOutcome> StandardChecks(StandardChecksOptions options) {
  Pipeline pipeline(std::move(options));
  co_return co_await pipeline.Run();
}

}  // namespace vantrel
