/*
 * Tests three helpers for the ffmpeg build the browser driver expects. The first reads its
 * revision from a driver's browser list. The second points the managed ffmpeg slot at a system
 * ffmpeg. The third explains why a given ffmpeg binary cannot record. Each test runs a table of
 * cases inside a temporary folder and writes every input file itself, so the outcomes depend only
 * on what the cases lay out.
 */
#include "browser/ffmpeg_link.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/errors.h"
#include "tests/browser/browser_test_support.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// The stream truncates any existing file, so reusing one path across cases leaves only the current
// case's text on disk.
void Write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

TEST(FfmpegRevisionTest, ReadsTheDriversBrowserList) {
  testing::TempFolder folder;
  // A case with fails set expects an Error. Otherwise the optional revision is the expected
  // result. A list without an ffmpeg entry, or an ffmpeg entry without a revision, gives nullopt
  // rather than an error. Only a missing "browsers" list or unparsable text throws.
  const struct {
    std::string content;
    std::optional<std::string> revision;
    bool fails;
  } cases[] = {
      {R"({"browsers": [{"name": "chromium", "revision": "1161"},
                        {"name": "ffmpeg", "revision": "1013"}]})",
       "1013", false},
      {R"({"browsers": [{"name": "chromium", "revision": "1161"}]})", std::nullopt, false},
      {R"({"browsers": [{"name": "ffmpeg"}]})", std::nullopt, false},
      {R"({"comment": "no list"})", std::nullopt, true},
      {"not json", std::nullopt, true},
  };
  for (const auto& c : cases) {
    const fs::path file = folder.path() / "browsers.json";
    Write(file, c.content);
    if (c.fails) {
      EXPECT_THROW(FfmpegRevision(file), Error) << c.content;
    } else {
      EXPECT_EQ(FfmpegRevision(file), c.revision) << c.content;
    }
  }
  // A file that does not exist is an Error, not an empty result.
  EXPECT_THROW(FfmpegRevision(folder.path() / "missing.json"), Error);
}

TEST(LinkSystemFfmpegTest, LinksOnlyWhereNoManagedCopyIs) {
  // Each value names what sits at the target path before the call.
  enum class Before { kNothing, kEmptyFolder, kManagedCopy, kDanglingLink, kLink };
  // The linked field is the expected return value. The link is made where nothing usable is there:
  // no folder, an empty folder, or a dangling link, which gets replaced. A regular file or an
  // existing link returns false and is left alone.
  const struct {
    Before before;
    bool linked;
  } cases[] = {{Before::kNothing, true},
               {Before::kEmptyFolder, true},
               {Before::kManagedCopy, false},
               {Before::kDanglingLink, true},
               {Before::kLink, false}};
  for (const auto& c : cases) {
    testing::TempFolder folder;
    const fs::path system_ffmpeg = folder.path() / "system-ffmpeg";
    Write(system_ffmpeg, "system");
    const fs::path root = folder.path() / "browsers";
    const fs::path target = root / "ffmpeg-1013" / "ffmpeg-linux";
    // Every case except kNothing creates the revision folder, so kNothing checks that the call
    // creates missing parent folders itself.
    if (c.before != Before::kNothing) fs::create_directories(target.parent_path());
    if (c.before == Before::kManagedCopy) Write(target, "managed");
    if (c.before == Before::kDanglingLink) fs::create_symlink(folder.path() / "gone", target);
    if (c.before == Before::kLink) fs::create_symlink(system_ffmpeg, target);

    EXPECT_EQ(LinkSystemFfmpeg(root, "1013", system_ffmpeg), c.linked)
        << static_cast<int>(c.before);
    // A link to the system ffmpeg is expected in every case except the managed copy. That includes
    // kLink, where the call returns false because the link is already there.
    if (c.before == Before::kManagedCopy) {
      EXPECT_FALSE(fs::is_symlink(target));
    } else {
      EXPECT_EQ(fs::read_symlink(target), system_ffmpeg) << static_cast<int>(c.before);
    }
    // Opening the target follows the link, so the content shows which file the target actually
    // resolves to.
    std::ifstream file(target);
    std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, c.before == Before::kManagedCopy ? "managed" : "system");
  }
}

TEST(FfmpegProblemTest, NamesWhyAnFfmpegCannotRecord) {
  testing::TempFolder folder;
  // When a script is given it is written first and then gets the given permissions. The
  // problem_part field is a substring the message must contain.
  const struct {
    std::optional<std::string> script;  // none: no file at all
    fs::perms permissions;
    std::optional<std::string> problem_part;  // none: it records
  } cases[] = {
      {std::nullopt, fs::perms::owner_all, "there is no ffmpeg at "},
      {"#!/bin/sh\nexit 0\n", fs::perms::owner_read | fs::perms::owner_write, " is not executable"},
      {"#!/bin/sh\nexit 3\n", fs::perms::owner_all, " -version ended with status 3"},
      {"#!/no/such/interpreter\n", fs::perms::owner_all, " does not start: "},
      {"#!/bin/sh\n[ \"$1\" = -version ] && exit 0\nexit 1\n", fs::perms::owner_all, std::nullopt},
  };
  int index = 0;
  for (const auto& c : cases) {
    // Each case gets its own file name, so a file left by an earlier case cannot affect a later
    // one.
    const fs::path ffmpeg = folder.path() / ("ffmpeg-" + std::to_string(index++));
    if (c.script) {
      Write(ffmpeg, *c.script);
      fs::permissions(ffmpeg, c.permissions);
    }
    const auto problem = FfmpegProblem(ffmpeg);
    if (!c.problem_part) {
      EXPECT_EQ(problem, std::nullopt) << ffmpeg;
      continue;
    }
    ASSERT_TRUE(problem) << ffmpeg;
    // Every problem message must name the ffmpeg path that was checked. The last case's script
    // exits 0 only when its first argument is -version, so it passes only if the check runs
    // exactly that.
    EXPECT_NE(problem->find(ffmpeg.string()), std::string::npos) << *problem;
    EXPECT_NE(problem->find(*c.problem_part), std::string::npos) << *problem;
  }
}

}  // namespace
}  // namespace vantrel
