// The driver calls one capture makes, against a scripted driver: the DOM
// script's one evaluation brings the scroll offsets with the map, so a
// capture is one evaluate and one screenshot.
#include <gtest/gtest.h>

#include "page/dom_extraction.h"
#include "support/base64.h"
#include "support/image.h"
#include "tests/browser/scripted_transport.h"

namespace vantrel {
namespace {

using testing::Create;
using testing::ScriptedConnection;

json Ref(const std::string& guid) { return {{"guid", guid}}; }

constexpr const char* DOM_RESULT = R"({"rootId": "0",
  "map": {"0": {"tagName": "html", "children": []}},
  "page_text": "hello",
  "viewport": {"width": 800, "height": 600, "scroll_x": 0, "scroll_y": 100,
               "page_width": 800, "page_height": 2000, "device_pixel_ratio": 1},
  "snapshot_meta": {"url": "http://127.0.0.1/page.html", "title": "A page"}})";

TEST(CaptureCallsTest, ACaptureIsOneEvaluateAndOneScreenshot) {
  ScriptedConnection h;
  h.script->Push(Create("", "BrowserContext", "context@1", json::object()));
  h.script->Push(Create("context@1", "Frame", "frame@1",
                        {{"url", "http://127.0.0.1/page.html"}, {"loadStates", {"load"}}}));
  h.script->Push(
      Create("context@1", "Page", "page@1", {{"mainFrame", Ref("frame@1")}, {"isClosed", false}}));
  const std::string png = Base64Encode(EncodePng({2, 2, 3, std::vector<unsigned char>(12, 255)}));
  h.script->responder = [&png](const json& sent, testing::ScriptedTransport::Shared& script) {
    if (sent["method"] == "evaluateExpression")
      script.Push({{"id", sent["id"]}, {"result", {{"value", {{"s", DOM_RESULT}}}}}});
    if (sent["method"] == "screenshot")
      script.Push({{"id", sent["id"]}, {"result", {{"binary", png}}}});
  };
  const PageData capture = h.Run([](ScriptedConnection& h) -> Task<PageData> {
    co_await SleepFor(std::chrono::milliseconds(2));
    PageSession page(driver::Page(h.connection, "page@1"));
    co_return co_await ExtractContent(page, false, 0);
  }(h));

  std::map<std::string, int> calls;
  for (const json& sent : h.script->sent) ++calls[sent["method"].get<std::string>()];
  EXPECT_EQ(calls["evaluateExpression"], 1);
  EXPECT_EQ(calls["screenshot"], 1);
  EXPECT_EQ(capture.pixels_above, 100);
  EXPECT_EQ(capture.pixels_below, 2000 - (100 + 600));
  EXPECT_EQ(capture.page_text, "hello");
  EXPECT_EQ(capture.url, "http://127.0.0.1/page.html");
  EXPECT_EQ(capture.screenshot, png);
}

}  // namespace
}  // namespace vantrel
