// The standard checks of a whole site (`sc --pages-file`): every page of a
// site run folder checked exactly as one-page `sc` checks its URL, each into
// its own pages/<label> folder, several at once on one driver and one
// browser (a context per page), with one AI client (whose fan-out limits
// bound the requests of all pages together), spend ledger and token budget
// for the run. site.json is written at the start and after each page
// ends, so that a run killed at any moment can be resumed.
#pragma once

#include <exception>
#include <filesystem>
#include <optional>
#include <string>

#include "pipeline/standard_checks.h"
#include "site/pages_file.h"
#include "site/shard.h"
#include "site/site_run.h"
#include "support/task.h"

namespace vantrel {

inline constexpr const char* SITE_CHECKS_LOG_FILE = "site_checks.log";
// Pages checked at once. A page spends most of its time waiting for AI
// answers, so pages overlap well up to four; beyond that the walls shrink
// little while every page adds its contexts' memory (bench/site_bench: 12
// pages at 1 s an answer took 0.45, 0.37, 0.30 and 0.27 of the one-page runs'
// sum at 2, 3, 4 and 6 pages, with 663, 762, 961 and 1192 MB at the peak).
inline constexpr int DEFAULT_PAGE_WORKERS = 4;
inline constexpr int MAX_PAGE_WORKERS = 16;

// The site run of pages (a shard of them when shard is set): every page
// pending, labelled over the whole list before the shard is taken, so that
// the shards of one list never share a label.
SiteRun NewSiteRun(const SitePages& pages, const std::optional<Shard>& shard);

// The run in site_dir to go on with. Raises when the folder is no site run,
// when another version of the program made it, or when asked (the pages
// and shard given beside --resume) names other pages than the run does.
SiteRun SiteRunToResume(const std::filesystem::path& site_dir, const std::optional<SiteRun>& asked);

// The tests of the page at index among count pages: max_tests split evenly
// in the pages' order, the first pages taking the remainder.
int PageShareOfTests(int max_tests, std::size_t index, std::size_t count);

struct SiteChecksOptions {
  // What every page shares; its url, label, out_dir and test count are set
  // per page. ai.progress shows the pages' count.
  StandardChecksOptions pages;
  std::filesystem::path site_dir;           // holds site.json
  int page_workers = DEFAULT_PAGE_WORKERS;  // 1 to MAX_PAGE_WORKERS
};

// How a site run ended: the record as site.json holds it, and the failure
// that stopped the run from starting more pages (a spent token budget, a
// refused key), raised by the caller once it has said what was done.
struct SiteChecksOutcome {
  SiteRun run;
  std::exception_ptr stop;
};

// Checks the pending pages of site_dir's site.json (a pending page's folder
// is cleared first); done and failed pages are kept as they are. A page that
// fails is recorded as failed with its reason and the others go on. A spent
// token budget or a refused key starts no further page: the pages it
// interrupted stay pending with the rest. Raises when the driver or the
// browser cannot be started, or site.json cannot be written.
Task<SiteChecksOutcome> SiteChecks(SiteChecksOptions options);

}  // namespace vantrel
