// Site runs of `sc --pages-file` end to end, as a user runs the built
// program: real Chromium on the fixture website, the fake AI answering from
// the site-check scenario. A run whose error page fails alone while the
// others are checked on one browser, a run killed half-way and resumed, a
// run whose token budget runs out, and the shards of one pages file merged.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include "site/site_run.h"
#include "support/json_write.h"
#include "tests/browser/browser_test_support.h"
#include "tests/support/fake_ai_process.h"
#include "tests/support/fixture_site_process.h"
#include "tests/support/process_tree.h"
#include "tests/support/program_process_test.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::HasSubstr;

std::string ScSite(const FakeAiProcess& fake, const fs::path& data) {
  return "env -u OPENAI_API_KEY -u GEMINI_API_KEY -u AZURE_OPENAI_API_KEY "
         "-u GOOGLE_APPLICATION_CREDENTIALS CI=1 ANTHROPIC_API_KEY=sk-ant-demo "
         "ANTHROPIC_BASE_URL=" +
         fake.base_url() + " '" + VANTREL_BINARY + "' sc --headless --browser-executable " +
         CHROMIUM_EXECUTABLE + " --disable-video-recording --data-dir '" + data.string() +
         "' --app-name DemoApp ";
}

// The one site run folder below data: TEAM/DemoApp/<time>.
fs::path SiteFolder(const fs::path& data) {
  std::vector<fs::path> times;
  for (const auto& entry : fs::directory_iterator(data / "TEAM" / "DemoApp"))
    times.push_back(entry.path());
  EXPECT_EQ(times.size(), 1u);
  return times.empty() ? fs::path() : times.front();
}

std::vector<SitePageState> States(const SiteRun& run) {
  std::vector<SitePageState> states;
  for (const SiteRunPage& page : run.pages) states.push_back(page.state);
  return states;
}

// The most browsers (Chromium processes whose parent is no Chromium) that
// ran below this test at one time while it watched.
class BrowserCount {
 public:
  BrowserCount()
      : watcher_([this] {
          while (!stop_) {
            int browsers = 0;
            const std::map<pid_t, ProcessInfo> below = Descendants(getpid());
            for (const auto& [pid, info] : below) {
              const auto parent = below.find(info.parent);
              if (info.name == "chromium" && info.state != 'Z' &&
                  (parent == below.end() || parent->second.name != "chromium"))
                ++browsers;
            }
            peak_ = std::max(peak_.load(), browsers);
            std::this_thread::sleep_for(50ms);
          }
        }) {}
  ~BrowserCount() { Stop(); }
  int Stop() {
    stop_ = true;
    if (watcher_.joinable()) watcher_.join();
    return peak_;
  }

 private:
  std::atomic<bool> stop_ = false;
  std::atomic<int> peak_ = 0;
  std::thread watcher_;
};

using SiteChecksTest = ProgramProcessTest;

TEST_F(SiteChecksTest, AFailedPageFailsAloneAndTheOthersAreCheckedOnOneBrowser) {
  FixtureSiteProcess site;
  FakeAiProcess fake(ReadJsonFile(SITE_CHECK_SCENARIO));
  TempDir data;
  const std::string origin = site.Url127();
  const fs::path pages = data.path() / "pages.txt";
  WriteFile(pages, "# three pages, one named twice\n" + origin + "/login.html\n" + origin +
                       "/status?code=500\n" + origin + "/account\n" + origin + "/login.html#top\n");
  BrowserCount browsers;
  const ProgramResult result =
      RunProgram(ScSite(fake, data.path()) + "--pages-file '" + pages.string() + "' --max-tests 2");
  EXPECT_EQ(browsers.Stop(), 1) << "the pages share one browser";
  EXPECT_NE(result.status, 0);
  const fs::path folder = SiteFolder(data.path());
  EXPECT_THAT(result.out, HasSubstr("Dropped 1 duplicate addresses from the pages file.\n"
                                    "Checking 3 of 3 pages, 3 at once.\n"));
  EXPECT_THAT(result.out, HasSubstr("Pages: 2 done, 1 failed (of 3)\nSite findings: "));
  EXPECT_THAT(result.out, HasSubstr("\nTests: 1 passed, 0 failed\n"));
  EXPECT_THAT(result.out, HasSubstr("Failed page: " + origin +
                                    "/status?code=500 (pages/status-code-500): The page answered "
                                    "with HTTP status 500.\nRun folder: " +
                                    folder.string() + "\n"));
  EXPECT_THAT(result.err, HasSubstr("1 of 3 pages failed; the results of the others are in the "
                                    "run folder."));
  const SiteRun run = ReadSiteRun(folder);
  EXPECT_EQ(States(run),
            (std::vector{SitePageState::kDone, SitePageState::kFailed, SitePageState::kDone}));
  EXPECT_EQ(run.pages[1].failure, "The page answered with HTTP status 500.");
  // --max-tests 2 is split in the pages' order: one each for the first two.
  for (const auto& [label, tests] : {std::pair{"login.html", 1u}, std::pair{"account", 0u}}) {
    SCOPED_TRACE(label);
    const fs::path page = folder / "pages" / label;
    EXPECT_TRUE(fs::exists(page / "report.html"));
    EXPECT_TRUE(fs::exists(page / "summary.json"));
    EXPECT_EQ(ReadJsonFileOrNull(page / "ai_gen_dynamic_checks.json").size(), tests);
  }
  EXPECT_FALSE(fs::exists(folder / "pages" / "status-code-500" / "summary.json"));
  EXPECT_TRUE(Leftovers({site.pid(), fake.pid()}).empty());
}

TEST_F(SiteChecksTest, ARunKilledHalfWayIsResumedWithoutCheckingItsFinishedPagesAgain) {
  FixtureSiteProcess site;
  FakeAiProcess fake(ReadJsonFile(SITE_CHECK_SCENARIO));
  TempDir data;
  const std::string origin = site.Url127();
  const fs::path pages = data.path() / "pages.txt";
  WriteFile(pages,
            origin + "/login.html\n" + origin + "/account\n" + origin + "/login.html?from=menu\n");
  // One page at a time; killed once the first is done, while the second runs.
  const ProgramResult killed = RunProgram(
      ScSite(fake, data.path()) + "--pages-file '" + pages.string() +
      "' --page-workers 1 & program=$!; "
      "for i in $(seq 600); do grep -qs '\"done\"' '" +
      data.path().string() +
      "'/TEAM/DemoApp/*/site.json && break; sleep 0.05; done; kill -KILL $program; wait $program");
  EXPECT_EQ(killed.status, 128 + SIGKILL) << killed.out << killed.err;
  for (const auto& [pid, info] : Leftovers({site.pid(), fake.pid()})) kill(pid, SIGKILL);
  const fs::path folder = SiteFolder(data.path());
  ASSERT_EQ(States(ReadSiteRun(folder)),
            (std::vector{SitePageState::kDone, SitePageState::kPending, SitePageState::kPending}));
  // The finished page is kept as it is; the half-done one is cleared first.
  WriteFile(folder / "pages" / "login.html" / "kept.txt", "untouched");
  fs::create_directories(folder / "pages" / "account");
  WriteFile(folder / "pages" / "account" / "stale.txt", "from the killed run");

  const ProgramResult resumed =
      RunProgram(ScSite(fake, data.path()) + "--resume '" + folder.string() + "'");
  ASSERT_EQ(resumed.status, 0) << resumed.out << resumed.err;
  EXPECT_THAT(resumed.out, HasSubstr("Checking 2 of 3 pages, 2 at once.\n"));
  EXPECT_THAT(resumed.out, HasSubstr("Pages: 3 done, 0 failed (of 3)\n"));
  EXPECT_THAT(resumed.out, HasSubstr("Run folder: " + folder.string() + "\n"));
  EXPECT_EQ(States(ReadSiteRun(folder)),
            (std::vector{SitePageState::kDone, SitePageState::kDone, SitePageState::kDone}));
  EXPECT_TRUE(fs::exists(folder / "pages" / "login.html" / "kept.txt"));
  EXPECT_FALSE(fs::exists(folder / "pages" / "account" / "stale.txt"));
  for (const char* label : {"account", "login.html-from-menu"})
    EXPECT_TRUE(fs::exists(folder / "pages" / label / "report.html")) << label;
  EXPECT_TRUE(Leftovers({site.pid(), fake.pid()}).empty());
}

TEST_F(SiteChecksTest, ASpentTokenBudgetStartsNoFurtherPageAndKeepsWhatWasDone) {
  FixtureSiteProcess site;
  ordered_json scenario = ReadJsonFile(SITE_CHECK_SCENARIO);
  for (auto& rule : scenario["rules"]) {
    if (rule["match"] == "comprehensive positive test cases")
      rule["usage"] = {{"input_tokens", 1000000}, {"output_tokens", 0}};
  }
  FakeAiProcess fake(scenario);
  TempDir data;
  const std::string origin = site.Url127();
  const fs::path pages = data.path() / "pages.txt";
  WriteFile(pages,
            origin + "/login.html\n" + origin + "/login.html?from=menu\n" + origin + "/account\n");
  // The second page's tests go past the budget; the third never starts.
  const ProgramResult result =
      RunProgram(ScSite(fake, data.path()) + "--pages-file '" + pages.string() +
                 "' --page-workers 1 --ai-token-budget 1500000");
  EXPECT_EQ(result.status, 3) << result.out << result.err;
  EXPECT_THAT(result.out, ::testing::ContainsRegex(
                              "No further page was started: The AI token budget of 1500000 "
                              "tokens is used up \\([0-9]+ tokens used\\) during Dynamic checks"));
  EXPECT_THAT(result.out, HasSubstr("Pages: 1 done, 0 failed, 2 not checked (of 3)\n"));
  const fs::path folder = SiteFolder(data.path());
  EXPECT_EQ(States(ReadSiteRun(folder)),
            (std::vector{SitePageState::kDone, SitePageState::kPending, SitePageState::kPending}));
  EXPECT_TRUE(fs::exists(folder / "pages" / "login.html" / "report.html"));
  EXPECT_FALSE(fs::exists(folder / "pages" / "account"));
  EXPECT_TRUE(Leftovers({site.pid(), fake.pid()}).empty());
}

// Two machines take one share each of the same pages file; the merge of
// their site runs holds every page once, in the file's order, with one
// JUnit suite per page.
TEST_F(SiteChecksTest, TheShardsOfAPagesFileMergeIntoOneSiteRunOfEveryPage) {
  FixtureSiteProcess site;
  FakeAiProcess fake(ReadJsonFile(SITE_CHECK_SCENARIO));
  TempDir work;
  const std::string origin = site.Url127();
  const fs::path pages = work.path() / "pages.txt";
  WriteFile(pages, origin + "/login.html\n" + origin + "/account\n");
  std::vector<fs::path> shard_folders;
  for (const char* shard : {"1/2", "2/2"}) {
    SCOPED_TRACE(shard);
    const fs::path data = work.path() / (std::string("machine-") + shard[0]);
    const ProgramResult result = RunProgram(ScSite(fake, data) + "--pages-file '" + pages.string() +
                                            "' --shard " + shard + " --max-tests 1");
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_THAT(result.out,
                HasSubstr("Pages: 1 done, 0 failed (of 1, shard " + std::string(shard) + ")\n"));
    shard_folders.push_back(SiteFolder(data));
  }
  const fs::path merged_data = work.path() / "merged";
  const fs::path junit = work.path() / "junit.xml";
  const ProgramResult merged =
      RunProgram(std::string("'") + VANTREL_BINARY + "' merge --data-dir '" + merged_data.string() +
                 "' --app-name DemoApp '" + shard_folders[0].string() + "' '" +
                 shard_folders[1].string() + "' --junit '" + junit.string() + "'");
  ASSERT_EQ(merged.status, 0) << merged.out << merged.err;
  EXPECT_THAT(merged.out, HasSubstr("Pages: 2 done, 0 failed (of 2)\n"));
  const fs::path folder = SiteFolder(merged_data);
  const SiteRun run = ReadSiteRun(folder);
  ASSERT_EQ(run.pages.size(), 2u);
  EXPECT_EQ(run.pages[0].page.url, origin + "/login.html");
  EXPECT_EQ(run.pages[1].page.url, origin + "/account");
  for (const SiteRunPage& page : run.pages)
    EXPECT_TRUE(fs::exists(folder / SITE_PAGES_DIR / page.label / "report.html")) << page.label;
  EXPECT_TRUE(fs::exists(folder / "report.html"));
  const std::string xml = ReadFile(junit);
  std::size_t suites = 0;
  for (std::size_t at = xml.find("<testsuite "); at != std::string::npos;
       at = xml.find("<testsuite ", at + 1))
    ++suites;
  EXPECT_EQ(suites, 2u) << xml;
}

}  // namespace
}  // namespace vantrel::testing
