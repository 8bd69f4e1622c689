/*
 * Checks the mapping from test case identifier to folder name. Characters like those in
 * "login_valid-user.v2" stay, and every other byte, "%" included, becomes "%" with two uppercase
 * hex digits. The empty, "." and ".." names are escaped too. The results folder for an id lies
 * under ai_exec_results of the output folder.
 */
#include <gtest/gtest.h>

#include <set>

#include "agent/test_case_folder.h"

namespace vantrel {
namespace {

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

TEST(TestCaseFolderNameTest, DifferentIdentifiersNeverShareAFolderOrLeaveIt) {
  // Identifiers that look like another one's escaped form.
  const std::vector<std::string> ids = {"a/b", "a%2Fb", "a%252Fb", "",    "%",     "%25", ".",
                                        "%2E", "..",    "%2E%2E",  "..%", "%2E.", "a b", "a%20b"};
  std::set<std::string> names;
  for (const auto& id : ids) {
    const std::string name = TestCaseFolderName(id);
    // insert() reports false for a name already seen, so any two ids sharing a folder fail here.
    EXPECT_TRUE(names.insert(name).second) << id << " -> " << name;
    EXPECT_EQ(name.find('/'), std::string::npos) << id;
    EXPECT_NE(name, "");
    EXPECT_NE(name, ".");
    EXPECT_NE(name, "..");
  }
}

TEST(TestCaseResultsDirTest, StaysInsideTheResultsFolder) {
  const std::filesystem::path out = "/runs/page1";
  EXPECT_EQ(TestCaseResultsDir(out, "login"), "/runs/page1/ai_exec_results/login");
  // lexically_normal folds away any "..", so a name that climbed would show in the parent path.
  for (const std::string id : {"../../x", "..", "/abs", "a/../../b"}) {
    const std::filesystem::path dir = TestCaseResultsDir(out, id).lexically_normal();
    EXPECT_EQ(dir.parent_path(), "/runs/page1/ai_exec_results") << id;
  }
}

}  // namespace
}  // namespace vantrel
