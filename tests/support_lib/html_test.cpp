#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/base64.h"
#include "support/errors.h"
#include "support/html_embed.h"
#include "support/html_render.h"
#include "support/image.h"
#include "tests/support/test_files.h"

namespace vantrel {
namespace {

using ::testing::HasSubstr;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

TEST(RenderTemplateTest, RendersSectionsEscapesAndWritesTheFile) {
  testing::TempDir dir;
  testing::WriteFile(dir.path() / "page.html",
                     "<h1>{{title}}</h1>{{#items}}<li>{{name}}={{score}}</li>{{/items}}"
                     "{{#missing}}never{{/missing}}{{^missing}}none{{/missing}}");
  ordered_json data = {{"title", "<script>x</script>"},
                       {"items", {{{"name", "a"}, {"score", 1.5}}, {{"name", "b"}, {"score", 2}}}},
                       {"missing", nullptr}};
  std::string html = RenderTemplate(dir.path() / "page.html", dir.path() / "out.html", data);
  EXPECT_EQ(html, "<h1>&lt;script&gt;x&lt;/script&gt;</h1><li>a=1.5</li><li>b=2</li>none");
  EXPECT_EQ(testing::ReadFile(dir.path() / "out.html"), html);
}

TEST(RenderTemplateTest, MissingAndInvalidTemplatesRaise) {
  testing::TempDir dir;
  EXPECT_THROW(RenderTemplate(dir.path() / "none.html", std::nullopt, {}), Error);
  testing::WriteFile(dir.path() / "bad.html", "{{#open}} never closed");
  EXPECT_THROW(RenderTemplate(dir.path() / "bad.html", std::nullopt, {}), Error);
}

TEST(EmbedImagesTest, EmbedsLocalImagesAndLeavesTheRestAsTheyAre) {
  testing::TempDir dir;
  std::filesystem::create_directory(dir.path() / "images");
  Image red{2, 2, 3, std::vector<unsigned char>(12, 0)};
  for (int i = 0; i < 4; ++i) red.pixels[i * 3] = 255;
  testing::WriteFile(dir.path() / "images" / "shot.png", EncodePng(red));
  const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg'/>";
  testing::WriteFile(dir.path() / "icon.svg", svg);
  testing::WriteFile(dir.path() / "notes.txt", "text");
  testing::WriteFile(dir.path() / "page.html",
                     "<html><body>\n"
                     "<img alt=\"remote\" src=\"https://example.com/a.png\">\n"
                     "<img src='images/shot.png' width=2>\n"
                     "<img src=icon.svg>\n"
                     "<img alt=\"no source\">\n"
                     "<img src=\"gone.png\">\n"
                     "<img src=\"notes.txt\">\n"
                     "</body></html>\n");
  CaptureStdout();
  EmbedLocalImages(dir.path() / "page.html", dir.path() / "out.html");
  std::string printed = GetCapturedStdout();
  std::string html = testing::ReadFile(dir.path() / "out.html");

  EXPECT_THAT(html, HasSubstr("<img alt=\"remote\" src=\"https://example.com/a.png\">"));
  EXPECT_THAT(html, HasSubstr("<img src=\"data:image/jpeg;base64,"));
  EXPECT_THAT(html, HasSubstr("\" width=2>"));
  EXPECT_THAT(html, HasSubstr("<img src=\"data:image/svg+xml;base64," + Base64Encode(svg) + "\">"));
  EXPECT_THAT(html, HasSubstr("<img alt=\"no source\">"));
  EXPECT_THAT(html, HasSubstr("<img src=\"gone.png\">"));
  EXPECT_THAT(html, HasSubstr("<img src=\"notes.txt\">"));
  EXPECT_THAT(printed, HasSubstr("Image not found: " + (dir.path() / "gone.png").string()));
  EXPECT_THAT(printed, HasSubstr("Cannot determine valid image MIME type for: " +
                                 (dir.path() / "notes.txt").string()));

  // The embedded PNG became a JPEG of the same picture.
  std::size_t start = html.find("data:image/jpeg;base64,") + 23;
  Image decoded = Base64ToImage(html.substr(start, html.find('"', start) - start));
  EXPECT_EQ(decoded.width, 2);
  EXPECT_GT(decoded.pixels[0], 200);
  EXPECT_LT(decoded.pixels[1], 60);
}

}  // namespace
}  // namespace vantrel
