#include "support/branding.h"

#include <gtest/gtest.h>

#include "support/errors.h"
#include "tests/support/test_files.h"

namespace vantrel {
namespace {

TEST(BrandingTest, DefaultsWithoutAFileOrWithAFolderOfThatName) {
  testing::TempDir dir;
  Branding defaults = LoadBranding(dir.path() / "branding_config.json");
  EXPECT_EQ(defaults.vendor, "Vantrel");
  EXPECT_EQ(defaults.report_headline, "AI Test Report");
  EXPECT_EQ(defaults.vendor_message,
            "Hello from your Vantrel Testing Agent team, we are here to help you test your "
            "website!");
  EXPECT_FALSE(defaults.support_email.empty());
  EXPECT_FALSE(defaults.vendor_url.empty());
  std::filesystem::create_directory(dir.path() / "branding_config.json");
  EXPECT_EQ(LoadBranding(dir.path() / "branding_config.json").vendor, "Vantrel");
}

TEST(BrandingTest, PresentKeysReplaceDefaultsAndOthersAreIgnored) {
  testing::TempDir dir;
  auto path = dir.path() / "branding_config.json";
  testing::WriteFile(path, R"({"vendor": "Acme", "unknown": 1})");
  Branding branding = LoadBranding(path);
  EXPECT_EQ(branding.vendor, "Acme");
  EXPECT_EQ(branding.report_headline, "AI Test Report");
  EXPECT_EQ(branding.support_email, LoadBranding(dir.path() / "none.json").support_email);
}

TEST(BrandingTest, InvalidFilesFailWithTheLoadMessage) {
  testing::TempDir dir;
  auto path = dir.path() / "branding_config.json";
  for (const char* text : {"{not json", R"({"vendor": 5})"}) {
    testing::WriteFile(path, text);
    try {
      LoadBranding(path);
      ADD_FAILURE() << text;
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), "Failed to load basic configuration data.");
    }
  }
}

}  // namespace
}  // namespace vantrel
