// The DOM map script in real Chromium: what it answers about visibility,
// interactivity and the viewport, and the shape of its result.
#include <gtest/gtest.h>

#include <map>

#include "page/dom_extraction.h"
#include "page/dom_node.h"
#include "tests/support/browser_harness.h"

namespace vantrel {
namespace {

using testing::BrowserHarness;

// The map's entries by their element id attribute.
std::map<std::string, ordered_json> EntriesById(const ordered_json& dom) {
  // Entries without an id attribute are left out, and if two entries share an id, the later one
  // replaces the earlier one.
  std::map<std::string, ordered_json> entries;
  for (const auto& [key, entry] : dom["map"].items()) {
    if (entry.contains("id")) entries[entry["id"].get<std::string>()] = entry;
  }
  return entries;
}

// The second argument 0 makes below-fold report is_in_viewport false here, while the default call
// in the next test reports it true.
TEST(DomScriptTest, AnswersVisibilityInteractivityAndViewport) {
  auto& harness = BrowserHarness::Get();
  harness.Run([&](PageSession& page) -> Task<void> {
    co_await page.GoTo(harness.site().Url127() + "/capture/visibility.html");
    const ordered_json dom = co_await ExtractDom(page, 0);
    const auto entries = EntriesById(dom);

    // Each flag is compared with is_really_visible, is_interactive, is_in_viewport and
    // is_top_element of the entry that has the same id.
    struct Case {
      const char* id;
      bool visible;
      bool interactive;
      bool in_viewport;
      bool top;
    };
    // Every case that is not visible is also out of the viewport and not on top, yet it stays
    // interactive, except hidden-input. covered is visible and in the viewport but not the top
    // element. below-fold loses only viewport and top.
    const Case cases[] = {
        {"plain", true, true, true, true},
        {"link", true, true, true, true},
        {"anchor-without-href", true, false, true, true},
        {"text-span", true, false, true, true},
        {"role-button", true, true, true, true},
        {"tabindex-div", true, true, true, true},
        {"onclick-div", true, true, true, true},
        {"pointer-div", true, true, true, true},
        {"editable", true, true, true, true},
        {"text-input", true, true, true, true},
        {"hidden-input", false, false, false, false},
        {"select", true, true, true, true},
        {"textarea", true, true, true, true},
        {"display-none", false, true, false, false},
        {"visibility-hidden", false, true, false, false},
        {"opacity-zero", false, true, false, false},
        {"zero-size", false, true, false, false},
        {"clipped", false, true, false, false},
        {"sr-only", false, true, false, false},
        {"off-screen", false, true, false, false},
        {"covered", true, true, true, false},
        {"summary", true, true, true, true},
        {"in-closed-details", false, true, false, false},
        {"in-open-details", true, true, true, true},
        {"below-fold", true, true, false, false},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.id);
      auto found = entries.find(c.id);
      // ADD_FAILURE plus continue stands in for ASSERT, whose plain return cannot be used inside a
      // coroutine, so one missing fixture element still lets the other cases be checked.
      if (found == entries.end()) {
        ADD_FAILURE() << "no entry";
        continue;
      }
      const ordered_json& entry = found->second;
      EXPECT_EQ(entry["is_really_visible"], c.visible);
      EXPECT_EQ(entry["is_interactive"], c.interactive);
      EXPECT_EQ(entry["is_in_viewport"], c.in_viewport);
      EXPECT_EQ(entry["is_top_element"], c.top);
    }
  });
}

TEST(DomScriptTest, ResultHasIntegerIdsMetaAndPageText) {
  auto& harness = BrowserHarness::Get();
  harness.Run([&](PageSession& page) -> Task<void> {
    // A page that was never navigated has a map too.
    const ordered_json blank = co_await ExtractDom(page);
    EXPECT_TRUE(blank["rootId"].is_number_integer());
    EXPECT_EQ(blank["snapshot_meta"]["url"], "about:blank");

    const std::string url = harness.site().Url127() + "/capture/visibility.html";
    co_await page.GoTo(url);
    const ordered_json dom = co_await ExtractDom(page);
    EXPECT_TRUE(dom["rootId"].is_number_integer());
    // Map keys stay strings even though ids are integers, so the integer rootId is turned back
    // into text to find the root entry.
    const auto& root = dom["map"][std::to_string(dom["rootId"].get<int>())];
    EXPECT_EQ(root["tagName"], "html");
    for (const auto& [key, entry] : dom["map"].items()) {
      // Every key must parse to its entry's own node_id, and every child reference must already be
      // an integer.
      EXPECT_EQ(entry["node_id"], std::stoi(key));
      for (const auto& child : entry.value("children", ordered_json::array())) {
        EXPECT_TRUE(child.is_number_integer());
      }
    }
    EXPECT_EQ(dom["snapshot_meta"]["url"], url);
    EXPECT_NE(dom["page_text"].get<std::string>().find("Plain button"), std::string::npos);
    // This checks that the harness page reports a viewport 1280 wide.
    EXPECT_EQ(dom["viewport"]["width"], 1280);
    // viewportExpansion -1: the whole page counts as in the viewport.
    EXPECT_EQ(EntriesById(dom).at("below-fold")["is_in_viewport"], true);
    // A lone surrogate in the page arrives as U+FFFD instead of breaking the map.
    EXPECT_EQ(EntriesById(dom).at("lone-surrogate")["inclusive_text"], "broken \xEF\xBF\xBD pair");
  });
}

TEST(DomScriptTest, WalksSameOriginFramesAndOpenShadowRoots) {
  auto& harness = BrowserHarness::Get();
  harness.Run([&](PageSession& page) -> Task<void> {
    co_await page.GoTo(harness.site().Url127() + "/capture/interaction.html");
    co_await page.WaitForLoadState("load");
    const ordered_json dom = co_await ExtractDom(page);
    const auto entries = EntriesById(dom);

    const auto& frame_input = entries.at("frame-input");
    // frame_chain holds the iframe's XPath in the outer document, while xpath_local is relative to
    // the frame's own document, so it starts again at /html/body.
    EXPECT_EQ(frame_input["frame_chain"], ordered_json::array({"/html/body/iframe[1]"}));
    EXPECT_EQ(frame_input["xpath_local"], "/html/body/input");
    const auto& frame = entries.at("same-frame");
    // Frame content sits inside the frame's box on the page.
    EXPECT_GT(frame_input["calc_y"].get<int>(), frame["calc_y"].get<int>());

    const auto& shadow_button = entries.at("shadow-button");
    // A shadow element is located in two steps: the host's XPath in the light DOM, then a CSS path
    // inside its open shadow root.
    EXPECT_EQ(shadow_button["shadow_host_xpath"], "/html/body/div[3]");
    EXPECT_EQ(shadow_button["shadow_internal_path"], "div:nth-child(1) > button:nth-child(3)");
    EXPECT_EQ(shadow_button["is_interactive"], true);

    // The cross-origin iframe element itself is mapped, but its content is not walked; it is only
    // counted in cross_origin_frames.
    EXPECT_EQ(entries.count("cross-frame"), 1u);
    EXPECT_EQ(dom["counters"]["cross_origin_frames"], 1);
  });
}

}  // namespace
}  // namespace vantrel
