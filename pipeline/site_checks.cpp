/*
 * Runs the standard checks over each pending page of a site run. SiteCheck reads site.json and
 * collects the indices of pending pages. Inside one phase driver and one BatchBrowser, it fans
 * those pages out, with a semaphore limiting how many are in flight at once. Each page gets a
 * freshly cleared folder, session options from the shared browser, its share of the test count and
 * a quiet progress. Its end is written back into site.json as soon as it finishes. The first
 * CommandStopped is kept in stop_: pages that have not started yet then end at once, and the
 * outcome hands the stop to the caller.
 */
#include "pipeline/site_checks.h"

#include <iostream>
#include <utility>
#include <vector>

#include "ai/ai_errors.h"
#include "ai/usage_ledger.h"
#include "browser/batch_browser.h"
#include "browser/phase_driver.h"
#include "site/page_label.h"
#include "support/cleanup.h"
#include "support/errors.h"
#include "support/fan_out.h"
#include "support/printing_log.h"
#include "support/run_directory.h"
#include "support/version.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// Keeps page order, so a resumed run matches only when it lists the same URLs in the same order.
std::vector<std::string> UrlsOf(const SiteRun& run) {
  std::vector<std::string> urls;
  for (const SiteRunPage& page : run.pages) urls.push_back(page.page.url);
  return urls;
}

// kStopped leaves the page pending in site.json; the other two ends are recorded.
enum class PageEnd { kDone, kFailed, kStopped };

class SiteCheck {
 public:
  // The initializers rely on the declaration order. options_ comes first, so the later ones can
  // read it. ReadSiteRun throws before the log file is opened when site_dir holds no site run.
  explicit SiteCheck(SiteChecksOptions options)
      : options_(std::move(options)),
        run_(ReadSiteRun(options_.site_dir)),
        log_(options_.site_dir / SITE_CHECKS_LOG_FILE,
             {.lines = {.agent = STANDARD_CHECKS_LOG_AGENT, .debug = options_.pages.debug},
              .include_console = options_.pages.include_console}),
        pages_at_once_(options_.page_workers) {}

  Task<SiteChecksOutcome> Run() {
    // Indices, not copies, so CheckPage updates the entries of run_ in place.
    std::vector<std::size_t> pending;
    for (std::size_t i = 0; i < run_.pages.size(); ++i) {
      if (run_.pages[i].state == SitePageState::kPending) pending.push_back(i);
    }
    Progress& progress = options_.pages.ai.progress;
    progress.BeginPhase("Pages");
    progress.BeginSteps("page", static_cast<int>(pending.size()), "pages");
    std::cout << "Checking " << pending.size() << " of " << run_.pages.size() << " pages, "
              << std::min<std::size_t>(pending.size(), pages_at_once_) << " at once." << std::endl;
    co_await Finally(
        [&]() -> Task<void> {
          co_await WithPhaseDriver(options_.pages.browser, log_, [&]() -> Task<void> {
            BatchBrowser browser(options_.pages.browser, log_);
            co_await Finally(
                [&]() -> Task<void> {
                  // Each page holds one of pages_at_once_ slots while it runs.
                  AsyncSemaphore slots(pages_at_once_);
                  co_await FanOut<PageEnd>(pending.size(), slots,
                                           [&](std::size_t at) -> Task<PageEnd> {
                                             return CheckPage(browser, pending[at]);
                                           });
                },
                [&] { return browser.Close(); });
          });
        },
        [&] { log_.Close(); });
    if (stop_) {
      std::cout << "No further page was started: " << StopReason() << std::endl;
    }
    // Copies run_ with every page's final state, alongside the first stop, if any.
    co_return SiteChecksOutcome{.run = run_, .stop = stop_};
  }

 private:
  // Only called when stop_ is set; rethrowing is how the message is read out of the exception_ptr.
  std::string StopReason() const {
    try {
      std::rethrow_exception(stop_);
    } catch (const std::exception& stop) {
      return stop.what();
    }
  }

  Task<PageEnd> CheckPage(BatchBrowser& browser, std::size_t index) {
    SiteRunPage& page = run_.pages[index];
    // A page whose turn comes after a stop ends here, before its folder is cleared or site.json is
    // written.
    if (stop_) co_return PageEnd::kStopped;
    Progress& progress = options_.pages.ai.progress;
    progress.StepStarted(page.label);
    const PageEnd end = co_await CheckedPage(browser, page, index);
    // A stopped page stays pending, as site.json has it already.
    if (end != PageEnd::kStopped) {
      page.state = end == PageEnd::kDone ? SitePageState::kDone : SitePageState::kFailed;
      // site.json is rewritten after every recorded end, so a run killed later resumes with only
      // the pages still pending.
      WriteSiteRun(options_.site_dir, run_);
    }
    progress.StepEnded(page.label, end == PageEnd::kDone     ? "done"
                                   : end == PageEnd::kFailed ? "failed"
                                                             : "stopped");
    co_return end;
  }

  // The page's checks; a failure of its own becomes its failure in site.json.
  Task<PageEnd> CheckedPage(BatchBrowser& browser, SiteRunPage& page, std::size_t index) {
    const fs::path page_dir = options_.site_dir / SITE_PAGES_DIR / page.label;
    // A page that was under way when the run stopped is checked from the start.
    fs::remove_all(page_dir);
    CreateNewRunDirectory(page_dir);
    log_.Write("Checking " + page.page.url + " into " + page_dir.string());
    QuietProgress page_progress;  // the site's display counts pages, not their phases
    const StandardChecksOptions& shared = options_.pages;
    // Declared outside the try so that the catch can ask BatchBrowser whether this session's
    // browser was lost.
    BrowserOptions session;
    try {
      session = co_await browser.SessionOptions();
      StandardChecksOptions checks{.browser = session,
                                   .run = shared.run,
                                   .sc = shared.sc,
                                   .out_dir = page_dir,
                                   .debug = shared.debug,
                                   .include_console = shared.include_console,
                                   .open_report = false,
                                   .error_status_fails = true,
                                   .ai = {.client = shared.ai.client,
                                          .ledger = shared.ai.ledger,
                                          .progress = page_progress,
                                          .retry_clock = shared.ai.retry_clock}};
      checks.run.label = page.label;
      checks.sc.url = page.page.url;
      // Worked example: max_tests 10 over 4 pages gives 3, 3, 2, 2.
      checks.sc.max_tests = PageShareOfTests(shared.sc.max_tests, index, run_.pages.size());
      const StandardChecksOutcome outcome = co_await StandardChecks(std::move(checks));
      // A failure that the checks recorded in their outcome, such as a failed phase, becomes this
      // page's failure.
      if (outcome.failure) std::rethrow_exception(outcome.failure);
      // Clears a reason left by an earlier attempt at this page.
      page.failure.reset();
      co_return PageEnd::kDone;
    } catch (const CommandStopped&) {
      // No page can use the AI any more: none starts, and this one is left
      // to a resume.
      if (!stop_) stop_ = std::current_exception();
      co_return PageEnd::kStopped;
    } catch (const std::exception& failure) {
      std::string reason = failure.what();
      // Adds the browser's loss reason, if any, to the page's reason.
      if (auto loss = BatchBrowser::LossOf(session)) reason += " (" + *loss + ")";
      page.failure = reason;
      log_.OnError({.msg = "The checks of " + page.page.url + " failed.", .exp = &failure});
      std::cout << "Page " << page.label << " failed: " << reason << std::endl;
      co_return PageEnd::kFailed;
    }
  }

  SiteChecksOptions options_;
  SiteRun run_;
  FileLog log_;
  const int pages_at_once_;
  std::exception_ptr stop_;  // what stopped new pages from starting
};

}  // namespace

SiteRun NewSiteRun(const SitePages& pages, const std::optional<Shard>& shard) {
  std::vector<std::string> urls;
  for (const SitePage& page : pages.pages) urls.push_back(page.url);
  // Labels are computed over the whole list before the shard is taken, so the shards of one list
  // never share a label.
  const std::vector<std::string> labels = PageLabels(urls);
  const ShardRange range =
      shard ? PagesOfShard(pages.pages.size(), *shard) : ShardRange{0, pages.pages.size()};
  SiteRun run{.version = VERSION,
              .origin = pages.origin,
              .shard = shard ? std::optional(shard->Text()) : std::nullopt,
              .routes = pages.routes};
  for (std::size_t i = range.begin; i < range.end; ++i)
    run.pages.push_back({.page = pages.pages[i], .label = labels[i]});
  return run;
}

SiteRun SiteRunToResume(const fs::path& site_dir, const std::optional<SiteRun>& asked) {
  SiteRun run = ReadSiteRun(site_dir);
  if (run.version != VERSION) {
    throw ConfigError("The site run " + site_dir.string() + " was made by version " + run.version +
                      " of the program; this is " + VERSION +
                      ": start a new run instead of resuming it.");
  }
  // Compares URL lists in order and the shard text; a missing asked accepts the stored run as it
  // is.
  if (asked && (UrlsOf(*asked) != UrlsOf(run) || asked->shard != run.shard)) {
    throw ConfigError("The pages to check differ from those of the site run " + site_dir.string() +
                      " (" + std::to_string(run.pages.size()) + " pages" +
                      (run.shard ? ", shard " + *run.shard : "") +
                      "): resume it without --pages-file and --shard, or start a new run.");
  }
  return run;
}

int PageShareOfTests(int max_tests, std::size_t index, std::size_t count) {
  // Zero pages returns 0 and avoids dividing by zero; a negative max_tests counts as 0.
  if (count == 0) return 0;
  const std::size_t tests = static_cast<std::size_t>(std::max(0, max_tests));
  // Each page gets the quotient, and the first `tests % count` indices get one more. For example,
  // 10 tests over 4 pages give 2 each, and indices 0 and 1 get 3.
  return static_cast<int>(tests / count + (index < tests % count ? 1 : 0));
}

Task<SiteChecksOutcome> SiteChecks(SiteChecksOptions options) {
  // check lives in the coroutine frame, so it outlasts every suspension of Run.
  SiteCheck check(std::move(options));
  co_return co_await check.Run();
}

}  // namespace vantrel
