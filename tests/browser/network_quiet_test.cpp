// Which requests hold up network quiet.
#include "browser/network_quiet.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// Only document, stylesheet, script, image, font and iframe requests can count toward network
// quiet. fetch, xhr, media and websocket requests never count. Even the counted types are dropped
// in these cases: URLs containing "analytics" in any letter case, the two outside hosts listed,
// data: and blob: URLs in any case, a prefetch purpose, or a video or audio destination. A
// destination of "document" still counts.
TEST(NetworkQuietTest, RequestsAreTrackedOnlyWhenTheyShapeThePage) {
  struct Case {
    std::string resource_type;
    std::string url;
    std::optional<std::string> purpose;
    std::optional<std::string> dest;
    bool tracked;
  };
  // The loopback site stands for the page's own origin in every case that is expected to be
  // tracked.
  const std::string site = "http://127.0.0.1:8080";
  const std::vector<Case> cases = {
      {"document", site + "/index.html", {}, {}, true},
      {"stylesheet", site + "/a.css", {}, {}, true},
      {"script", site + "/a.js", {}, {}, true},
      {"image", site + "/a.png", {}, {}, true},
      {"font", site + "/a.woff2", {}, {}, true},
      {"iframe", site + "/frame.html", {}, {}, true},
      {"fetch", site + "/api/poll", {}, {}, false},
      {"xhr", site + "/api/poll", {}, {}, false},
      {"media", site + "/a.mp4", {}, {}, false},
      {"websocket", "ws://127.0.0.1/socket", {}, {}, false},
      {"script", site + "/analytics/collect.js", {}, {}, false},
      {"script", site + "/js/ANALYTICS.js", {}, {}, false},
      {"script", "https://cdn.jsdelivr.net/npm/x.js", {}, {}, false},
      {"iframe", "https://www.facebook.com/plugins/like.php", {}, {}, false},
      {"image", "data:image/png;base64,AAAA", {}, {}, false},
      {"image", "BLOB:http://127.0.0.1/x", {}, {}, false},
      {"script", site + "/next.js", "prefetch", {}, false},
      {"document", site + "/clip", {}, "video", false},
      {"document", site + "/clip", {}, "audio", false},
      {"document", site + "/page", {}, "document", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsTrackedRequest(c.resource_type, c.url, c.purpose, c.dest), c.tracked)
        << c.resource_type << " " << c.url;
  }
}

// A response stays tracked for HTML, CSS, JavaScript, images, fonts or JSON, with the type matched
// regardless of case. A response with no content type drops out. So do plain text, video, event
// streams, protobuf, and image/mp4 even though it starts with "image/". A length of exactly
// 5242880 bytes (5 × 1024 × 1024) is kept and one byte more is not. A length that does not parse
// does not drop the response.
TEST(NetworkQuietTest, ResponsesStayTrackedOnlyForRelevantBoundedContent) {
  struct Case {
    std::optional<std::string> content_type;
    std::optional<std::string> content_length;
    bool kept;
  };
  const std::vector<Case> cases = {
      {"text/html; charset=utf-8", {}, true},
      {"TEXT/CSS", "100", true},
      {"application/javascript", "5242880", true},
      {"application/javascript", "5242881", false},
      {"image/png", "not a number", true},
      {"font/woff2", {}, true},
      {"application/json", {}, true},
      {"text/plain", {}, false},
      {{}, {}, false},
      {"video/webm", {}, false},
      {"image/mp4", {}, false},
      {"text/event-stream", {}, false},
      {"application/x-protobuf", {}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeepsTrackingResponse(c.content_type, c.content_length), c.kept)
        << c.content_type.value_or("(none)") << " " << c.content_length.value_or("(none)");
  }
}

}  // namespace
}  // namespace vantrel
