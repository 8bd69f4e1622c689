/*
 * Checks PageLabels, which turns the addresses of one run into readable labels. The path is
 * lower-cased and punctuation and escapes become hyphens. The root is named home, and a label seen
 * again gets -2, -3 in list order. Long paths are cut to at most 80 characters, with a part after
 * '~' that keeps them apart.
 */
#include "site/page_label.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(PageLabelTest, LabelsReadAsThePathAndStayUniqueInTheRun) {
  const std::string site = "http://127.0.0.1:8080";
  const std::vector<std::string> urls = {
      site + "/",
      site + "/products/7",
      site + "/status?code=500",
      site + "/login.html",
      site + "/Products/7",      // another page, the same label in lower case
      site + "/products-7",      // a third one
      site + "/caf%C3%A9/menu",  // escaped characters are separators
      site + "/..hidden/.x",
      site + "/%2E%2E",
  };
  // /Products/7 lowers to the label of /products/7, so it becomes products-7-2, and /products-7
  // becomes products-7-3. Leading dots are dropped but inner ones stay, and %2E is not decoded, so
  // it gives 2e.
  const std::vector<std::string> expected = {
      "home",         "products-7",     "status-code-500", "login.html", "products-7-2",
      "products-7-3", "caf-c3-a9-menu", "hidden-.x",       "2e-2e",
  };
  EXPECT_EQ(PageLabels(urls), expected);
}

TEST(PageLabelTest, ALongPathIsCutAndKeptApartByItsHash) {
  // 300 letters push both labels past 80 and cut them at the same point, so only the part after
  // '~' can tell /one from /two.
  const std::string start = "http://127.0.0.1:8080/" + std::string(300, 'a');
  const std::vector<std::string> labels = PageLabels({start + "/one", start + "/two"});
  ASSERT_EQ(labels.size(), 2u);
  for (const std::string& label : labels) {
    EXPECT_LE(label.size(), 80u);
    EXPECT_TRUE(label.starts_with("aaaa")) << label;
    EXPECT_NE(label.find('~'), std::string::npos) << label;
  }
  EXPECT_NE(labels[0], labels[1]);
}

}  // namespace
}  // namespace vantrel
