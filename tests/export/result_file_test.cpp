// Result files are written whole and their paths are refused up front with
// a message that says why.
#include "export/result_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/entry_names.h"
#include "tests/support/test_files.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

TEST(ResultFileTest, WritesWholeFilesIntoNewFoldersAndReplacesOldOnesWithoutLeftovers) {
  TempDir dir;
  const fs::path file = dir.path() / "new" / "folder" / "junit.xml";
  // The check creates the missing folders and leaves them in place. Whatever it wrote to probe the
  // folder is gone, as the next two expectations show.
  CheckResultFileWritable(file, "JUnit");
  EXPECT_TRUE(fs::is_directory(file.parent_path()));
  EXPECT_TRUE(EntryNames(file.parent_path()).empty());  // the probe is gone
  WriteResultFile(file, std::string(100000, 'a'), "JUnit");
  // The short second write must replace the 100000-byte content entirely. Only the final name may
  // remain in the folder, so neither write leaves a temporary file behind.
  WriteResultFile(file, "second", "JUnit");
  EXPECT_EQ(ReadFile(file), "second");
  EXPECT_EQ(EntryNames(file.parent_path()), std::vector<std::string>{"junit.xml"});
}

TEST(ResultFileTest, RefusesPathsThatCannotHoldAFile) {
  TempDir dir;
  WriteFile(dir.path() / "plain-file", "x");
  fs::create_directories(dir.path() / "a-folder");
  struct Case {
    fs::path path;
    std::string why;
  };
  // An empty last component makes the path end in a separator, so it names a folder. A regular
  // file in the middle of a path means the parent folder cannot be made, at any depth below it.
  const Case cases[] = {
      {dir.path() / "a-folder", "it is a folder"},
      {dir.path() / "a-folder" / "", "the path names a folder, not a file"},
      {dir.path() / "plain-file" / "junit.xml", "its folder cannot be made"},
      {dir.path() / "plain-file" / "deeper" / "junit.xml", "its folder cannot be made"},
  };
  for (const Case& c : cases) {
    // The up-front check and the write itself must each refuse every path, and with the same kind
    // of message.
    for (bool writing : {false, true}) {
      try {
        if (writing) {
          WriteResultFile(c.path, "x", "SARIF");
        } else {
          CheckResultFileWritable(c.path, "SARIF");
        }
        // This line is reached only when the call did not throw.
        ADD_FAILURE() << "accepted " << c.path;
      } catch (const std::exception& failure) {
        EXPECT_THAT(failure.what(), HasSubstr("Cannot write the SARIF file "));
        EXPECT_THAT(failure.what(), HasSubstr(c.why)) << c.path;
      }
    }
  }
  // The refusals created nothing, neither beside the two entries nor inside a-folder.
  EXPECT_EQ(EntryNames(dir.path()), (std::vector<std::string>{"a-folder", "plain-file"}));
  EXPECT_TRUE(EntryNames(dir.path() / "a-folder").empty());
}

}  // namespace
}  // namespace vantrel::testing
