// export_bench: the fixture site's passing tests exported as Playwright Test
// files, in one run. Two test sets are recorded with `vantrel custom-tests`
// and the fake AI: the site-check scenario's two login tests on
// /login.html and three sign-in tests on /replay/login.html. Each set is
// exported (--export-tests), then run unchanged with the build's
// @playwright/test, and replayed by Vantrel (`custom-tests --replay`).
// Prints, per set and in total, the share of passing tests that exported
// and passed, and the wall time of the exported suite against the replay's.
// usage: export_bench
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "support/json_write.h"
#include "tests/support/fake_ai_process.h"
#include "tests/support/fixture_site_process.h"
#include "tests/support/run_program.h"
#include "tests/support/sign_in_agent.h"
#include "tests/support/test_files.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int SIGN_IN_TESTS = 3;
// The parameters of both sets; a password that differs between the login
// tests is read per test.
constexpr const char* PARAMETERS =
    "TEST_USERNAME=tester TEST_LOGIN_VALID_CREDENTIALS_PASSWORD=secret "
    "TEST_LOGIN_WRONG_PASSWORD_PASSWORD=wrong-password TEST_USER=tester TEST_PASSWORD=secret";

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void Check(const testing::ProgramResult& run, const char* what) {
  if (run.status == 0) return;
  std::fprintf(stderr, "%s failed (%d):\n%s%s", what, run.status, run.out.c_str(), run.err.c_str());
  std::exit(1);
}

struct TestSet {
  const char* name;
  std::string url;
  ordered_json tests;
  ordered_json scenario;
};

struct Figures {
  int passing = 0;   // tests the recording run passed
  int exported = 0;  // test files written
  int passed = 0;    // exported tests Playwright Test passed
  double exported_wall = 0;
  double replay_wall = 0;
};

std::string CustomTests(const TestSet& set, const testing::FakeAiProcess& fake,
                        const fs::path& work, const std::string& extra) {
  return "env -u OPENAI_API_KEY -u GEMINI_API_KEY -u AZURE_OPENAI_API_KEY "
         "-u GOOGLE_APPLICATION_CREDENTIALS CI=1 ANTHROPIC_API_KEY=sk-ant-bench "
         "ANTHROPIC_BASE_URL=" +
         fake.base_url() + " " VANTREL_BINARY " custom-tests '" + set.url + "' --tests-file '" +
         (work / "tests.json").string() +
         "' --headless --disable-video-recording --browser-executable /usr/bin/chromium "
         "--data-dir '" +
         work.string() + "' " + extra;
}

Figures Measure(const TestSet& set) {
  testing::FakeAiProcess fake(set.scenario);
  testing::TempDir work;
  WriteJsonFile(work.path() / "tests.json", set.tests);
  const fs::path exported = work.path() / "exported";
  const testing::ProgramResult recorded = testing::RunProgram(CustomTests(
      set, fake, work.path(), "--run-id recorded --export-tests '" + exported.string() + "'"));
  Check(recorded, "the recording run");
  Figures figures;
  for (const auto& [key, test] : set.tests.items()) {
    const ordered_json result =
        ReadJsonFile(work.path() / "recorded" / "ai_exec_results" /
                     test["test_case_id"].get<std::string>() / "results.json");
    figures.passing += result.value("success", false);
  }
  for (const auto& file : fs::directory_iterator(exported))
    figures.exported += file.path().string().ends_with(".spec.ts");

  fs::create_directory_symlink(PLAYWRIGHT_TEST_MODULES, exported / "node_modules");
  auto start = Clock::now();
  const testing::ProgramResult suite = testing::RunProgram(
      "cd '" + exported.string() + "' && env " + PARAMETERS +
      " " NODE_PROGRAM " node_modules/@playwright/test/cli.js test --reporter json");
  figures.exported_wall = SecondsSince(start);
  const ordered_json report = ordered_json::parse(suite.out, nullptr, false);
  if (report.is_discarded()) Check({.status = 1, .out = suite.out, .err = suite.err}, "playwright");
  figures.passed = report["stats"].value("expected", 0);

  start = Clock::now();
  Check(testing::RunProgram(CustomTests(set, fake, work.path(), "--run-id replayed --replay")),
        "the replay");
  figures.replay_wall = SecondsSince(start);
  return figures;
}

int Bench() {
  testing::FixtureSiteProcess site;
  const ordered_json site_check = ReadJsonFile(SITE_CHECK_SCENARIO);
  ordered_json login_tests = ordered_json::object();
  for (const auto& rule : site_check["rules"]) {
    if (rule["match"] != "comprehensive positive test cases") continue;
    for (const auto& test : rule["answer"])
      login_tests[test["test_case_id"].get<std::string>()] = test;
  }
  ordered_json sign_in_tests = ordered_json::object();
  for (int test = 1; test <= SIGN_IN_TESTS; ++test) {
    const std::string id = "sign_in_" + std::to_string(test);
    sign_in_tests[id] = testing::SignInTestCase(id);
  }
  const std::vector<TestSet> sets = {
      {"login tests, /login.html", site.Url127() + "/login.html", login_tests, site_check},
      {"sign-in tests, /replay/login.html",
       site.Url127() + testing::REPLAY_LOGIN_PAGE,
       sign_in_tests,
       {{"rules", testing::SignInAgentRules()}, {"default", {{"answer", ordered_json::object()}}}}},
  };
  Figures total;
  for (const TestSet& set : sets) {
    const Figures figures = Measure(set);
    std::printf(
        "%-34s passing %d, exported %d, passed unchanged %d; exported suite %5.2f s, "
        "Vantrel replay %5.2f s, ratio %.2f\n",
        set.name, figures.passing, figures.exported, figures.passed, figures.exported_wall,
        figures.replay_wall, figures.exported_wall / figures.replay_wall);
    total.passing += figures.passing;
    total.passed += figures.passed;
    total.exported_wall += figures.exported_wall;
    total.replay_wall += figures.replay_wall;
  }
  std::printf("share of passing tests that export and pass unchanged: %d of %d\n", total.passed,
              total.passing);
  std::printf("ratio exported suite wall / Vantrel replay wall: %.2f\n",
              total.exported_wall / total.replay_wall);
  return 0;
}

}  // namespace
}  // namespace vantrel

int main() { return vantrel::Bench(); }
