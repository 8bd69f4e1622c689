// Times one static-checks phase (page-type detection, 40 audit shards,
// deduplication, the executive summary and 20 reviews) against the fake AI
// service answering every request after 300 ms, and compares it with its
// ideal: the answer delays plus the start pauses drawn in this very run,
// under the bounds of 30 audits and 20 reviews in flight.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ai/auto_pick.h"
#include "audit/issue_checker.h"
#include "audit/issue_reviewer.h"
#include "pipeline/static_checks.h"
#include "records/issue_view.h"
#include "support/base64.h"
#include "support/fan_out.h"
#include "support/image.h"
#include "support/progress.h"
#include "tests/support/fake_ai_process.h"
#include "tests/support/page_records.h"
#include "tests/support/static_check_fixtures.h"
#include "tests/support/test_files.h"

namespace vantrel {
namespace {

constexpr double ANSWER_SECONDS = 0.3;
constexpr int SHARDS = 40;
constexpr int REVIEWS = 20;

ordered_json Rule(const char* match, ordered_json answer) {
  return {{"match", match}, {"answer", std::move(answer)}, {"delay_ms", 300}};
}

ordered_json BenchScenario() {
  ordered_json detection = testing::AllPageTypesDetected();
  ordered_json unique = ordered_json::array();
  for (int i = 0; i < REVIEWS; ++i) unique.push_back(i);
  ordered_json rules = ordered_json::array();
  rules.push_back(Rule("You are an expert at classifying web pages", detection));
  rules.push_back(
      Rule("IMPORTANT: Return any issues you find in this exact JSON format:",
           {{{IssueKey(IssueField::kTitle), "Finding"}, {IssueKey(IssueField::kPriority), 6}}}));
  rules.push_back(
      Rule("You are an expert at finding duplicate issues", {{"unique_issues", unique}}));
  rules.push_back(
      Rule("You are a senior software quality assurance manager", {{"overall_assessment", "ok"}}));
  rules.push_back(Rule("You are a SKEPTICAL QA tester", {{"confidence_score", 9}}));
  return {{"keys", {{"anthropic", "sk-ant-bench"}}}, {"rules", rules}};
}

ordered_json BenchPage() {
  Image image{64, 48, 3, std::vector<unsigned char>(64 * 48 * 3, 128)};
  ordered_json elems = ordered_json::array();
  for (int i = 0; i < 10; ++i)
    elems.push_back("<button id=\"b" + std::to_string(i) + "\">Buy</button>");
  return {{"url", "http://127.0.0.1:9/"},
          {"app_name", "Bench"},
          {"imgB64", Base64Encode(EncodePng(image))},
          {"console", {"Uncaught TypeError: x"}},
          {"network_traffic", {{{"url", "http://127.0.0.1:9/app.js"}, {"status", 200}}}},
          {"elems", elems}};
}

// When the last of `count` requests answers if request i may start at
// start[i] and at most `bound` are open at once.
double Makespan(const std::vector<double>& start, int bound) {
  std::vector<double> end(start.size());
  for (std::size_t i = 0; i < start.size(); ++i) {
    double begin = start[i];
    if (i >= static_cast<std::size_t>(bound)) begin = std::max(begin, end[i - bound]);
    end[i] = begin + ANSWER_SECONDS;
  }
  return *std::max_element(end.begin(), end.end());
}

std::vector<double> Starts(const std::vector<double>& pauses, std::size_t first,
                           std::size_t count) {
  std::vector<double> starts{0.0};
  for (std::size_t i = 0; i + 1 < count; ++i)
    starts.push_back(starts.back() + pauses.at(first + i));
  return starts;
}

}  // namespace
}  // namespace vantrel

int main() {
  using namespace vantrel;
  testing::FakeAiProcess fake(BenchScenario());
  setenv("ANTHROPIC_BASE_URL", fake.base_url().c_str(), 1);
  AiOptions options;
  options.anthropic_key = "sk-ant-bench";
  AiServices services;
  RunToCompletion(AutoPick(options, false, services));
  QuietProgress progress;

  std::vector<double> pauses;
  SetSpacingObserver([&](Pause pause) { pauses.push_back(pause.count()); });
  testing::TempDir dir;
  auto began = std::chrono::steady_clock::now();
  RunToCompletion(RunStaticChecks(
      testing::PageDataOf(BenchPage()), dir.path(),
      {.report_max = 0, .report_threshold = 9, .ai = services.ContextFor(progress)}, nullptr));
  double measured = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  SetSpacingObserver({});

  if (pauses.size() != SHARDS - 1 + REVIEWS - 1) {
    std::fprintf(stderr, "expected %d start pauses, saw %zu\n", SHARDS + REVIEWS - 2,
                 pauses.size());
    return 1;
  }
  double shards = Makespan(Starts(pauses, 0, SHARDS), MAX_CONCURRENT_AUDITS);
  double reviews = Makespan(Starts(pauses, SHARDS - 1, REVIEWS), MAX_CONCURRENT_REVIEWS);
  double ideal =
      ANSWER_SECONDS /* detection */ + shards + 2 * ANSWER_SECONDS /* merge, summary */ + reviews;
  double ratio = measured / ideal;
  std::printf("static checks: %d shards + %d reviews, answers after %.0f ms\n", SHARDS, REVIEWS,
              ANSWER_SECONDS * 1000);
  std::printf("  measured %.3f s, ideal %.3f s (audits %.3f s, reviews %.3f s)\n", measured, ideal,
              shards, reviews);
  std::printf("  ratio %.3f (target at most 1.20: %s)\n", ratio, ratio <= 1.2 ? "met" : "missed");
  return 0;
}
