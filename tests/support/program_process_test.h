// A test of the built program that checks no process of it outlives the
// run: the test is the subreaper of the program's orphans, so that none can
// hide from Leftovers by losing its parent, and a killed run's driver and
// browser can be seen and ended.
#pragma once

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

#include "tests/browser/browser_test_support.h"
#include "tests/support/process_tree.h"

namespace vantrel::testing {

class ProgramProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(CHROMIUM_EXECUTABLE))
      GTEST_SKIP() << "Debian's chromium is not installed";
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  }
  void TearDown() override { prctl(PR_SET_CHILD_SUBREAPER, 0); }

  // Processes below the test that are not its servers, after they had 3 s to end.
  std::map<pid_t, ProcessInfo> Leftovers(const std::set<pid_t>& servers) {
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);;) {
      while (waitpid(-1, nullptr, WNOHANG) > 0) {
      }
      std::map<pid_t, ProcessInfo> left;
      for (const auto& [pid, info] : Descendants(getpid())) {
        if (!servers.contains(pid) && info.state != 'Z') left[pid] = info;
      }
      if (left.empty() || std::chrono::steady_clock::now() > deadline) return left;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
};

}  // namespace vantrel::testing
