/*
 * Validates and normalises the parsed DOM script result in place, and defines the failure marker.
 * NormalizeDomResult turns rootId into an integer, walks the map adding node_id to each entry and
 * converting text child ids, and rebuilds the map only when some key is not in canonical decimal
 * form. FailedDomResult writes the counters.error marker that DomExtractionFailure looks for.
 */
#include "page/dom_result.h"

#include <string>

#include "support/errors.h"
#include "support/json_fields.h"

namespace vantrel {
namespace {

long long ParseId(const std::string& text) {
  if (auto value = WholeNumberInText(text, NumberLeniency::kWhole)) return *value;
  throw Error("DOM scrape failed; node id is not an integer: " + text);
}

long long IdOf(const ordered_json& id) {
  if (id.is_number_integer()) return id.get<long long>();
  if (id.is_string()) return ParseId(id.get<std::string>());
  throw Error("DOM scrape failed; node id is not an integer: " + id.dump());
}

void NormalizeEntry(ordered_json& entry, long long node_id) {
  // Non-object entries such as null are left as they are, without node_id.
  if (!entry.is_object()) return;
  entry["node_id"] = node_id;
  auto children = entry.find("children");
  if (children == entry.end() || !children->is_array()) return;
  ordered_json ids = ordered_json::array();
  for (const auto& child : *children) {
    // A text id that is not a whole number raises Error.
    if (child.is_string()) ids.push_back(ParseId(child.get<std::string>()));
  }
  *children = std::move(ids);
}

}  // namespace

ordered_json FailedDomResult(const std::string& reason) {
  ordered_json result;
  result["rootId"] = nullptr;
  result["map"] = ordered_json::object();
  result["counters"] = {{"error", "evaluate_failed"}, {"reason", reason}};
  return result;
}

std::optional<std::string> DomExtractionFailure(const ordered_json& dom_content) {
  if (!dom_content.is_object()) return "the capture holds no DOM result";
  const auto counters = dom_content.find("counters");
  // Only counters.error equal to "evaluate_failed" counts as a failure; a missing or differently
  // shaped counters means success.
  if (counters == dom_content.end() || !counters->is_object() ||
      counters->value("error", ordered_json()) != "evaluate_failed") {
    return std::nullopt;
  }
  const ordered_json reason = counters->value("reason", ordered_json());
  return reason.is_string() ? reason.get<std::string>() : "the page script failed";
}

ordered_json NormalizeDomResult(ordered_json result) {
  if (!result.is_object()) throw Error("DOM scrape failed; rootId missing or map missing.");
  auto root = result.find("rootId");
  auto map = result.find("map");
  if (root == result.end() || root->is_null() || map == result.end() || !map->is_object()) {
    throw Error("DOM scrape failed; rootId missing or map missing.");
  }
  *root = IdOf(*root);

  // Entries are changed in place: rebuilding an ordered object of thousands
  // of keys costs a linear key search per insertion.
  bool canonical_keys = true;
  for (auto& [key, entry] : map->get_ref<ordered_json::object_t&>()) {
    const long long node_id = ParseId(key);
    // A key is canonical when it reads back unchanged, so "7" is and "007" is not; one
    // non-canonical key forces the rebuild below.
    canonical_keys = canonical_keys && std::to_string(node_id) == key;
    NormalizeEntry(entry, node_id);
  }
  if (!canonical_keys) {
    ordered_json renamed = ordered_json::object();
    for (auto& [key, entry] : map->get_ref<ordered_json::object_t&>()) {
      // Keys that normalise to the same id, such as "7" and "07", collapse into one, the later
      // entry winning.
      renamed[std::to_string(ParseId(key))] = std::move(entry);
    }
    *map = std::move(renamed);
  }
  return result;
}

}  // namespace vantrel
