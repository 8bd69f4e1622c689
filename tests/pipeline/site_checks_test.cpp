// The site run's plan without a browser: which pages a shard takes and what
// they are called, how --max-tests is split, which runs can be resumed, the
// AI limits shared by pages checked at once, and the command's refusals of
// bad input before it starts anything.
#include "pipeline/site_checks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "pipeline/static_checks.h"
#include "support/errors.h"
#include "support/version.h"
#include "tests/support/await_all.h"
#include "tests/support/fake_ai_client.h"
#include "tests/support/page_records.h"
#include "tests/support/run_program.h"
#include "tests/support/static_check_fixtures.h"
#include "tests/support/test_files.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

SitePages FivePages() {
  SitePages pages{.origin = "http://h.test"};
  for (const char* path : {"/", "/a/b", "/a-b", "/c", "/d"})
    pages.pages.push_back({.url = std::string("http://h.test") + path, .route = path});
  return pages;
}

std::vector<std::string> Labels(const SiteRun& run) {
  std::vector<std::string> labels;
  for (const SiteRunPage& page : run.pages) labels.push_back(page.label);
  return labels;
}

TEST(SiteChecksPlanTest, AShardTakesItsBlockWithTheLabelsOfTheWholeList) {
  struct Case {
    std::optional<Shard> shard;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {std::nullopt, {"home", "a-b", "a-b-2", "c", "d"}},
      {Shard{1, 2}, {"home", "a-b", "a-b-2"}},
      {Shard{2, 2}, {"c", "d"}},
      {Shard{2, 3}, {"a-b-2", "c"}},
      {Shard{5, 6}, {"d"}},
      {Shard{6, 6}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shard ? c.shard->Text() : "no shard");
    const SiteRun run = NewSiteRun(FivePages(), c.shard);
    EXPECT_EQ(Labels(run), c.labels);
    EXPECT_EQ(run.shard, c.shard ? std::optional(c.shard->Text()) : std::nullopt);
    EXPECT_EQ(run.version, VERSION);
    for (const SiteRunPage& page : run.pages) EXPECT_EQ(page.state, SitePageState::kPending);
  }
}

TEST(SiteChecksPlanTest, TheTestsAreSplitInThePagesOrderAndNeverExceedTheRunsCap) {
  struct Case {
    int max_tests;
    std::size_t pages;
    std::vector<int> shares;
  };
  const Case cases[] = {
      {20, 4, {5, 5, 5, 5}}, {10, 4, {3, 3, 2, 2}}, {2, 3, {1, 1, 0}}, {1, 1, {1}}, {7, 0, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.max_tests) + " over " + std::to_string(c.pages));
    std::vector<int> shares;
    for (std::size_t i = 0; i < c.pages; ++i)
      shares.push_back(PageShareOfTests(c.max_tests, i, c.pages));
    EXPECT_EQ(shares, c.shares);
  }
}

TEST(SiteChecksPlanTest, OnlyASiteRunOfThisVersionWithTheSamePagesIsResumed) {
  TempDir folder;
  SiteRun stored = NewSiteRun(FivePages(), Shard{1, 2});
  stored.pages[0].state = SitePageState::kDone;
  WriteSiteRun(folder.path(), stored);
  EXPECT_EQ(SiteRunToResume(folder.path(), std::nullopt).pages[0].state, SitePageState::kDone);
  EXPECT_EQ(SiteRunToResume(folder.path(), NewSiteRun(FivePages(), Shard{1, 2})).pages.size(), 3u);

  SitePages fewer = FivePages();
  fewer.pages.pop_back();
  SiteRun older = stored;
  older.version = "0.1";
  struct Case {
    const char* name;
    SiteRun stored;
    std::optional<SiteRun> asked;
    std::string message;
  };
  const std::string other_pages = "The pages to check differ from those of the site run " +
                                  folder.path().string() + " (3 pages, shard 1/2)";
  const Case cases[] = {
      {"another shard", stored, NewSiteRun(FivePages(), Shard{2, 2}), other_pages},
      {"no shard", stored, NewSiteRun(FivePages(), std::nullopt), other_pages},
      {"another list", stored, NewSiteRun(fewer, Shard{1, 3}), other_pages},
      {"another version", older, std::nullopt,
       "was made by version 0.1 of the program; this is " + std::string(VERSION)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSiteRun(folder.path(), c.stored);
    try {
      SiteRunToResume(folder.path(), c.asked);
      ADD_FAILURE() << "resumed";
    } catch (const ConfigError& error) {
      EXPECT_THAT(error.what(), HasSubstr(c.message));
    }
  }
}

Task<void> StaticChecksOf(PageData page, fs::path dir, AiContext ai) {
  co_await RunStaticChecks(std::move(page), std::move(dir),
                           {.report_max = 0, .report_threshold = 9, .ai = ai}, nullptr);
}

// Two pages audited at once on the run's one client: their audits together
// stay within the limit of one page's (no issue is kept, so no review
// overlaps them; the answers are slow enough that every start finds the
// first ones open).
TEST(SiteChecksPlanTest, PagesCheckedAtOnceShareTheRunsAuditLimit) {
  FakeAiClient fake({
      Rule(DETECTION_PROMPT, AllPageTypesDetected()),
      Rule(AUDIT_PROMPT, {{"bug_title", "Finding"}}, 4600),
      Rule(DEDUP_PROMPT, {{"unique_issues", ordered_json::array()}}),
  });
  const PageData page = PageDataOf({{"url", "http://127.0.0.1:9/"},
                                    {"imgB64", PngBase64(40)},
                                    {"console", {"warning"}},
                                    {"network_traffic", {{{"url", "http://127.0.0.1:9/a.js"}}}}});
  TempDir first, second;
  std::vector<Task<void>> pages;
  for (const TempDir* dir : {&first, &second})
    pages.push_back(StaticChecksOf(page, dir->path(), fake.Context()));
  RunToCompletion(AwaitAll(std::move(pages)));
  int audits = 0, peak = 0;
  for (const auto& request : fake.Requests()) {
    if (!PromptHas(request, AUDIT_PROMPT)) continue;
    ++audits;
    peak = std::max(peak, request["in_flight"].get<int>());
  }
  EXPECT_EQ(audits, 2 * 37);
  EXPECT_EQ(peak, 30);
}

// Refused before any AI request, browser or run folder.
TEST(SiteChecksCommandTest, BadInputIsRefusedWithItsReasonAndLeavesNothing) {
  TempDir dir;
  const fs::path pages = dir.path() / "pages.txt";
  WriteFile(pages, "http://127.0.0.1:9/a\nhttp://127.0.0.1:9/b\n");
  const fs::path garbage = dir.path() / "garbage.txt";
  WriteFile(garbage, "http://127.0.0.1:9/a\nsee the wiki\nhttp://other.test/x\n");
  const fs::path one_page_run = dir.path() / "one-page";
  fs::create_directories(one_page_run);
  const fs::path site_run = dir.path() / "site-run";
  fs::create_directories(site_run);
  SitePages listed{.origin = "http://127.0.0.1:9"};
  listed.pages = {{"http://127.0.0.1:9/a", "/a"}, {"http://127.0.0.1:9/c", "/c"}};
  WriteSiteRun(site_run, NewSiteRun(listed, std::nullopt));
  const fs::path data = dir.path() / "data";
  struct Case {
    std::string arguments;
    std::string message;
  };
  const Case cases[] = {
      {"--pages-file '" + pages.string() + "' --shard 3/2",
       "Invalid shard 3/2: the shard number must be between 1 and 2."},
      {"--pages-file '" + pages.string() + "' --shard 0/4",
       "Invalid shard 0/4: the shard number must be between 1 and 4."},
      {"--pages-file '" + garbage.string() + "'",
       garbage.string() +
           " cannot be used as a pages file:\n  line 2: \"see the wiki\" is not an http or https "
           "address\n  line 3: http://other.test/x is on another site than http://127.0.0.1:9"},
      {"--pages-file '" + (dir.path() / "missing.txt").string() + "'",
       "The pages file cannot be read: " + (dir.path() / "missing.txt").string()},
      {"--resume '" + one_page_run.string() + "'",
       one_page_run.string() + " is not a site run: it has no site.json."},
      {"--resume '" + site_run.string() + "' --pages-file '" + pages.string() + "'",
       "The pages to check differ from those of the site run " + site_run.string()},
      {"http://127.0.0.1:9/ --shard 1/2", "--shard takes a share of a pages file"},
      {"http://127.0.0.1:9/ --pages-file '" + pages.string() + "'",
       "A site run checks the pages of its pages file: leave the URL out (http://127.0.0.1:9/)."},
      {"--pages-file '" + pages.string() + "' --replay-from x",
       "--replay-from replays the tests of one page's run, not of a site."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ProgramResult result = RunProgram(
        "env -u ANTHROPIC_API_KEY -u OPENAI_API_KEY -u GEMINI_API_KEY '" +
        std::string(VANTREL_BINARY) + "' sc --data-dir '" + data.string() + "' " + c.arguments);
    EXPECT_NE(result.status, 0);
    EXPECT_THAT(result.err, HasSubstr(c.message)) << result.out;
    EXPECT_FALSE(fs::exists(data / "TEAM")) << "a run folder was made";
  }
}

}  // namespace
}  // namespace vantrel::testing
