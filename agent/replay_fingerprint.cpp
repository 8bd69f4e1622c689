/*
 * Fingerprints elements and pages so a replay can find a recorded element again and check that an
 * action still had its recorded effect. An element fingerprint has identity fields, which must
 * match exactly, and place features, which add weighted points; FindElement scores every visible
 * interactive element and calls the match found, missing or ambiguous. A page fingerprint keeps
 * the URL path, the title and a sorted set of element labels; SameOutcome compares what an action
 * changed, while a validated page adds a text hash and must match exactly. Every FromJson throws
 * Error on a missing or mistyped field and sorts its lists, because Overlap and Holds need sorted
 * input.
 */
#include "agent/replay_fingerprint.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "support/crypto_library.h"
#include "support/errors.h"
#include "support/json_fields.h"

namespace vantrel {
namespace {

// Neighbour texts kept per side, and their length.
constexpr std::size_t NEIGHBOURS_PER_SIDE = 2;
constexpr std::size_t NEIGHBOUR_CHARS = 60;
// Levels climbed to find neighbours of an element alone in its parent.
constexpr int NEIGHBOUR_LEVELS = 2;
// Pixels a position or size may move and still count as the same.
constexpr int BOX_TOLERANCE = 8;
// Share of the labels an action made appear or vanish that must do so again.
constexpr double CHANGES_KEPT = 0.75;

// Weights of the place features, of MatchScore's share above the threshold.
constexpr double XPATH_WEIGHT = 3;
constexpr double POSITION_WEIGHT = 2;
constexpr double SIZE_WEIGHT = 1;
constexpr double NEIGHBOURS_WEIGHT = 3;
constexpr double ROLE_WEIGHT = 0.5;
constexpr double HREF_WEIGHT = 0.5;
// The weights sum to 10, so MatchScore's share is the place points over 10.
constexpr double PLACE_WEIGHTS =
    XPATH_WEIGHT + POSITION_WEIGHT + SIZE_WEIGHT + NEIGHBOURS_WEIGHT + ROLE_WEIGHT + HREF_WEIGHT;

// Each run of space, newline, tab or carriage return becomes one space, and leading and trailing
// runs are dropped: "  Sign \n in " gives "Sign in". Recorded and current texts both pass through
// it, so a whitespace change alone never breaks a match.
std::string Collapsed(const std::string& text) {
  std::string out;
  bool space = false;
  for (char c : text) {
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

std::string Attribute(const DomElementNode& element, const char* name) {
  const auto found = element.attributes.find(name);
  return found == element.attributes.end() ? "" : Collapsed(found->second);
}

// An attribute the node map leaves out of its element records (href), read
// from the capture's own entry.
std::string RawAttribute(const PageData& page_data, int node_id, const char* name) {
  // Expects dom_content with a map keyed by node id as text; value() and at() throw otherwise. An
  // absent entry or attributes object gives empty text.
  const auto& map = page_data.dom_content.value().at("map");
  const auto entry = map.find(std::to_string(node_id));
  if (entry == map.end() || !entry->is_object()) return "";
  const auto attributes = entry->find("attributes");
  if (attributes == entry->end() || !attributes->is_object()) return "";
  return Collapsed(FieldText(*attributes, name, ""));
}

std::string NeighbourText(const DomNode& node) {
  return FirstChars(Collapsed(SubtreeText(node)), NEIGHBOUR_CHARS);
}

// Takes up to two non-empty texts just before the element and two just after it among its parent's
// children, nearest first. Only when that level yields none does it climb to the parent's
// siblings, for at most NEIGHBOUR_LEVELS levels. The texts are sorted because Overlap intersects
// sorted lists and sibling order should not count.
std::vector<std::string> Neighbours(const DomNode& element) {
  std::vector<std::string> texts;
  const DomNode* at = &element;
  for (int level = 0; level < NEIGHBOUR_LEVELS && texts.empty() && at->parent; ++level) {
    const std::vector<DomNode*>& siblings = at->parent->children;
    const auto self = std::find(siblings.begin(), siblings.end(), at);
    std::size_t before = 0;
    for (auto it = self; it != siblings.begin() && before < NEIGHBOURS_PER_SIDE;) {
      const std::string text = NeighbourText(**--it);
      if (!text.empty()) texts.push_back(text), ++before;
    }
    std::size_t after = 0;
    // The increment inside the condition steps past the element itself before the first sibling is
    // read.
    for (auto it = self;
         it != siblings.end() && ++it != siblings.end() && after < NEIGHBOURS_PER_SIDE;) {
      const std::string text = NeighbourText(**it);
      if (!text.empty()) texts.push_back(text), ++after;
    }
    at = at->parent;
  }
  std::sort(texts.begin(), texts.end());
  return texts;
}

// Shared texts over all texts of the two lists; 1 when both are empty.
double Overlap(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  if (a.empty() && b.empty()) return 1;
  std::vector<std::string> shared;
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(shared));
  return static_cast<double>(shared.size()) /
         static_cast<double>(a.size() + b.size() - shared.size());
}

// Inclusive: a move of exactly 8 pixels still counts as near.
bool Near(int a, int b) { return std::abs(a - b) <= BOX_TOLERANCE; }

// json's value at key; a recording that lacks it is refused like any other
// that cannot be read.
const ordered_json& At(const ordered_json& json, const char* key) {
  const auto found = json.find(key);
  if (found == json.end()) throw Error(std::string("'") + key + "' is missing");
  return *found;
}

std::string Text(const ordered_json& json, const char* key) {
  const auto& value = At(json, key);
  if (!value.is_string()) throw Error(std::string("'") + key + "' is not a text");
  return value.get<std::string>();
}

// Refuses a non-list and any item in it that is not text.
std::vector<std::string> Texts(const ordered_json& json, const char* key) {
  const auto& value = At(json, key);
  if (!value.is_array()) throw Error(std::string("'") + key + "' is not a list");
  std::vector<std::string> texts;
  for (const auto& item : value) {
    if (!item.is_string()) throw Error(std::string("'") + key + "' holds a value that is no text");
    texts.push_back(item.get<std::string>());
  }
  return texts;
}

// The label a page fingerprint keeps for an interactive element: its tag
// and the first of its identifying texts; empty when it has none.
std::string PageLabel(const ElementFingerprint& element) {
  // Tries label, then text, name and id: a button with the text Save and no label gives
  // button:Save.
  for (const std::string* text : {&element.label, &element.text, &element.name, &element.id}) {
    if (!text->empty()) return element.tag + ":" + *text;
  }
  return "";
}

std::string PathOf(const std::string& url) {
  std::string path = url;
  if (const auto scheme = path.find("://"); scheme != std::string::npos) {
    const auto slash = path.find('/', scheme + 3);
    path = slash == std::string::npos ? "/" : path.substr(slash);
  }
  return path.substr(0, path.find_first_of("?#"));
}

// Binary search, so the list must be sorted; stored labels are sorted by FromJson, and fresh ones
// come from a set.
bool Holds(const std::vector<std::string>& sorted, const std::string& label) {
  return std::binary_search(sorted.begin(), sorted.end(), label);
}

}  // namespace

ordered_json ElementFingerprint::ToJson() const {
  return {{"tag", tag},
          {"id", id},
          {"name", name},
          {"type", type},
          {"label", label},
          {"text", text},
          {"role", role},
          {"href", href},
          {"xpath", xpath},
          {"box", box ? ordered_json(*box) : ordered_json(nullptr)},
          {"neighbours", neighbours}};
}

// Every key is required, and box may be null. Neighbours are re-sorted in case the file holds them
// unsorted.
ElementFingerprint ElementFingerprint::FromJson(const ordered_json& json) {
  if (!json.is_object()) throw Error("An element fingerprint is not an object");
  ElementFingerprint element{.tag = Text(json, "tag"),
                             .id = Text(json, "id"),
                             .name = Text(json, "name"),
                             .type = Text(json, "type"),
                             .label = Text(json, "label"),
                             .text = Text(json, "text"),
                             .role = Text(json, "role"),
                             .href = Text(json, "href"),
                             .xpath = Text(json, "xpath"),
                             .neighbours = Texts(json, "neighbours")};
  std::sort(element.neighbours.begin(), element.neighbours.end());
  const auto& box = At(json, "box");
  if (!box.is_null()) element.box = box.get<std::array<int, 4>>();
  return element;
}

// The label falls back from aria-label to placeholder, title and alt, taking the first non-empty
// one. The box is kept only when all four numbers are known; without it MatchScore skips both box
// checks.
ElementFingerprint FingerprintOf(const DomElementNode& element, const PageData& page_data) {
  std::string label = Attribute(element, "aria-label");
  for (const char* name : {"placeholder", "title", "alt"}) {
    if (label.empty()) label = Attribute(element, name);
  }
  ElementFingerprint print{.tag = element.tag_name,
                           .id = Attribute(element, "id"),
                           .name = Attribute(element, "name"),
                           .type = Attribute(element, "type"),
                           .label = label,
                           .text = Collapsed(SubtreeText(element)),
                           .role = Attribute(element, "role"),
                           .href = RawAttribute(page_data, element.node_id, "href"),
                           .xpath = element.xpath_local,
                           .neighbours = Neighbours(element)};
  if (element.page_x && element.page_y && element.width && element.height)
    print.box =
        std::array<int, 4>{*element.page_x, *element.page_y, *element.width, *element.height};
  return print;
}

// Any differing identity field scores 0. Otherwise, with the same xpath, both boxes near, a
// neighbour overlap of 2/3, the same role and a different href, the place points are
// 3+2+1+2+0.5=8.5, a share of 0.85. A named element scores MATCH_THRESHOLD plus 0.85 of the rest,
// so it always reaches the threshold. One with no id, name, label or text scores only 0.85 and
// must reach the threshold by place alone.
double MatchScore(const ElementFingerprint& recorded, const ElementFingerprint& candidate) {
  if (recorded.tag != candidate.tag || recorded.id != candidate.id ||
      recorded.name != candidate.name || recorded.type != candidate.type ||
      recorded.label != candidate.label || recorded.text != candidate.text) {
    return 0;
  }
  double place = 0;
  if (recorded.xpath == candidate.xpath) place += XPATH_WEIGHT;
  if (recorded.box && candidate.box) {
    const auto& [x, y, width, height] = *recorded.box;
    const auto& [x2, y2, width2, height2] = *candidate.box;
    if (Near(x, x2) && Near(y, y2)) place += POSITION_WEIGHT;
    if (Near(width, width2) && Near(height, height2)) place += SIZE_WEIGHT;
  }
  place += NEIGHBOURS_WEIGHT * Overlap(recorded.neighbours, candidate.neighbours);
  if (recorded.role == candidate.role) place += ROLE_WEIGHT;
  if (recorded.href == candidate.href) place += HREF_WEIGHT;
  const double share = place / PLACE_WEIGHTS;
  // An element with nothing that names it is known by its place alone.
  const bool named = !(recorded.id.empty() && recorded.name.empty() && recorded.label.empty() &&
                       recorded.text.empty());
  return named ? MATCH_THRESHOLD + (1 - MATCH_THRESHOLD) * share : share;
}

// Keeps the best score and the next best. A score equal to the best goes to runner_up, so two
// equal candidates leave a gap of zero. Below the threshold the match is missing; when the next
// best also reaches the threshold and trails by less than AMBIGUITY_MARGIN, it is ambiguous.
// Either way node_id is cleared.
ElementMatch FindElement(const ElementFingerprint& recorded, const NodeMap& nodes,
                         const PageData& page_data) {
  ElementMatch best;
  double runner_up = 0;
  for (const auto& [node_id, node] : nodes) {
    const auto* element = dynamic_cast<const DomElementNode*>(node.get());
    if (!element || !element->is_interactive || !element->is_visible) continue;
    const double score = MatchScore(recorded, FingerprintOf(*element, page_data));
    if (score > best.score) {
      runner_up = best.score;
      best.score = score;
      best.node_id = node_id;
    } else {
      runner_up = std::max(runner_up, score);
    }
  }
  if (best.score < MATCH_THRESHOLD) {
    best.kind = MatchKind::kMissing;
    best.node_id.reset();
  } else if (runner_up >= MATCH_THRESHOLD && best.score - runner_up < AMBIGUITY_MARGIN) {
    best.kind = MatchKind::kAmbiguous;
    best.node_id.reset();
  } else {
    best.kind = MatchKind::kFound;
  }
  return best;
}

ordered_json PageFingerprint::ToJson() const {
  return {{"url", url}, {"title", title}, {"labels", labels}};
}

PageFingerprint PageFingerprint::FromJson(const ordered_json& json) {
  if (!json.is_object()) throw Error("A page fingerprint is not an object");
  PageFingerprint page{
      .url = Text(json, "url"), .title = Text(json, "title"), .labels = Texts(json, "labels")};
  std::sort(page.labels.begin(), page.labels.end());
  return page;
}

// The set removes duplicate labels and sorts them; elements without identifying text add none.
PageFingerprint PageFingerprintOf(const PageData& page_data, const NodeMap& nodes) {
  std::set<std::string> labels;
  for (const auto& [node_id, node] : nodes) {
    const auto* element = dynamic_cast<const DomElementNode*>(node.get());
    if (!element || !element->is_interactive || !element->is_visible) continue;
    if (std::string label = PageLabel(FingerprintOf(*element, page_data)); !label.empty())
      labels.insert(std::move(label));
  }
  return {.url = page_data.url.value_or(""),
          .title = page_data.title.value_or(""),
          .labels = {labels.begin(), labels.end()}};
}

// Path and title must match first. Then each label the action made appear must be present now, and
// each it made vanish must be absent. With 4 changed labels, 3 kept gives 3 >= 0.75*4 and holds,
// while 2 do not. An action that changed no label passes on path and title alone.
bool SameOutcome(const PageFingerprint& recorded_before, const PageFingerprint& recorded_after,
                 const PageFingerprint& now) {
  if (PathOf(recorded_after.url) != PathOf(now.url) || recorded_after.title != now.title)
    return false;
  int changed = 0;
  int kept = 0;
  for (const auto& label : recorded_after.labels) {
    if (Holds(recorded_before.labels, label)) continue;
    ++changed;
    kept += Holds(now.labels, label);
  }
  for (const auto& label : recorded_before.labels) {
    if (Holds(recorded_after.labels, label)) continue;
    ++changed;
    kept += !Holds(now.labels, label);
  }
  return changed == 0 || kept >= CHANGES_KEPT * changed;
}

ordered_json ValidatedPage::ToJson() const {
  return {{"page", page.ToJson()}, {"text_sha256", text_sha256}};
}

ValidatedPage ValidatedPage::FromJson(const ordered_json& json) {
  if (!json.is_object()) throw Error("A validated page is not an object");
  return {.page = PageFingerprint::FromJson(At(json, "page")),
          .text_sha256 = Text(json, "text_sha256")};
}

// The page text is collapsed before hashing, so a change of whitespace alone leaves the hash as
// recorded.
ValidatedPage ValidatedPageOf(const PageData& page_data, const NodeMap& nodes) {
  return {.page = PageFingerprintOf(page_data, nodes),
          .text_sha256 = Sha256Hex(Collapsed(page_data.page_text.value_or("")))};
}

// Stricter than SameOutcome: the whole label list and the page text must match; only host, query
// and fragment may differ.
bool SameValidatedPage(const ValidatedPage& recorded, const ValidatedPage& now) {
  return PathOf(recorded.page.url) == PathOf(now.page.url) &&
         recorded.page.title == now.page.title && recorded.page.labels == now.page.labels &&
         recorded.text_sha256 == now.text_sha256;
}

}  // namespace vantrel
