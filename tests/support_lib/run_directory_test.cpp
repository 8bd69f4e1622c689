#include "support/run_directory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "support/errors.h"
#include "tests/support/test_files.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

TEST(CheckRunIdTest, RefusesIdsThatLeaveTheDataFolderOrBreakLines) {
  const struct {
    std::string run_id;
    std::string message;  // empty: accepted
  } cases[] = {
      {"r1", ""},
      {"nightly/r2", ""},
      {"a..b", ""},
      {"..x/y", ""},
      {"../x", "must not hold a \"..\" level"},
      {"a/../../x", "must not hold a \"..\" level"},
      {"a/..", "must not hold a \"..\" level"},
      {"/tmp/x", "must be relative to the data folder"},
      {"r1\nrun_id: other", "must not hold control characters"},
      {"r1\r", "must not hold control characters"},
      {std::string("r\0x", 3), "must not hold control characters"},
      {"r\x7F", "must not hold control characters"},
  };
  for (const auto& c : cases) {
    if (c.message.empty()) {
      EXPECT_NO_THROW(CheckRunId(c.run_id)) << c.run_id;
      continue;
    }
    try {
      CheckRunId(c.run_id);
      ADD_FAILURE() << "accepted " << c.run_id;
    } catch (const Error& error) {
      EXPECT_THAT(error.what(), HasSubstr(c.message)) << c.run_id;
      EXPECT_EQ(std::string(error.what()).find('\n'), std::string::npos) << c.run_id;
    }
  }
}

TEST(CreateNewRunDirectoryTest, CreatesParentsAndRefusesAnExistingFolder) {
  testing::TempDir data;
  const fs::path folder = data.path() / "nightly" / "r2";
  EXPECT_TRUE(CreateNewRunDirectory(folder));
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_FALSE(CreateNewRunDirectory(folder, false));
  try {
    CreateNewRunDirectory(folder);
    ADD_FAILURE() << "an existing folder was taken again";
  } catch (const Error& error) {
    EXPECT_EQ(std::string(error.what()), "Output directory already exists: " + folder.string());
  }
  testing::WriteFile(data.path() / "a_file", "x");
  EXPECT_FALSE(CreateNewRunDirectory(data.path() / "a_file", false));
}

TEST(CreateNewRunDirectoryTest, OfRunsStartedTogetherExactlyOneGetsTheFolder) {
  constexpr int ROUNDS = 50;
  constexpr int RUNNERS = 8;
  testing::TempDir data;
  for (int round = 0; round < ROUNDS; ++round) {
    const fs::path folder = data.path() / ("r" + std::to_string(round)) / "same";
    std::atomic<int> winners = 0;
    std::atomic<bool> go = false;
    std::vector<std::thread> runners;
    for (int i = 0; i < RUNNERS; ++i) {
      runners.emplace_back([&] {
        while (!go) std::this_thread::yield();
        if (CreateNewRunDirectory(folder, false)) ++winners;
      });
    }
    go = true;
    for (auto& runner : runners) runner.join();
    EXPECT_EQ(winners, 1) << "round " << round;
  }
}

}  // namespace
}  // namespace vantrel
