// replay_bench: `vantrel custom-tests` on 3 recorded sign-in tests against
// the fixture site, the fake AI answering every request after 1 s, in one
// run: the agentic run that records them, then `--replay` on (a) the
// unchanged page, (b) the variant whose button was renamed and moved and
// (c) the variant without the button; at --workers 1, then 3. Prints each
// run's wall time and AI requests, the ratio of the replay's wall to the
// agentic wall, and each run's closing replay line; and the mean time of
// one test (from its test_info.json to its results.json, without the start
// of the program and its browser) and of its executor (from its first step
// folder on, without its browser context and information page).
// usage: replay_bench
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

constexpr int AI_DELAY_MS = 1000;
constexpr int TESTS = 3;

ordered_json TestsFile() {
  ordered_json tests = ordered_json::object();
  for (int test = 1; test <= TESTS; ++test) {
    const std::string id = "sign_in_" + std::to_string(test);
    tests[id] = testing::SignInTestCase(id);
  }
  return tests;
}

struct Run {
  double wall = 0;
  double test_seconds = 0;      // mean, from test_info.json to results.json
  double executor_seconds = 0;  // mean, from the first step folder to results.json
  std::size_t requests = 0;
  std::string replay_line;
  std::string tests_line;
};

// The first line of out that starts with start.
std::string LineStarting(const std::string& out, const std::string& start) {
  const auto at = out.find("\n" + start);
  if (at == std::string::npos) return "";
  return out.substr(at + 1, out.find('\n', at + 1) - at - 1);
}

Run CustomTests(const std::string& url, bool replay, int workers,
                const testing::FakeAiProcess& fake, const fs::path& tests_file,
                const fs::path& data) {
  const std::size_t before = fake.Requests().size();
  const auto start = Clock::now();
  const testing::ProgramResult run = testing::RunProgram(
      "env -u OPENAI_API_KEY -u GEMINI_API_KEY -u AZURE_OPENAI_API_KEY "
      "-u GOOGLE_APPLICATION_CREDENTIALS CI=1 ANTHROPIC_API_KEY=sk-ant-bench ANTHROPIC_BASE_URL=" +
      fake.base_url() + " " VANTREL_BINARY " custom-tests '" + url + "' --tests-file '" +
      tests_file.string() + "' --run-id bench --workers " + std::to_string(workers) +
      " --headless --disable-video-recording --browser-executable "
      "/usr/bin/chromium --data-dir '" +
      data.string() + "'" + (replay ? " --replay" : ""));
  Run result{.wall = std::chrono::duration<double>(Clock::now() - start).count(),
             .requests = fake.Requests().size() - before,
             .tests_line = LineStarting(run.out, "Tests: ")};
  if (run.status != 0) {
    std::fprintf(stderr, "custom-tests failed (%d):\n%s%s", run.status, run.out.c_str(),
                 run.err.c_str());
    std::exit(1);
  }
  for (int test = 1; test <= TESTS; ++test) {
    const fs::path folder =
        data / "bench" / "ai_exec_results" / ("sign_in_" + std::to_string(test));
    const auto ended = fs::last_write_time(folder / "results.json");
    const auto since = [&](const fs::path& file) {
      return std::chrono::duration<double>(ended - fs::last_write_time(file)).count() / TESTS;
    };
    result.test_seconds += since(folder / "test_info.json");
    result.executor_seconds += since(folder / "steps" / "0" / "action_info.json");
  }
  // The run summary's tests line comes first, the replay's closing line last.
  const auto last = run.out.rfind("\nTests: ");
  if (last != std::string::npos)
    result.replay_line = run.out.substr(last + 1, run.out.find('\n', last + 1) - last - 1);
  return result;
}

void BenchAt(int workers, const testing::FixtureSiteProcess& site,
             const testing::FakeAiProcess& fake) {
  testing::TempDir files;
  const fs::path tests_file = files.path() / "tests.json";
  const fs::path kept = files.path() / "tests.replays.json";
  const fs::path recorded = files.path() / "recorded.json";
  WriteJsonFile(tests_file, TestsFile());
  const std::string page = site.Url127() + testing::REPLAY_LOGIN_PAGE;
  std::printf("%d recorded sign-in tests at --workers %d, fake AI answering after %d ms\n", TESTS,
              workers, AI_DELAY_MS);

  const Run agentic = CustomTests(page, false, workers, fake, tests_file, files.path() / "agentic");
  fs::copy_file(kept, recorded);
  const Run unchanged =
      CustomTests(page, true, workers, fake, tests_file, files.path() / "unchanged");
  fs::copy_file(recorded, kept, fs::copy_options::overwrite_existing);
  const Run renamed = CustomTests(page + "?variant=renamed", true, workers, fake, tests_file,
                                  files.path() / "renamed");
  fs::copy_file(recorded, kept, fs::copy_options::overwrite_existing);
  const Run removed = CustomTests(page + "?variant=removed", true, workers, fake, tests_file,
                                  files.path() / "removed");

  for (const auto& [name, run] : {std::pair{"agentic run (records):", &agentic},
                                  {"(a) replay, unchanged page:", &unchanged},
                                  {"(b) replay, button renamed+moved:", &renamed},
                                  {"(c) replay, button removed:", &removed}}) {
    std::printf("%-35s wall %6.2f s, test %5.2f s, executor %5.2f s, AI requests %2zu; %s; %s\n",
                name, run->wall, run->test_seconds, run->executor_seconds, run->requests,
                run->tests_line.c_str(), run->replay_line.c_str());
  }
  std::printf("ratio replay wall (a) / agentic wall: %.2f\n", unchanged.wall / agentic.wall);
  std::printf("ratio replay test time (a) / agentic test time: %.2f\n",
              unchanged.test_seconds / agentic.test_seconds);
  std::printf("ratio replay executor time (a) / agentic executor time: %.2f\n",
              unchanged.executor_seconds / agentic.executor_seconds);
  std::printf("ratio AI requests (b) / agentic: %.2f\n",
              static_cast<double>(renamed.requests) / static_cast<double>(agentic.requests));
}

int Bench() {
  testing::FixtureSiteProcess site;
  ordered_json scenario = {{"rules", testing::SignInAgentRules(AI_DELAY_MS)},
                           {"default", {{"answer", ordered_json::object()}}}};
  testing::FakeAiProcess fake(scenario);
  for (const int workers : {1, 3}) BenchAt(workers, site, fake);
  return 0;
}

}  // namespace
}  // namespace vantrel

int main() { return vantrel::Bench(); }
