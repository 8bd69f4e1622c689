/*
 * Checks how interaction failures are sorted: InteractionStatusOf maps a failure category to
 * retry, hard fail or skip, and EvaluationEndedByNavigation tells which evaluation errors mean the
 * page navigated away or closed.
 */
#include <gtest/gtest.h>

#include "browser/driver/driver_error.h"
#include "page/element_interaction.h"

namespace vantrel {
namespace {

TEST(InteractionStatusTest, CategoriesMapToStatuses) {
  // Both an unknown category and the empty one fall through to hard failure, so only the listed
  // categories retry or skip.
  const std::pair<const char*, const char*> cases[] = {
      {"not_found", INTERACTION_RETRY},         {"stale_frame", INTERACTION_RETRY},
      {"stale_element", INTERACTION_RETRY},     {"action_failed", INTERACTION_HARD_FAIL},
      {"cross_origin", INTERACTION_HARD_FAIL},  {"not_interactive", INTERACTION_SKIP},
      {"unsupported_type", INTERACTION_SKIP},   {"bad_input", INTERACTION_HARD_FAIL},
      {"something_new", INTERACTION_HARD_FAIL}, {"", INTERACTION_HARD_FAIL},
  };
  for (auto [category, status] : cases) {
    SCOPED_TRACE(category);
    EXPECT_EQ(InteractionStatusOf(category), status);
  }
}

TEST(InteractionStatusTest, NavigationAndClosedPagesEndAnEvaluationAsDone) {
  EXPECT_TRUE(EvaluationEndedByNavigation(driver::DriverError(
      "Error", "Execution context was destroyed, most likely because of a navigation")));
  EXPECT_TRUE(EvaluationEndedByNavigation(
      driver::DriverError("TargetClosedError", "Target page, context or browser has been closed")));
  // A plain Error counts too when its message says the target closed, while a timeout or a script
  // syntax error does not end the evaluation as done.
  EXPECT_TRUE(EvaluationEndedByNavigation(Error("Protocol error: Target closed.")));
  EXPECT_FALSE(
      EvaluationEndedByNavigation(driver::DriverError("TimeoutError", "Timeout 1ms exceeded.")));
  EXPECT_FALSE(EvaluationEndedByNavigation(Error("SyntaxError: Unexpected token")));
}

}  // namespace
}  // namespace vantrel
