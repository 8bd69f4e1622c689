// step_bench: what a replayed step costs against the browser's floor. Records
// 3 sign-in tests with the fake AI answering at once, then replays them
// with `vantrel custom-tests --replay --workers 1` and, alternating, does
// the same actions with playwright-core directly (bench/step_floor.js),
// each action followed by one DOM map and one viewport screenshot. Prints
// the medians of 3 runs a side and their ratios (ours / floor) for:
//   preamble:   from the test's start to its first page captured (ours: its
//               test_info.json to its first step's folder; the floor: new
//               context, new page, the first navigation and its capture);
//   input_text: one replayed input_text step (the user name);
//   click:      one replayed click that sends the form and navigates;
//   whole:      the whole replay of the 3 tests, browser launch included.
// Our step times are the times between the step folders' action_info.json.
// usage: step_bench [runs]
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "support/json_write.h"
#include "support/paths.h"
#include "tests/support/fake_ai_process.h"
#include "tests/support/fixture_site_process.h"
#include "tests/support/run_program.h"
#include "tests/support/sign_in_agent.h"
#include "tests/support/test_files.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::Median;
using bench::MillisSince;

constexpr int TESTS = 3;

std::string TestId(int test) { return "sign_in_" + std::to_string(test); }

ordered_json TestsFile() {
  ordered_json tests = ordered_json::object();
  for (int test = 1; test <= TESTS; ++test)
    tests[TestId(test)] = testing::SignInTestCase(TestId(test));
  return tests;
}

// Milliseconds, one entry per test (whole: one per run).
struct Times {
  std::vector<double> preamble;
  std::vector<double> input_text;
  std::vector<double> click;
  std::vector<double> whole;
};

// Runs custom-tests on url, replaying when replay; returns its wall time in ms.
double CustomTests(const std::string& url, bool replay, const testing::FakeAiProcess& fake,
                   const fs::path& tests_file, const fs::path& data) {
  const auto start = Clock::now();
  const testing::ProgramResult run = testing::RunProgram(
      "env -u OPENAI_API_KEY -u GEMINI_API_KEY -u AZURE_OPENAI_API_KEY "
      "-u GOOGLE_APPLICATION_CREDENTIALS CI=1 ANTHROPIC_API_KEY=sk-ant-bench ANTHROPIC_BASE_URL=" +
      fake.base_url() + " " VANTREL_BINARY " custom-tests '" + url + "' --tests-file '" +
      tests_file.string() +
      "' --run-id bench --workers 1 --headless --disable-video-recording --browser-executable "
      "/usr/bin/chromium --data-dir '" +
      data.string() + "'" + (replay ? " --replay" : ""));
  const double wall = MillisSince(start);
  if (run.status != 0 || run.out.find("Tests: 3 passed") == std::string::npos) {
    std::fprintf(stderr, "custom-tests failed (%d):\n%s%s", run.status, run.out.c_str(),
                 run.err.c_str());
    std::exit(1);
  }
  return wall;
}

double MillisBetween(const fs::path& earlier, const fs::path& later) {
  return std::chrono::duration<double, std::milli>(fs::last_write_time(later) -
                                                   fs::last_write_time(earlier))
      .count();
}

// Our side: one replay of the recorded tests, its step times read from the
// files each test wrote.
void Ours(const std::string& url, const testing::FakeAiProcess& fake, const fs::path& tests_file,
          const fs::path& recorded, const fs::path& data, Times& times) {
  fs::copy_file(recorded, tests_file.parent_path() / "tests.replays.json",
                fs::copy_options::overwrite_existing);
  times.whole.push_back(CustomTests(url, true, fake, tests_file, data));
  for (int test = 1; test <= TESTS; ++test) {
    const fs::path folder = data / "bench" / "ai_exec_results" / TestId(test);
    const auto action = [&](int number) {
      return folder / "steps" / std::to_string(number) / "action_info.json";
    };
    // Actions: 1 go_to_url, 2 the user name, 3 the password, 4 the click.
    times.preamble.push_back(MillisBetween(folder / "test_info.json", action(1)));
    times.input_text.push_back(MillisBetween(action(1), action(2)));
    times.click.push_back(MillisBetween(action(3), action(4)));
  }
  fs::remove_all(data);
}

// The floor side: the Node script's own times, and its wall.
void Floor(const std::string& url, Times& times) {
  const std::string command = std::string("node '") + VANTREL_STEP_FLOOR_SCRIPT + "' '" +
                              (WorkingPath() / "driver").string() + "' '" +
                              VANTREL_DOM_TREE_SCRIPT + "' '" + url + "' " + std::to_string(TESTS);
  const auto start = Clock::now();
  const testing::ProgramResult run = testing::RunProgram(command);
  times.whole.push_back(MillisSince(start));
  if (run.status != 0) {
    std::fprintf(stderr, "the floor failed (%d):\n%s%s", run.status, run.out.c_str(),
                 run.err.c_str());
    std::exit(1);
  }
  for (const auto& test : json::parse(run.out)) {
    times.preamble.push_back(test.at("preamble").get<double>());
    times.input_text.push_back(test.at("input_text").get<double>());
    times.click.push_back(test.at("click").get<double>());
  }
}

void Report(const char* what, const std::vector<double>& ours, const std::vector<double>& floor) {
  const double a = Median(ours), b = Median(floor);
  std::printf("%-44s ours %8.1f ms   floor %8.1f ms   ratio %.2f\n", what, a, b, a / b);
}

int Bench(int runs) {
  testing::FixtureSiteProcess site;
  ordered_json scenario = {{"rules", testing::SignInAgentRules()},
                           {"default", {{"answer", ordered_json::object()}}}};
  testing::FakeAiProcess fake(scenario);
  testing::TempDir files;
  const fs::path tests_file = files.path() / "tests.json";
  const fs::path recorded = files.path() / "recorded.json";
  WriteJsonFile(tests_file, TestsFile());
  const std::string url = site.Url127() + testing::REPLAY_LOGIN_PAGE;

  CustomTests(url, false, fake, tests_file, files.path() / "agentic");
  fs::copy_file(files.path() / "tests.replays.json", recorded);
  Times ours, floor;
  for (int run = 0; run < runs; ++run) {
    // Alternate which side goes first, so drift hits both alike.
    if (run % 2 == 0) {
      Ours(url, fake, tests_file, recorded, files.path() / "replay", ours);
      Floor(url, floor);
    } else {
      Floor(url, floor);
      Ours(url, fake, tests_file, recorded, files.path() / "replay", ours);
    }
  }
  std::printf("step_bench: %d sign-in tests replayed at 1 worker, %d runs a side, medians\n", TESTS,
              runs);
  Report("preamble (test start to first page captured)", ours.preamble, floor.preamble);
  Report("replayed input_text step", ours.input_text, floor.input_text);
  Report("replayed navigating click", ours.click, floor.click);
  Report("whole replay of 3 tests (launch included)", ours.whole, floor.whole);
  return 0;
}

}  // namespace
}  // namespace vantrel

int main(int argc, char** argv) {
  return vantrel::Bench(argc > 1 ? std::max(1, std::atoi(argv[1])) : 3);
}
