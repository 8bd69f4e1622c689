// Screenshots made fit for the services: small ones pass as they are, tall
// ones become tiles from the top within the side, pixel and byte limits,
// and the prompt says how much of the page the pictures show.
#include "support/screenshot_tiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/base64.h"
#include "support/errors.h"
#include "support/image.h"
#include "tests/ai/ai_test_support.h"

namespace vantrel::testing {
namespace {

using ::testing::HasSubstr;

// Bands of 64 rows, black and white in turn, so that each tile's first row
// tells where it was cut.
std::string BandedPng(int width, int height) {
  Image image{width, height, 3, {}};
  image.pixels.resize(static_cast<std::size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    const unsigned char value = (y / 64) % 2 ? 255 : 0;
    std::fill_n(image.pixels.begin() + static_cast<std::size_t>(y) * width * 3, width * 3, value);
  }
  return Base64Encode(EncodePng(image));
}

TEST(ScreenshotTilesTest, PicturesKeepWithinTheLimitsAndShowThePageFromTheTop) {
  struct Case {
    std::string name;
    int width;
    int height;
    TileRules rules;
    int pictures;
    int covered;
    bool tiled;
  };
  const Case cases[] = {
      {"a small picture passes as it is", 320, 200, {}, 1, 200, false},
      {"a tall page: four tiles from the top", 320, 20000, {}, 4, 4 * 3593, true},
      {"a page shorter than the tiles allow is shown whole", 320, 5000, {}, 2, 5000, true},
      {"a page 200,000 px tall costs the tiles only",
       64,
       200000,
       {.max_side = 8000, .max_tile_pixels = 1150000, .max_bytes = 5000000, .max_tiles = 2},
       2,
       2 * 8000,
       true},
      {"too wide: halved, never less",
       20000,
       100,
       {.max_side = 8000, .max_tile_pixels = 8000 * 100, .max_bytes = 5000000, .max_tiles = 4},
       1,
       100,
       true},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const std::string screenshot = BandedPng(test.width, test.height);
    PreparedScreenshot prepared = PrepareScreenshot(screenshot, test.rules);
    EXPECT_EQ(prepared.width, test.width);
    EXPECT_EQ(prepared.height, test.height);
    EXPECT_EQ(prepared.tiled, test.tiled);
    ASSERT_EQ(static_cast<int>(prepared.pictures.size()), test.pictures);
    EXPECT_EQ(prepared.covered_height, test.covered);
    if (!test.tiled) EXPECT_EQ(prepared.pictures[0].base64, screenshot);
    int top = 0;
    for (const auto& picture : prepared.pictures) {
      Image decoded = Base64ToImage(picture.base64);
      EXPECT_EQ(decoded.width, picture.width);
      EXPECT_EQ(decoded.height, picture.height);
      EXPECT_LE(std::max(decoded.width, decoded.height), test.rules.max_side);
      EXPECT_LE(1LL * decoded.width * decoded.height, test.rules.max_tile_pixels);
      EXPECT_LE(picture.base64.size(), test.rules.max_bytes);
      EXPECT_GE(decoded.width * 2, std::min(test.width, 2 * test.rules.max_side));
      // The tile's first row is the page's row `top`.
      const int expected = (top / 64) % 2 ? 255 : 0;
      EXPECT_NEAR(decoded.pixels[0], expected, 40) << "tile starting at row " << top;
      top = picture.source_bottom;
    }
  }
}

TEST(ScreenshotTilesTest, BadPicturesGiveAClearError) {
  struct Case {
    std::string name;
    std::string base64;
    std::string message;
  };
  const Case cases[] = {
      {"not an image", Base64Encode("plain text, no picture"), "Cannot decode the screenshot"},
      {"a PNG cut after its signature", "iVBORw0KGgoAAAANSUhEUg==", "Cannot decode the screenshot"},
      {"empty", "", "Cannot decode the screenshot"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    try {
      PrepareScreenshot(test.base64, {});
      ADD_FAILURE() << "no error";
    } catch (const Error& error) {
      EXPECT_THAT(error.what(), HasSubstr(test.message));
    }
  }
}

class PromptPicturesTest : public ::testing::Test {
 protected:
  void SetUp() override { UnsetServiceOverrides(); }
};

TEST_F(PromptPicturesTest, EachServiceGetsTilesWithinItsLimitsAndTheNoteOnWhatTheyShow) {
  struct Case {
    ProviderKind kind;
    int max_tiles;
    int pictures;
    std::string note;
  };
  const Case cases[] = {
      {ProviderKind::kAnthropic, 4, 4,
       "Pictures 1 to 4 show a screenshot of 1280 x 30000 px cut from its top, in order; "
       "together they show its top 3592 px. The rest is not pictured: the page's text and "
       "element list cover it."},
      {ProviderKind::kOpenAI, 2, 2, "together they show its top 4096 px."},
      {ProviderKind::kGemini, 3, 3, "together they show its top 3840 px."},
  };
  const std::string tall = BandedPng(1280, 30000);
  for (const auto& test : cases) {
    SCOPED_TRACE(ProviderKindName(test.kind));
    ScriptedHttp script({{503, ""}});
    ClientOptions config = KeyOptions(test.kind, "m", "k");
    config.max_image_tiles = test.max_tiles;
    Client client(std::move(config), script.Factory());
    EXPECT_THROW(RunToCompletion(client.Call({"Audit the page.", {tall}})), RetryCall);
    ASSERT_EQ(script.requests.size(), 1u);
    const json body = json::parse(script.requests[0].body);
    std::string text;
    int images = 0;
    const json& parts = test.kind == ProviderKind::kGemini ? body["contents"][0]["parts"]
                                                           : body["messages"][0]["content"];
    for (const auto& part : parts) {
      if (part.contains("text"))
        text += part["text"].get<std::string>();
      else
        ++images;
    }
    EXPECT_EQ(images, test.pictures);
    EXPECT_THAT(text, HasSubstr("Audit the page.\n\nAbout the pictures:"));
    EXPECT_THAT(text, HasSubstr(test.note));
  }
}

}  // namespace
}  // namespace vantrel::testing
