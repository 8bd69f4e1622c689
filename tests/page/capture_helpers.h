// Small helpers of the page browser tests: the NodeMap of a live page and
// its elements by id attribute.
#pragma once

#include <string>

#include "page/dom_extraction.h"
#include "page/dom_node.h"

namespace vantrel::testing {

inline Task<NodeMap> MapOfPage(PageSession& page, int viewport_expansion = -1) {
  PageData page_data;
  page_data.dom_content = co_await ExtractDom(page, viewport_expansion);
  co_return GetMapping(page_data);
}

// The first element whose id attribute is id; raises when there is none.
inline const DomElementNode& ElementById(const NodeMap& nodes, const std::string& id) {
  for (const auto& [node_id, node] : nodes) {
    auto* element = dynamic_cast<const DomElementNode*>(node.get());
    if (element != nullptr && element->id == id) return *element;
  }
  throw std::runtime_error("no element with id " + id);
}

}  // namespace vantrel::testing
