#include <gtest/gtest.h>

#include <algorithm>

#include "pipeline/static_checks.h"
#include "tests/support/fake_ai_client.h"
#include "tests/support/page_records.h"
#include "tests/support/static_check_fixtures.h"
#include "tests/support/test_files.h"

namespace vantrel {
namespace {

using testing::AUDIT_PROMPT;
using testing::DEDUP_PROMPT;
using testing::DETECTION_PROMPT;
using testing::PngBase64;
using testing::PromptHas;
using testing::REVIEW_PROMPT;
using testing::Rule;

// Answers are slow enough that every start happens while the first requests
// are still open (30 starts are at most 29 x 150 ms apart, 20 at most 19 x).
TEST(ConcurrencyBoundsTest, AtMostThirtyAuditsThenTwentyReviewsInFlight) {
  ordered_json detection = testing::AllPageTypesDetected();
  ordered_json unique = ordered_json::array();
  for (int i = 0; i < 21; ++i) unique.push_back(i);
  testing::FakeAiClient fake({
      Rule(DETECTION_PROMPT, detection),
      Rule(AUDIT_PROMPT, {{"bug_title", "Finding"}}, 4600),
      Rule(DEDUP_PROMPT, {{"unique_issues", unique}}),
      Rule(REVIEW_PROMPT, {{"confidence_score", 2}}, 3000),
  });
  PageData page =
      testing::PageDataOf({{"url", "http://127.0.0.1:9/"},
                           {"imgB64", PngBase64(40)},
                           {"console", {"warning"}},
                           {"network_traffic", {{{"url", "http://127.0.0.1:9/a.js"}}}}});
  testing::TempDir dir;
  RunToCompletion(RunStaticChecks(
      page, dir.path(), {.report_max = 0, .report_threshold = 9, .ai = fake.Context()}, nullptr));

  int audits = 0, reviews = 0, audit_peak = 0, review_peak = 0;
  for (const auto& request : fake.Requests()) {
    int in_flight = request["in_flight"].get<int>();
    if (PromptHas(request, AUDIT_PROMPT)) {
      ++audits;
      audit_peak = std::max(audit_peak, in_flight);
    } else if (PromptHas(request, REVIEW_PROMPT)) {
      ++reviews;
      review_peak = std::max(review_peak, in_flight);
    }
  }
  EXPECT_EQ(audits, 37);
  EXPECT_EQ(audit_peak, 30);
  EXPECT_EQ(reviews, 21);
  EXPECT_EQ(review_peak, 20);
}

}  // namespace
}  // namespace vantrel
