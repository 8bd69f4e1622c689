// A run folder holding a link to a place outside it is refused, with the
// link named, before a command writes or deletes anything in it.
#include "support/run_lock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "support/errors.h"
#include "support/run_folder.h"
#include "tests/support/test_files.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

struct LinkCase {
  const char* name;
  // Plants links in run; outside is a folder beside it.
  std::function<void(const fs::path& run, const fs::path& outside)> plant;
  std::string refused_link;  // relative to run; empty when the folder is accepted
};

TEST(RunLockTest, ALinkOutOfTheRunFolderIsRefusedByName) {
  const std::vector<LinkCase> cases = {
      {"no links", [](const fs::path&, const fs::path&) {}, ""},
      {"results folder linked elsewhere",
       [](const fs::path& run, const fs::path& outside) {
         fs::create_directory_symlink(outside, run / AI_EXEC_RESULTS_DIR);
       },
       AI_EXEC_RESULTS_DIR},
      {"a relative link climbing out",
       [](const fs::path& run, const fs::path& outside) {
         fs::create_directory_symlink(fs::path("..") / outside.filename(), run / SCRATCH_FOLDER);
       },
       SCRATCH_FOLDER},
      {"a picture deep inside linked to a file outside",
       [](const fs::path& run, const fs::path& outside) {
         fs::create_directories(run / AI_EXEC_RESULTS_DIR / "t1" / "steps");
         testing::WriteFile(outside / "kept.png", "x");
         fs::create_symlink(outside / "kept.png",
                            run / AI_EXEC_RESULTS_DIR / "t1" / "steps" / "shot.png");
       },
       std::string(AI_EXEC_RESULTS_DIR) + "/t1/steps/shot.png"},
      {"the lock file linked elsewhere",
       [](const fs::path& run, const fs::path& outside) {
         fs::create_symlink(outside / "lock", run / RUN_LOCK_FILE);
       },
       RUN_LOCK_FILE},
      {"links that stay inside, one dangling as a browser profile's lock",
       [](const fs::path& run, const fs::path&) {
         fs::create_directories(run / SCRATCH_FOLDER / "profile");
         fs::create_symlink("host-1234", run / SCRATCH_FOLDER / "profile" / "SingletonLock");
         fs::create_directory_symlink(run / SCRATCH_FOLDER, run / IMAGES_FOLDER);
       },
       ""},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const testing::TempDir dir;
    const fs::path run = dir.path() / "run";
    const fs::path outside = dir.path() / "outside";
    fs::create_directories(run);
    fs::create_directories(outside);
    test.plant(run, outside);
    if (test.refused_link.empty()) {
      EXPECT_NO_THROW(RefuseLinksOut(run));
      EXPECT_NO_THROW(RunLock{run});
      continue;
    }
    try {
      RefuseLinksOut(run);
      ADD_FAILURE() << "accepted";
    } catch (const Error& failure) {
      EXPECT_THAT(failure.what(),
                  ::testing::HasSubstr("holds a link to a place outside it: " +
                                       (fs::canonical(run) / test.refused_link).string()));
    }
    // Every command takes its run folder with the lock: none works in this one.
    EXPECT_THROW(RunLock{run}, Error);
    EXPECT_TRUE(fs::is_empty(outside) || test.refused_link.ends_with(".png"));
  }
}

}  // namespace
}  // namespace vantrel
