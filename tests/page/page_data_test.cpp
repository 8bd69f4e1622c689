#include "page/page_data.h"

#include <gtest/gtest.h>

#include "support/base64.h"
#include "support/errors.h"
#include "support/image.h"
#include "support/json_write.h"
#include "tests/support/test_files.h"

namespace vantrel {
namespace {

std::string GradientPngBase64(int width, int height) {
  Image image{width, height, 4, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.pixels.insert(image.pixels.end(), {static_cast<unsigned char>(x * 7),
                                               static_cast<unsigned char>(y * 11), 200, 255});
    }
  }
  return Base64Encode(EncodePng(image));
}

PageData SamplePageData() {
  PageData page_data;
  page_data.create_time = "20250131_235959";
  page_data.dom_content =
      ordered_json{{"rootId", 1},
                   {"map",
                    {{"1", {{"tagName", "body"}, {"node_id", 1}, {"children", {2}}}},
                     {"2", {{"tagName", "#text"}, {"direct_text", "Grüße"}}}}}};
  page_data.screenshot = GradientPngBase64(16, 9);
  page_data.full_screenshot = GradientPngBase64(16, 30);
  page_data.url = "http://127.0.0.1/";
  return page_data;
}

void ExpectSamePixels(const std::string& a, const std::string& b) {
  const Image left = Base64ToImage(a);
  const Image right = Base64ToImage(b);
  EXPECT_EQ(left.width, right.width);
  EXPECT_EQ(left.height, right.height);
  EXPECT_EQ(left.channels, right.channels);
  EXPECT_EQ(left.pixels, right.pixels);
}

TEST(PageDataTest, SavedSnapshotLoadsWithTheSameMapAndPixels) {
  testing::TempDir dir;
  const PageData saved = SamplePageData();
  page_data::Save(saved, dir.path());

  const std::string file = testing::ReadFile(dir.path() / "page_data.json");
  EXPECT_EQ(file.find("imgB64"), std::string::npos);
  EXPECT_NE(file.find("Gr\\u00fc\\u00dfe"), std::string::npos);
  EXPECT_NE(file.find("\n    \"dom_content\""), std::string::npos);

  const PageData loaded = page_data::Load(dir.path());
  EXPECT_EQ(loaded.dom_content, saved.dom_content);
  EXPECT_EQ(loaded.url, saved.url);
  ExpectSamePixels(loaded.screenshot.value(), saved.screenshot.value());
  ExpectSamePixels(loaded.full_screenshot.value(), saved.full_screenshot.value());
}

TEST(PageDataTest, MissingOrNullScreenshotsStayOutOfTheFolderAndTheLoadedData) {
  testing::TempDir dir;
  PageData saved = SamplePageData();
  saved.full_screenshot.reset();
  page_data::Save(saved, dir.path());
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "screenshot.png"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "screenshot_full.png"));

  const PageData loaded = page_data::Load(dir.path());
  EXPECT_TRUE(loaded.screenshot);
  EXPECT_FALSE(loaded.full_screenshot);
}

TEST(PageDataTest, LoadingAFolderWithoutPageDataFails) {
  testing::TempDir dir;
  std::filesystem::create_directory(dir.path() / "page_data.json");  // a folder, not a file
  try {
    page_data::Load(dir.path());
    FAIL() << "Load succeeded";
  } catch (const Error& error) {
    EXPECT_EQ(std::string(error.what()),
              "Failed to load page data as it does not exist or is not a file: " +
                  (dir.path() / "page_data.json").string());
  }
}

}  // namespace
}  // namespace vantrel
