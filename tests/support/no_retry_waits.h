// The request layer's retries without the back-off's waits, for a whole
// test binary whose fake answers are retried (unusable shapes, errors).
#pragma once

#include <gtest/gtest.h>

#include "ai/request.h"

namespace vantrel::testing {

// Register once per binary: ::testing::AddGlobalTestEnvironment(new NoRetryWaits).
class NoRetryWaits : public ::testing::Environment {
 public:
  void SetUp() override {
    previous_ = SetRetryWait([](double) -> Task<void> { co_return; });
  }
  void TearDown() override { SetRetryWait(previous_); }

 private:
  RetryWait previous_;
};

}  // namespace vantrel::testing
