// The typed view of a snapshot's DOM map: nodes linked as a tree, and the
// one-line rendering of a node that the agents read. The id in square
// brackets of a rendering is the node id that element actions look up, so
// rendering and lookup share one numbering: the DOM map's keys.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "page/page_data.h"
#include "support/json.h"

namespace vantrel {

// The only attribute names an element keeps, in this order.
inline const std::vector<std::string> INCLUDE_ATTRIBUTES = {
    "id",         "title",       "type",  "name", "role",         "tabindex",
    "aria-label", "placeholder", "value", "alt",  "aria-expanded"};

// Plain mutable records owned by their NodeMap; `parent` and `children`
// point at nodes of the same map.
struct DomNode {
  virtual ~DomNode() = default;

  int node_id = 0;
  bool is_in_viewport = false;
  bool is_interactive = false;
  bool is_top_element = false;
  bool is_visible = false;
  std::optional<std::string> id;
  DomNode* parent = nullptr;
  std::vector<DomNode*> children;
  std::optional<int> page_x;
  std::optional<int> page_y;
  std::optional<int> view_x;
  std::optional<int> view_y;
  std::optional<int> width;
  std::optional<int> height;
};

// A text node; its box fields stay empty.
struct DomTextNode : DomNode {
  std::string text;
};

struct DomElementNode : DomNode {
  std::string tag_name;
  // Names of INCLUDE_ATTRIBUTES (and an iframe's src), in ascending order.
  std::map<std::string, std::string> attributes;
  std::string xpath_local;
  std::optional<std::vector<std::string>> frame_chain;
  std::optional<bool> cross_origin_frame;
  std::optional<std::string> shadow_host_xpath;
  std::optional<std::string> shadow_internal_path;
};

// One node per non-null entry of the DOM map, keyed by node id.
using NodeMap = std::map<int, std::unique_ptr<DomNode>>;

// Builds the NodeMap of the capture's DOM map (dom_content.map). Raises Error when an
// entry lacks a required key (tagName, is_really_visible, direct_text of a
// text node, xpath_local of an element).
NodeMap GetMapping(const PageData& page_data);

// The node's rendering, or nothing when the node is not rendered.
std::optional<std::string> ToStr(const DomNode& node);

// The texts of all text nodes at or below node, depth first, joined by "\n".
std::string SubtreeText(const DomNode& node);

// [view_x, view_y, width, height]; nothing when node is null or any is missing.
std::optional<std::array<int, 4>> GetViewBox(const DomNode* node);

// True when node is, or holds up to 3 levels below it, an <input type="file">.
bool IsFileUploader(const DomNode& node);

}  // namespace vantrel
