/*
 * Turns a capture's DOM map into linked node objects and renders them for the agents. GetMapping
 * builds one node per non-null entry in a first pass, remembering each entry's children array,
 * then links parents and children by id in a second pass, so a child may come before or after its
 * parent in the map. The NodeMap's unique_ptrs own every node; parent and children are raw
 * pointers into that map and are valid only while it lives. ToStr, SubtreeText, GetViewBox and
 * IsFileUploader read the linked nodes.
 */
#include "page/dom_node.h"

#include <algorithm>
#include <limits>

#include "support/errors.h"
#include "support/json_fields.h"

namespace vantrel {
namespace {

bool IsIncluded(const std::string& name) {
  return std::find(INCLUDE_ATTRIBUTES.begin(), INCLUDE_ATTRIBUTES.end(), name) !=
         INCLUDE_ATTRIBUTES.end();
}

bool FlagOf(const ordered_json& entry, const char* key) {
  auto found = entry.find(key);
  return found != entry.end() && found->is_boolean() && found->get<bool>();
}

// A missing key raises Error naming the map key; a present key of any type, null included, is
// returned.
const ordered_json& Required(const ordered_json& entry, const char* key, const std::string& node) {
  auto found = entry.find(key);
  if (found == entry.end()) throw Error("DOM map entry " + node + " lacks the key " + key);
  return *found;
}

std::optional<std::string> TextOf(const ordered_json& entry, const char* key) {
  auto found = entry.find(key);
  if (found == entry.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

std::optional<int> IntOf(const ordered_json& entry, const char* key) {
  auto found = entry.find(key);
  if (found == entry.end() || !found->is_number()) return std::nullopt;
  // Numbers are read as double and truncated toward zero, so 12.7 gives 12 and -3.5 gives -3.
  return static_cast<int>(found->get<double>());
}

// Attribute values are text; scripts may write numbers or flags at the top level.
std::string AttributeText(const ordered_json& value) {
  // Non-strings are serialised, so true becomes "true" and 5 becomes "5".
  return value.is_string() ? value.get<std::string>() : value.dump();
}

void MergeIncluded(const ordered_json& entry, const char* key,
                   std::map<std::string, std::string>& into) {
  auto found = entry.find(key);
  if (found == entry.end() || !found->is_object()) return;
  for (const auto& [name, value] : found->items()) {
    // Null values and names outside INCLUDE_ATTRIBUTES are dropped; a name already present is
    // overwritten.
    if (!value.is_null() && IsIncluded(name)) into[name] = AttributeText(value);
  }
}

std::map<std::string, std::string> ExtractAttributes(const ordered_json& entry,
                                                     const std::string& tag_name) {
  std::map<std::string, std::string> attributes;
  // Later sources overwrite earlier ones for the same name: data_attrs, then aria_attrs, then
  // attributes, then the entry's own top-level keys, which win.
  MergeIncluded(entry, "data_attrs", attributes);
  MergeIncluded(entry, "aria_attrs", attributes);
  MergeIncluded(entry, "attributes", attributes);
  for (const auto& name : INCLUDE_ATTRIBUTES) {
    auto found = entry.find(name);
    if (found != entry.end() && !found->is_null()) attributes[name] = AttributeText(*found);
  }
  // An iframe also keeps src from its attributes object, though src is not in INCLUDE_ATTRIBUTES;
  // ToStr prints it.
  if (tag_name == "iframe") {
    auto own = entry.find("attributes");
    if (own != entry.end() && own->is_object()) {
      auto src = own->find("src");
      if (src != own->end() && !src->is_null()) attributes["src"] = AttributeText(*src);
    }
  }
  return attributes;
}

void FillBase(DomNode& node, int node_id, const ordered_json& entry, const std::string& key) {
  node.node_id = node_id;
  node.is_in_viewport = FlagOf(entry, "is_in_viewport");
  node.is_interactive = FlagOf(entry, "is_interactive");
  node.is_top_element = FlagOf(entry, "is_top_element");
  // is_really_visible must be present, yet any non-boolean value counts as not visible.
  const auto& visible = Required(entry, "is_really_visible", key);
  node.is_visible = visible.is_boolean() ? visible.get<bool>() : false;
  node.id = TextOf(entry, "id");
}

std::unique_ptr<DomNode> BuildNode(int node_id, const ordered_json& entry, const std::string& key) {
  const std::string tag_name = AttributeText(Required(entry, "tagName", key));
  // The tag "#text" marks a text node, which gets only the base fields and its direct_text; every
  // other tag builds an element.
  if (tag_name == "#text") {
    auto text = std::make_unique<DomTextNode>();
    FillBase(*text, node_id, entry, key);
    text->text = AttributeText(Required(entry, "direct_text", key));
    return text;
  }
  auto element = std::make_unique<DomElementNode>();
  FillBase(*element, node_id, entry, key);
  element->page_x = IntOf(entry, "calc_x");
  element->page_y = IntOf(entry, "calc_y");
  element->view_x = IntOf(entry, "view_x");
  element->view_y = IntOf(entry, "view_y");
  element->width = IntOf(entry, "calc_width");
  element->height = IntOf(entry, "calc_height");
  element->tag_name = tag_name;
  element->attributes = ExtractAttributes(entry, tag_name);
  element->xpath_local = AttributeText(Required(entry, "xpath_local", key));
  // An absent or non-array frame_chain stays nullopt, unlike an empty array; non-string items are
  // dropped.
  if (auto chain = entry.find("frame_chain"); chain != entry.end() && chain->is_array()) {
    std::vector<std::string> frames;
    for (const auto& xpath : *chain) {
      if (xpath.is_string()) frames.push_back(xpath.get<std::string>());
    }
    element->frame_chain = std::move(frames);
  }
  if (auto cross = entry.find("cross_origin_frame"); cross != entry.end() && cross->is_boolean()) {
    element->cross_origin_frame = cross->get<bool>();
  }
  element->shadow_host_xpath = TextOf(entry, "shadow_host_xpath");
  element->shadow_internal_path = TextOf(entry, "shadow_internal_path");
  return element;
}

std::optional<int> ParseId(const std::string& text) {
  // Values outside int range give nothing, so a key like "3000000000" is refused like a
  // non-number.
  const auto value = WholeNumberInText(text, NumberLeniency::kWhole);
  if (!value || *value < std::numeric_limits<int>::min() ||
      *value > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(*value);
}

// Child ids arrive as decimal strings in a file or as integers after capture.
std::optional<int> ChildId(const ordered_json& child) {
  // Any other type, such as a float or null, gives nothing and the child is skipped.
  if (child.is_number_integer()) return child.get<int>();
  if (child.is_string()) return ParseId(child.get<std::string>());
  return std::nullopt;
}

void AppendTexts(const DomNode& node, std::vector<const std::string*>& texts) {
  // Collects pointers in pre-order instead of copies, so each text is copied once when SubtreeText
  // joins them; the pointers stay valid while the nodes live.
  if (auto* text = dynamic_cast<const DomTextNode*>(&node)) texts.push_back(&text->text);
  for (const DomNode* child : node.children) AppendTexts(*child, texts);
}

bool IsFileInput(const DomElementNode& element) {
  if (element.tag_name != "input") return false;
  auto type = element.attributes.find("type");
  return type != element.attributes.end() && type->second == "file";
}

// level counts steps below the starting node, and the search stops after level 3, so the node and
// three levels of descendants are checked; it descends only through elements, since a text node
// returns false without looking further.
bool HoldsFileInput(const DomNode& node, int level) {
  auto* element = dynamic_cast<const DomElementNode*>(&node);
  if (element == nullptr) return false;
  if (IsFileInput(*element)) return true;
  if (level == 3) return false;
  return std::any_of(node.children.begin(), node.children.end(),
                     [&](const DomNode* child) { return HoldsFileInput(*child, level + 1); });
}

}  // namespace

NodeMap GetMapping(const PageData& page_data) {
  NodeMap nodes;
  const auto& map = page_data.dom_content.value().at("map");
  std::vector<std::pair<DomNode*, const ordered_json*>> linked;
  for (const auto& [key, entry] : map.items()) {
    if (entry.is_null()) continue;
    auto node_id = ParseId(key);
    // A key that is not an int-range whole number aborts the whole mapping.
    if (!node_id) throw Error("DOM map key is not a node id: " + key);
    auto node = BuildNode(*node_id, entry, key);
    if (auto children = entry.find("children"); children != entry.end() && children->is_array()) {
      linked.emplace_back(node.get(), &*children);
    }
    nodes[*node_id] = std::move(node);
  }
  // Child ids that do not parse or have no node are skipped; a node listed under two parents
  // appears in both children lists, and its parent is the one linked last.
  for (auto [node, children] : linked) {
    for (const auto& child : *children) {
      auto child_id = ChildId(child);
      if (!child_id) continue;
      auto found = nodes.find(*child_id);
      if (found == nodes.end()) continue;
      node->children.push_back(found->second.get());
      found->second->parent = node;
    }
  }
  return nodes;
}

std::optional<std::string> ToStr(const DomNode& node) {
  if (auto* text = dynamic_cast<const DomTextNode*>(&node)) {
    // Text nodes render regardless of their flags, with empty brackets instead of an id.
    return "[]<text>" + text->text + "</text>";
  }
  auto* element = dynamic_cast<const DomElementNode*>(&node);
  if (element == nullptr) return std::nullopt;
  // Iframes also render regardless of flags, showing only title, name and src, in that order, when
  // present.
  if (element->tag_name == "iframe") {
    std::string out = "[]<iframe";
    for (const char* name : {"title", "name", "src"}) {
      auto found = element->attributes.find(name);
      if (found != element->attributes.end())
        out += " " + found->first + "=\"" + found->second + "\"";
    }
    return out + "></iframe>";
  }
  // Other elements render only when interactive, visible and in the viewport together; a node that
  // is neither text nor element returns nothing.
  if (!(node.is_interactive && node.is_visible && node.is_in_viewport)) return std::nullopt;
  // Example: node 7, a button with type "submit" whose one text child is "Go", renders as
  // [7]<button type="submit">Go</button>.
  std::string out = "[" + std::to_string(node.node_id) + "]<" + element->tag_name;
  for (const auto& [name, value] : element->attributes) out += " " + name + "=\"" + value + "\"";
  return out + ">" + SubtreeText(node) + "</" + element->tag_name + ">";
}

std::string SubtreeText(const DomNode& node) {
  std::vector<const std::string*> texts;
  AppendTexts(node, texts);
  std::string out;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += '\n';
    out += *texts[i];
  }
  return out;
}

std::optional<std::array<int, 4>> GetViewBox(const DomNode* node) {
  // Text nodes never get box fields, so they always give nothing.
  if (node == nullptr || !node->view_x || !node->view_y || !node->width || !node->height) {
    return std::nullopt;
  }
  return std::array<int, 4>{*node->view_x, *node->view_y, *node->width, *node->height};
}

bool IsFileUploader(const DomNode& node) { return HoldsFileInput(node, 0); }

}  // namespace vantrel
