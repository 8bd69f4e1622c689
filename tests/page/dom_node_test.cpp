#include "page/dom_node.h"

#include <gtest/gtest.h>

#include "support/errors.h"
#include "support/json_write.h"
#include "tests/page/page_test_files.h"
#include "tests/support/page_records.h"

namespace vantrel {
namespace {

NodeMap LoadMapping(const char* name) {
  return GetMapping(testing::PageDataOf(ReadJsonFile(DomMapFixture(name))));
}

TEST(ToStrTest, RendersEachKindOfNode) {
  const NodeMap nodes = LoadMapping("rendering.json");
  struct Case {
    int node_id;
    std::optional<std::string> rendering;
  };
  const Case cases[] = {
      {2, R"([2]<button type="submit">Sign in</button>)"},
      {3, "[]<text>Sign in</text>"},
      {4, std::nullopt},  // interactive and visible, but outside the viewport
      {6, R"([]<iframe title="Inner frame" name="inner" src="/inner.html"></iframe>)"},
      {7, "[]<text>hidden text</text>"},
      {8, "[8]<div>Card</div>"},  // data-* and class are not kept
      {10, std::nullopt},         // not interactive
      {11, "[11]<button>Buy\nnow</button>"},
      {14,
       R"([14]<input aria-expanded="false" aria-label="from attributes" placeholder="Name" title="from data" value="typed"></input>)"},
      {18, R"([18]<a title="Go & "see"">  spaced <b>  </a>)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.node_id);
    ASSERT_TRUE(nodes.count(c.node_id));
    EXPECT_EQ(ToStr(*nodes.at(c.node_id)), c.rendering);
  }
}

TEST(GetMappingTest, LinksChildrenAndSkipsNullAndUnknownEntries) {
  const NodeMap nodes = LoadMapping("rendering.json");
  EXPECT_FALSE(nodes.count(20));  // a null entry makes no node
  const DomNode& body = *nodes.at(1);
  std::vector<int> children;
  for (const DomNode* child : body.children) children.push_back(child->node_id);
  // "99" has no entry and is skipped; the order is the entry's.
  EXPECT_EQ(children, (std::vector<int>{2, 4, 6, 8, 10, 11, 14, 18}));
  EXPECT_EQ(nodes.at(2)->parent, &body);
  EXPECT_EQ(body.parent, nullptr);

  auto* frame = dynamic_cast<const DomElementNode*>(nodes.at(6).get());
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->id, "frame");
  EXPECT_EQ(frame->attributes.at("src"), "/inner.html");
  EXPECT_EQ(frame->xpath_local, "/html/body/iframe");
  EXPECT_FALSE(frame->frame_chain.has_value());
}

TEST(GetMappingTest, FailsOnMissingRequiredKeys) {
  const char* broken[] = {
      R"({"tagName": "#text", "is_really_visible": true})",
      R"({"tagName": "div", "xpath_local": "/html/body/div"})",
      R"({"is_really_visible": true, "xpath_local": "/x"})",
      R"({"tagName": "div", "is_really_visible": true})",
  };
  for (const char* entry : broken) {
    SCOPED_TRACE(entry);
    const PageData page_data{.dom_content =
                                 ordered_json{{"map", {{"1", ordered_json::parse(entry)}}}}};
    EXPECT_THROW(GetMapping(page_data), Error);
  }
}

TEST(IsFileUploaderTest, LooksDownThreeLevels) {
  const NodeMap nodes = LoadMapping("file_inputs.json");
  const std::pair<int, bool> cases[] = {
      {1, true},                // the file input is three levels below
      {4, true},                // the input itself
      {5, false},               // only a text input below
      {30, false},              // a text node
      {10, false},              // four levels below
      {11, true},  {14, true},  // type given as a top-level key of the entry
  };
  for (auto [node_id, expected] : cases) {
    SCOPED_TRACE(node_id);
    EXPECT_EQ(IsFileUploader(*nodes.at(node_id)), expected);
  }
}

TEST(GetViewBoxTest, NeedsAllFourValues) {
  const NodeMap nodes = LoadMapping("file_inputs.json");
  EXPECT_EQ(GetViewBox(nodes.at(20).get()), (std::array<int, 4>{0, 0, 10, 5}));
  EXPECT_EQ(GetViewBox(nodes.at(21).get()), std::nullopt);  // no height
  EXPECT_EQ(GetViewBox(nodes.at(30).get()), std::nullopt);  // a text node
  EXPECT_EQ(GetViewBox(nullptr), std::nullopt);
}

}  // namespace
}  // namespace vantrel
