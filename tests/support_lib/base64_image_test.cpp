#include <gtest/gtest.h>

#include "support/base64.h"
#include "support/errors.h"
#include "support/image.h"
#include "tests/support/test_files.h"

namespace vantrel {
namespace {

TEST(Base64Test, RoundTripsAndRejectsBadText) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
      {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {std::string("\0\xff\x10", 3), "AP8Q"},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(Base64Encode(bytes), text);
    EXPECT_EQ(Base64Decode(text), bytes);
  }
  for (const char* bad : {"Zg=", "Z===", "Zm9v!A==", "=Zm9"}) {
    EXPECT_THROW(Base64Decode(bad), Error) << bad;
  }
}

Image Checker(int width, int height) {
  Image image{width, height, 4, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned char value = (x + y) % 2 ? 255 : 0;
      image.pixels.insert(image.pixels.end(),
                          {value, 0, static_cast<unsigned char>(255 - value), 255});
    }
  }
  return image;
}

TEST(ImageTest, PngFileToBase64ReencodesAndDecodesToTheSamePixels) {
  testing::TempDir dir;
  Image original = Checker(7, 5);
  testing::WriteFile(dir.path() / "a.png", EncodePng(original));
  auto text = PngFileToBase64(dir.path() / "a.png");
  ASSERT_TRUE(text);
  EXPECT_EQ(Base64Decode(*text).substr(1, 3), "PNG");
  Image decoded = Base64ToImage(*text);
  EXPECT_EQ(decoded.width, 7);
  EXPECT_EQ(decoded.height, 5);
  EXPECT_EQ(decoded.pixels, original.pixels);
}

TEST(ImageTest, MissingFilesGiveNothingAndBadDataRaises) {
  testing::TempDir dir;
  EXPECT_FALSE(PngFileToBase64(dir.path() / "missing.png"));
  EXPECT_FALSE(PngFileToBase64(dir.path()));
  EXPECT_THROW(Base64ToImage("not base64!"), Error);
  EXPECT_THROW(Base64ToImage(Base64Encode("plain text, no image")), Error);
}

TEST(ImageTest, JpegEncodingDropsAlpha) {
  std::string jpeg = EncodeJpeg(Checker(16, 16));
  EXPECT_EQ(jpeg.substr(0, 3), "\xFF\xD8\xFF");
  Image decoded = DecodeImage(jpeg);
  EXPECT_EQ(decoded.channels, 3);
  EXPECT_EQ(decoded.width, 16);
}

}  // namespace
}  // namespace vantrel
