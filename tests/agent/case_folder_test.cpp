/*
 * Tests TestCaseFolderName, which maps a test case id to a single folder name, and
 * TestCaseResultsDir, which places that name under the output folder's ai_exec_results. Safe
 * characters pass through and every other byte is percent-escaped as %XX in capitals. Ids that
 * would end up empty, ".", or ".." get an escaped form instead. Ids too long for the file system
 * are cut and given a "~" and a 16-character hash. The tests check that the mapping is stable,
 * one-to-one and confined to one path component, and that the page files named from it can be
 * created.
 */
#include "agent/case_folder.h"

#include <gtest/gtest.h>

#include <set>

#include "support/file_write.h"
#include "tests/support/test_files.h"

namespace vantrel {
namespace {

// Letters, digits, '_', '-' and '.' stay as they are, while '%' itself becomes %25, so an id that
// already looks escaped cannot meet another id's escaped form. The empty id becomes "%". "." and
// ".." are escaped whole, while "..." stays because it is not a special name. Each byte of a
// multi-byte character, and a NUL byte, is escaped on its own.
TEST(TestCaseFolderNameTest, KeepsSafeIdentifiersAndEscapesTheRest) {
  const struct {
    std::string id;
    std::string name;
  } cases[] = {
      {"login_valid-user.v2", "login_valid-user.v2"},
      {"...", "..."},
      {"", "%"},
      {".", "%2E"},
      {"..", "%2E%2E"},
      {"../../x", "..%2F..%2Fx"},
      {"/etc/passwd", "%2Fetc%2Fpasswd"},
      {"a\\b", "a%5Cb"},
      {"a b", "a%20b"},
      {"100%", "100%25"},
      {"caf\xC3\xA9", "caf%C3%A9"},
      {std::string("nul\0x", 5), "nul%00x"},
  };
  for (const auto& c : cases) EXPECT_EQ(TestCaseFolderName(c.id), c.name) << c.id;
}

// insert().second is false when two different ids produced the same name.
TEST(TestCaseFolderNameTest, DifferentIdentifiersNeverShareAFolderOrLeaveIt) {
  // Identifiers that look like another one's escaped form.
  const std::vector<std::string> ids = {"a/b", "a%2Fb", "a%252Fb", "",    "%",    "%25", ".",
                                        "%2E", "..",    "%2E%2E",  "..%", "%2E.", "a b", "a%20b"};
  std::set<std::string> names;
  for (const auto& id : ids) {
    const std::string name = TestCaseFolderName(id);
    EXPECT_TRUE(names.insert(name).second) << id << " -> " << name;
    // No '/' may remain, so the name is one path component.
    EXPECT_EQ(name.find('/'), std::string::npos) << id;
    EXPECT_NE(name, "");
    EXPECT_NE(name, ".");
    EXPECT_NE(name, "..");
  }
}

// Names are at most 223 bytes, which leaves room for the page files: 16 bytes of
// "dc_info_branded_", plus 223, plus 14 bytes of "_embedded.html", gives 253, within the common
// 255-byte limit. For the all-'a' ids the cut keeps 206 bytes, since 206 + "~" + 16 = 223. The 29
// multi-byte characters escape to 29 × 9 = 261 bytes, so that id is cut too.
TEST(TestCaseFolderNameTest, LongIdentifiersFitTheFileSystemAndStayApart) {
  const std::string cjk = "\xE6\xB5\x8B";  // one character, nine bytes escaped
  std::string cjk_29;
  for (int i = 0; i < 29; ++i) cjk_29 += cjk;
  // 223 'a's is the longest id kept unchanged (checked at the end); one more 'a' forces the cut.
  const std::string fits(223, 'a');
  const struct {
    std::string id;
    std::string start;  // of the name, before "~<hash>"
  } cases[] = {
      {std::string(256, 'a'), std::string(206, 'a')},
      {std::string(255, 'a') + "b", std::string(206, 'a')},
      {std::string(1000, 'a'), std::string(206, 'a')},
      {fits + "a", std::string(206, 'a')},
      {cjk_29, "%E6%B5%8B"},
      {"x" + cjk_29, "x%E6%B5%8B"},
  };
  testing::TempDir dir;
  std::set<std::string> names;
  for (const auto& c : cases) {
    const std::string name = TestCaseFolderName(c.id);
    EXPECT_LE(name.size(), 223u) << c.id;
    EXPECT_TRUE(name.starts_with(c.start)) << name;
    const auto mark = name.find('~');
    ASSERT_NE(mark, std::string::npos) << name;
    // Exactly 16 characters follow the '~'.
    EXPECT_EQ(name.size() - mark - 1, 16u) << name;
    // Cut between characters, never inside one's escapes.
    const std::string kept = name.substr(0, mark);
    // The kept part is either all 'a' or grows from the start in whole 9-byte units. For "x"
    // followed by the characters, that is 1 + 9k bytes kept, against a 10-byte start.
    EXPECT_TRUE(kept == std::string(kept.size(), 'a') || (kept.size() - c.start.size()) % 9 == 0)
        << kept;
    EXPECT_TRUE(names.insert(name).second) << c.id;
    // The same id must give the same name on a second call.
    EXPECT_EQ(TestCaseFolderName(c.id), name) << "the same identifier, the same folder";
    // The folder and the names made from it can be created, the files as
    // the program writes them.
    EXPECT_NO_THROW(std::filesystem::create_directory(dir.path() / name)) << name;
    // The information page files are named from the folder name with these two endings, so both
    // must stay creatable.
    for (const std::string ending : {".html", "_embedded.html"}) {
      const auto page = dir.path() / ("dc_info_branded_" + name + ending);
      EXPECT_NO_THROW(WriteFileAtomically(page, "x")) << page;
      EXPECT_TRUE(std::filesystem::is_regular_file(page)) << page;
    }
  }
  EXPECT_EQ(TestCaseFolderName(fits), fits) << "an identifier that fits stays as it is";
}

// The id is escaped before it is joined, so after lexical normalisation even a climbing or
// absolute id sits directly under ai_exec_results.
TEST(TestCaseResultsDirTest, StaysInsideTheResultsFolder) {
  const std::filesystem::path out = "/runs/page1";
  EXPECT_EQ(TestCaseResultsDir(out, "login"), "/runs/page1/ai_exec_results/login");
  for (const std::string id : {"../../x", "..", "/abs", "a/../../b"}) {
    const std::filesystem::path dir = TestCaseResultsDir(out, id).lexically_normal();
    EXPECT_EQ(dir.parent_path(), "/runs/page1/ai_exec_results") << id;
  }
}

}  // namespace
}  // namespace vantrel
