/*
 * Tests how NormalizeDomResult reshapes a raw DOM extraction result and how the failure marker
 * round-trips. Normalizing turns the string rootId into an integer, adds each entry's node_id from
 * its map key, turns string child ids into integers while dropping child ids that are not strings,
 * and passes every other key through. Results lacking a usable root or map throw Error.
 * FailedDomResult builds the empty result that DomExtractionFailure later recognises and explains.
 */
#include "page/dom_result.h"

#include <gtest/gtest.h>

#include "page/dom_node.h"
#include "support/errors.h"

namespace vantrel {
namespace {

TEST(NormalizeDomResultTest, GivesIntegerIdsAndKeepsOnlyTextChildIds) {
  // Child "2" is given as a string and child 3 as a number; only the string one survives,
  // converted to integer 2.
  ordered_json result = ordered_json::parse(R"({
      "rootId": "1",
      "map": {"1": {"tagName": "body", "is_really_visible": true, "xpath_local": "/html/body",
                    "children": ["2", 3]},
              "2": {"tagName": "#text", "direct_text": "a", "is_really_visible": true},
              "3": {"tagName": "#text", "direct_text": "b", "is_really_visible": true}},
      "counters": {"nodes": 3}})");
  const ordered_json normalized = NormalizeDomResult(result);
  EXPECT_EQ(normalized["rootId"], 1);
  EXPECT_EQ(normalized["map"]["1"]["node_id"], 1);
  EXPECT_EQ(normalized["map"]["3"]["node_id"], 3);
  EXPECT_EQ(normalized["map"]["1"]["children"], ordered_json::array({2}));
  EXPECT_EQ(normalized["counters"], result["counters"]);  // other keys pass unchanged

  // A numeric child id was dropped, so the tree has no link to node 3.
  const NodeMap nodes = GetMapping({.dom_content = normalized});
  ASSERT_EQ(nodes.at(1)->children.size(), 1u);
  EXPECT_EQ(nodes.at(3)->parent, nullptr);
}

TEST(NormalizeDomResultTest, RejectsResultsWithoutRootOrMap) {
  // Each entry breaks one rule: no rootId, a null rootId, no map, a map that is not an object, a
  // non-numeric rootId, a non-numeric map key, or a top level that is not an object.
  const char* broken[] = {
      R"({"map": {}})",
      R"({"rootId": null, "map": {}})",
      R"({"rootId": "1"})",
      R"({"rootId": "1", "map": []})",
      R"({"rootId": "x", "map": {}})",
      R"({"rootId": "1", "map": {"one": {}}})",
      R"([])",
  };
  for (const char* text : broken) {
    SCOPED_TRACE(text);
    EXPECT_THROW(NormalizeDomResult(ordered_json::parse(text)), Error);
  }
}

TEST(NormalizeDomResultTest, FailureResultHasAnEmptyMapTheMarkerAndItsReason) {
  const ordered_json failed = FailedDomResult("the page script threw");
  EXPECT_TRUE(failed["rootId"].is_null());
  EXPECT_EQ(failed["map"], ordered_json::object());
  EXPECT_EQ(failed["counters"]["error"], "evaluate_failed");
  EXPECT_EQ(DomExtractionFailure(failed), "the page script threw");
  // An integer rootId with no error marker means no failure, while a null capture gets a fixed
  // reason instead of a throw.
  EXPECT_EQ(DomExtractionFailure(ordered_json::parse(R"({"rootId": 1, "map": {}})")), std::nullopt);
  EXPECT_EQ(DomExtractionFailure(nullptr), "the capture holds no DOM result");
}

}  // namespace
}  // namespace vantrel
