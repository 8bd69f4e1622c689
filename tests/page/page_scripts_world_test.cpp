// Our page scripts against a page that replaces the built-ins they use: the
// DOM map, the interaction and the rule checks run in a world of their own,
// so each such page is captured, acted on and checked like any other.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "page/dom_result.h"
#include "page/element_interaction.h"
#include "page/rule_checks.h"
#include "tests/page/capture_helpers.h"
#include "tests/support/browser_harness.h"

namespace vantrel {
namespace {

using testing::BrowserHarness;
using testing::ElementById;
using ::testing::HasSubstr;
using testing::MapOfPage;

// The built-ins the fixture page breaks, one at a time and all at once.
const char* const BROKEN[] = {"json-stringify",
                              "query-selector-all",
                              "bounding-rect",
                              "map-set-methods",
                              "window-map",
                              "computed-style",
                              ""};

TEST(PageScriptsWorldTest, APageThatBreaksBuiltInsIsCapturedActedOnAndChecked) {
  auto& harness = BrowserHarness::Get();
  harness.Run([&](PageSession& page) -> Task<void> {
    for (const char* broken : BROKEN) {
      SCOPED_TRACE(*broken ? broken : "all");
      std::string url = harness.site().Url127() + "/capture/broken-builtins.html";
      if (*broken) url += std::string("?break=") + broken;
      co_await page.GoTo(url);
      co_await page.WaitForLoadState("load");

      const PageData data = co_await ExtractContent(page, false);
      EXPECT_EQ(DomExtractionFailure(data.dom_content.value()), std::nullopt);
      EXPECT_THAT(data.page_text.value(), HasSubstr("Order form"));
      PageData mapped;
      mapped.dom_content = data.dom_content;
      const NodeMap nodes = GetMapping(mapped);
      const DomElementNode& send = ElementById(nodes, "send");
      EXPECT_TRUE(send.is_interactive);
      EXPECT_TRUE(send.is_visible);
      EXPECT_GT(send.width.value_or(0), 0);

      const InteractionOutcome clicked =
          co_await InteractWithElement(page, send, {{"type", "click"}});
      EXPECT_EQ(clicked.status, INTERACTION_OK) << clicked.message.value_or("");
      const InteractionOutcome typed = co_await InteractWithElement(
          page, ElementById(nodes, "name"), {{"type", "set_text"}, {"value", "Ada"}});
      EXPECT_EQ(typed.status, INTERACTION_OK) << typed.message.value_or("");
      // Read back through the DOM, which every world shares.
      EXPECT_EQ(co_await page.scripts_world().Call(
                    "() => [document.getElementById('send').dataset.clicked, "
                    "document.getElementById('name').value]"),
                json::array({"1", "Ada"}));

      const ordered_json results = co_await RunAxe(page);
      bool image_alt = false;
      for (const auto& violation : results["violations"]) {
        image_alt = image_alt || violation["id"] == "image-alt";
      }
      EXPECT_TRUE(image_alt) << results["violations"].dump();
    }
  });
}

// The world is the current document's, across a change of site (a new
// renderer process) and back to a page kept for going back.
TEST(PageScriptsWorldTest, ScriptsReadTheDocumentShownAfterNavigatingAwayAndBack) {
  auto& harness = BrowserHarness::Get();
  harness.Run([&](PageSession& page) -> Task<void> {
    const std::string first = harness.site().Url127() + "/capture/broken-builtins.html";
    const std::string second = harness.site().UrlLocalhost() + "/capture/visibility.html";
    const char* const READ = "() => [location.href, document.title]";
    co_await page.GoTo(first);
    EXPECT_EQ(co_await page.scripts_world().Call(READ), json::array({first, "Broken built-ins"}));
    co_await page.GoTo(second);
    const ordered_json dom = co_await ExtractDom(page);
    EXPECT_EQ(DomExtractionFailure(dom), std::nullopt);
    EXPECT_EQ(dom["snapshot_meta"]["url"], second);
    co_await page.GoBack();
    EXPECT_EQ((co_await page.scripts_world().Call(READ)).at(0), first);
    EXPECT_THAT((co_await ExtractContent(page, false)).page_text.value(), HasSubstr("Order form"));
  });
}

}  // namespace
}  // namespace vantrel
