/*
 * Tests the test case information page. TestCaseInfoValues gathers the template values: branding
 * from GetBrandingData, the title, description and URL, and the agent picture path.
 * RenderTestCaseInfoPage writes the page into a folder under a file name built from the escaped
 * id. It HTML-escapes every value and copies the agent picture from the templates beside the page,
 * unless a picture is already there.
 */
#include "agent/case_info_page.h"

#include <gtest/gtest.h>

#include "support/branding.h"
#include "support/paths.h"
#include "tests/support/test_files.h"

namespace vantrel {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// The values hold the three branding fields from GetBrandingData, the three given texts and a
// relative picture path.
TEST(TestCaseInfoPageTest, ValuesCarryTheBrandingAndTheAgentPicture) {
  const ordered_json values =
      TestCaseInfoValues("Log in", "Checks the login.", "http://127.0.0.1/login.html");
  const Branding& branding = GetBrandingData();
  const ordered_json expected = {{"brand_icon", branding.vendor_brand_image_url},
                                 {"brand_name", branding.vendor},
                                 {"brand_url", branding.vendor_url},
                                 {"title", "Log in"},
                                 {"test_case_description", "Checks the login."},
                                 {"test_case_url", "http://127.0.0.1/login.html"},
                                 {"agent_image_url", "images/corwin.jpg"}};
  EXPECT_EQ(values, expected);
}

// The id "../up" gives the file name "dc_info_branded_..%2Fup.html", so the page stays inside
// scratch. Markup, quotes and ampersands in the values must all come out escaped, and no raw "<b>"
// may remain.
TEST(TestCaseInfoPageTest, RendersEscapedValuesBesideTheAgentPicture) {
  TempDir scratch;
  const auto page = RenderTestCaseInfoPage(
      scratch.path(), "../up",
      TestCaseInfoValues("<b>Title</b>", "Say \"hi\" & go", "http://x/?a=1&b=2"));
  EXPECT_EQ(page, scratch.path() / "dc_info_branded_..%2Fup.html");
  const std::string html = ReadFile(page);
  EXPECT_NE(html.find("&lt;b&gt;Title&lt;/b&gt;"), std::string::npos);
  EXPECT_NE(html.find("Say &quot;hi&quot; &amp; go"), std::string::npos);
  EXPECT_NE(html.find("http://x/?a=1&amp;b=2"), std::string::npos);
  EXPECT_NE(html.find(GetBrandingData().vendor), std::string::npos);
  EXPECT_NE(html.find("src=\"images/corwin.jpg\""), std::string::npos);
  EXPECT_EQ(html.find("<b>"), std::string::npos);
  // The picture the page names resolves beside it, as the templates hold it.
  ASSERT_TRUE(std::filesystem::is_regular_file(scratch.path() / "images/corwin.jpg"));
  // The copy must match the templates' picture byte for byte.
  EXPECT_EQ(ReadFile(scratch.path() / "images/corwin.jpg"),
            ReadFile(TemplatesPath() / "images/corwin.jpg"));
}

// A picture already beside the page is not overwritten, and no other picture file is copied in.
TEST(TestCaseInfoPageTest, PicturesAlreadyBesideThePageAreKept) {
  TempDir scratch;
  std::filesystem::create_directories(scratch.path() / "images");
  WriteFile(scratch.path() / "images/corwin.jpg", "kept");
  RenderTestCaseInfoPage(scratch.path(), "t1", TestCaseInfoValues("T", "D", "U"));
  EXPECT_EQ(ReadFile(scratch.path() / "images/corwin.jpg"), "kept");
  EXPECT_FALSE(std::filesystem::exists(scratch.path() / "images/ai_tester.jpg"));
}

}  // namespace
}  // namespace vantrel
