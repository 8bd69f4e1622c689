/*
 * Tests the page snapshot record. page_data::Save writes page_data.json and one PNG per screenshot
 * that is present, and page_data::Load reads them back with the same DOM map and pixels. FromJson
 * and ToJson must carry each file form back to identical text, with key order, number forms and
 * unknown keys (held in kept) preserved. A field of the wrong type raises an error naming its JSON
 * path, and Load refuses a page_data.json that is not a regular file.
 */
#include "page/page_data.h"

#include <gtest/gtest.h>

#include "support/base64.h"
#include "support/errors.h"
#include "support/image.h"
#include "support/json_write.h"
#include "tests/records/field_error_cases.h"
#include "tests/support/test_files.h"

namespace vantrel {
namespace {

// Pixels vary with both x and y, so a lost row or a reordering changes the image; the cast wraps
// past 255, e.g. y = 24 gives 264, stored as 8.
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
  // The two pictures differ in height, so swapping them would show in the size checks.
  page_data.screenshot = GradientPngBase64(16, 9);
  page_data.full_screenshot = GradientPngBase64(16, 30);
  page_data.url = "http://127.0.0.1/";
  return page_data;
}

// Decoded pixels are compared instead of base64 text, so the test holds even if the stored PNG
// bytes differ from the ones given.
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
  // Screenshots go to their own files, so no base64 image key stays in the JSON; the text is
  // ASCII-escaped and indented four spaces per level.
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
  // Only the full-page picture is absent: screenshot.png is still written, screenshot_full.png is
  // not, and Load leaves that field empty.
  saved.full_screenshot.reset();
  page_data::Save(saved, dir.path());
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "screenshot.png"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "screenshot_full.png"));

  const PageData loaded = page_data::Load(dir.path());
  EXPECT_TRUE(loaded.screenshot);
  EXPECT_FALSE(loaded.full_screenshot);
}

// page_data.json as the captures write it: a navigation capture with the
// run's meta fields, a step's capture after an action with its title, and a
// file of only some keys. Each reads and writes back to the same text: keys,
// order and number forms (0.0 stays a fraction, the viewport's integers stay
// integers).
const char* const NAVIGATION_CAPTURE = R"({
    "create_time": "20250131_235959",
    "dom_content": {"rootId": 1, "map": {"1": {"tagName": "body", "node_id": 1}}},
    "page_text": "Welcome",
    "pixels_above": 0.0,
    "pixels_below": 1234.5,
    "url": "http://127.0.0.1:9/",
    "viewport": {"width": 1280, "height": 720, "device_pixel_ratio": 1},
    "domcontentloaded_timing": 0.25,
    "final_time": 1738367999.125,
    "load_timing": null,
    "network_stable_timing": 1.5,
    "redirect_from": null,
    "start_time": 1738367998.5,
    "url_a": "about:blank",
    "url_b": "http://127.0.0.1:9/",
    "console": ["hello"],
    "errors": [["pageerror", "x is undefined"]],
    "network_traffic": [{"type": "request", "url": "http://127.0.0.1:9/", "timestamp": 1738367998.6}],
    "app_name": "APP",
    "label": "HOME",
    "run_id": null,
    "scrape_time": 1738368000.0
  })";
const char* const ACTION_CAPTURE = R"({
    "create_time": "20250131_235959",
    "dom_content": {"rootId": 1, "map": {}},
    "page_text": "",
    "pixels_above": 100.0,
    "pixels_below": 0.0,
    "url": "http://127.0.0.1:9/next",
    "viewport": {},
    "console": [],
    "errors": [],
    "network_traffic": [],
    "title": "Next"
  })";
// Keys outside the known fields, such as the empty small_imgB64 and the mixed-type elems list,
// must pass through kept unchanged.
const char* const SAVED_BY_HAND =
    R"({"small_imgB64": "", "url": "http://127.0.0.1:9/", "elems": ["<a>x</a>", 7], "app_name": "APP"})";

TEST(PageDataTest, FileFormsReadAndWriteBackUnchanged) {
  for (const char* text : {NAVIGATION_CAPTURE, ACTION_CAPTURE, SAVED_BY_HAND}) {
    const ordered_json file = ordered_json::parse(text);
    SCOPED_TRACE(file.dump());
    PageData page_data;
    FromJson(file, page_data, JsonPath("page_data.json"));
    // Comparing dump() text checks key order and keeps 0.0 apart from 0, which comparing JSON
    // values could miss.
    EXPECT_EQ(ToJson(page_data).dump(), file.dump());
  }
}

TEST(PageDataTest, FieldsOfTheNavigationCapture) {
  PageData page_data;
  FromJson(ordered_json::parse(NAVIGATION_CAPTURE), page_data, JsonPath("page_data.json"));
  EXPECT_EQ(page_data.url, "http://127.0.0.1:9/");
  ASSERT_TRUE(page_data.navigation);
  // Times are seconds since the epoch held as a double, so 1738367998.5 reads back exactly.
  EXPECT_EQ(page_data.navigation->start_time.time_since_epoch().count(), 1738367998.5);
  EXPECT_FALSE(page_data.navigation->load_timing);
  EXPECT_EQ(DomContentLoadedSeconds(page_data), 0.25);
  EXPECT_EQ(page_data.errors,
            (std::vector<std::pair<std::string, std::string>>{{"pageerror", "x is undefined"}}));
  EXPECT_EQ(page_data.kept.Field("app_name"), "APP");
  // Known fields like url are read into members and not stored in kept again; only unknown ones
  // like app_name land there.
  EXPECT_TRUE(page_data.kept.Field("url").is_null()) << "fields are not kept twice";

  PageData action;
  FromJson(ordered_json::parse(ACTION_CAPTURE), action, JsonPath("page_data.json"));
  EXPECT_FALSE(action.navigation);
  // A capture without the navigation fields has no navigation record, and its DOMContentLoaded
  // time comes out as null.
  EXPECT_EQ(DomContentLoadedSeconds(action), nullptr);
}

TEST(PageDataTest, AFieldOfTheWrongTypeIsNamedByItsPath) {
  // Each case replaces the value at a JSON pointer, or removes it when given nullopt, and expects
  // an error that names the field by its dotted path with list indices in brackets.
  testing::ExpectFieldErrors<PageData>(
      ordered_json::parse(NAVIGATION_CAPTURE),
      {{"/url", 7, "page_data.json.url: expected a text, not a number"},
       {"/pixels_above", "0", "page_data.json.pixels_above: expected a number, not a text"},
       {"/console/0", false, "page_data.json.console[0]: expected a text, not a boolean"},
       {"/errors/0", ordered_json::array({"pageerror"}),
        "page_data.json.errors[0]: expected a kind and a message"},
       {"/final_time", std::nullopt, "page_data.json.final_time: missing"},
       {"/network_traffic", "none", "page_data.json.network_traffic: expected a list, not a text"}},
      "page_data.json");
}

TEST(PageDataTest, LoadingAFolderWithoutPageDataFails) {
  testing::TempDir dir;
  // A directory with the file's name makes the path exist but not as a regular file, the second
  // case the message covers besides absence.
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
