// The page scripts of the static folder (the DOM map script, the element
// interaction and the highlight overlays), each read from disk once per
// process on first use and kept for its life.
#pragma once

#include <string>

namespace vantrel {

inline constexpr const char* DOM_TREE_SCRIPT = "build_dom_tree.js";
inline constexpr const char* INTERACTION_SCRIPT = "interact_with_element.js";

// The UTF-8 text of STATIC_PATH/file_name. Raises Error when it cannot be read.
const std::string& PageScript(const std::string& file_name);

}  // namespace vantrel
