/*
 * Converts between JSON and the driver's tagged form, in which each value is an object whose key
 * tells its kind ("n" number, "s" string, "a" array, "o" object, and so on). SerializeValue walks
 * a JSON value recursively into that form, and SerializeArgument wraps it for an evaluate call.
 * ParseSerializedValue reads a result back through Parse, which threads one table of "id"-tagged
 * containers so that later "ref" entries can repeat them.
 */
#include "browser/driver/serialization.h"

#include <cmath>
#include <map>

#include "support/errors.h"

namespace vantrel::driver {
namespace {

// Integral finite values below the bound become int64, so 3.0 returns 3 while 2.5 stays a double.
// Negative zero also stays a double, because an integer would drop its sign.
json NumberValue(double number) {
  // Integral values stay integers so that 3 prints as 3, not 3.0.
  if (std::isfinite(number) && std::trunc(number) == number &&
      std::fabs(number) < 9.007199254740992e15 && !(number == 0 && std::signbit(number))) {
    return static_cast<std::int64_t>(number);
  }
  return number;
}

// Keys are tried in a fixed order, and the first one present decides the kind; extra keys such as
// "id" never change it. Anything that is not an object throws Error.
json Parse(const json& serialized, std::map<int, json>& refs) {
  if (!serialized.is_object()) throw Error("Unexpected serialised value: " + serialized.dump());
  if (auto n = serialized.find("n"); n != serialized.end()) return NumberValue(n->get<double>());
  if (auto b = serialized.find("b"); b != serialized.end()) return b->get<bool>();
  if (auto s = serialized.find("s"); s != serialized.end()) return *s;
  // "-0" becomes negative zero; every other special value, such as undefined, NaN or the
  // infinities, becomes null.
  if (auto v = serialized.find("v"); v != serialized.end())
    return *v == "-0" ? json(-0.0) : json(nullptr);
  if (auto d = serialized.find("d"); d != serialized.end()) return *d;
  if (auto u = serialized.find("u"); u != serialized.end()) return *u;
  if (auto bi = serialized.find("bi"); bi != serialized.end()) return *bi;
  if (auto r = serialized.find("r"); r != serialized.end()) {
    return "/" + r->value("p", std::string()) + "/" + r->value("f", std::string());
  }
  if (auto e = serialized.find("e"); e != serialized.end()) {
    return json{
        {"name", e->value("n", "")}, {"message", e->value("m", "")}, {"stack", e->value("s", "")}};
  }
  // A ref resolves only to a container already recorded. An unknown id, or one naming a container
  // whose parse has not finished, yields null.
  if (auto ref = serialized.find("ref"); ref != serialized.end()) {
    auto found = refs.find(ref->get<int>());
    return found == refs.end() ? json(nullptr) : found->second;
  }
  if (auto a = serialized.find("a"); a != serialized.end()) {
    json array = json::array();
    for (const auto& item : *a) array.push_back(Parse(item, refs));
    // Recorded as a copy only after all items are parsed, so a later ref gets the finished array.
    if (auto id = serialized.find("id"); id != serialized.end()) refs[id->get<int>()] = array;
    return array;
  }
  if (auto o = serialized.find("o"); o != serialized.end()) {
    json object = json::object();
    for (const auto& entry : *o)
      object[entry.at("k").get<std::string>()] = Parse(entry.at("v"), refs);
    if (auto id = serialized.find("id"); id != serialized.end()) refs[id->get<int>()] = object;
    return object;
  }
  // Functions, typed arrays and handles have no JSON form.
  return nullptr;
}

}  // namespace

json SerializeValue(const json& value) {
  switch (value.type()) {
    case json::value_t::null:
      return {{"v", "null"}};
    case json::value_t::boolean:
      return {{"b", value.get<bool>()}};
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
      // Every number goes out as a double; Parse turns integral ones back into integers through
      // NumberValue.
      return {{"n", value.get<double>()}};
    case json::value_t::string:
      return {{"s", value}};
    case json::value_t::array: {
      json items = json::array();
      for (const auto& item : value) items.push_back(SerializeValue(item));
      return {{"a", items}};
    }
    case json::value_t::object: {
      json entries = json::array();
      for (const auto& [key, item] : value.items())
        entries.push_back({{"k", key}, {"v", SerializeValue(item)}});
      return {{"o", entries}};
    }
    // Binary and discarded values have no driver form and go out as undefined.
    default:
      return {{"v", "undefined"}};
  }
}

json SerializeArgument(const std::optional<json>& argument) {
  json value = argument ? SerializeValue(*argument) : json{{"v", "undefined"}};
  return {{"value", value}, {"handles", json::array()}};
}

// A fresh table for each call, so ids from one result never resolve in another.
json ParseSerializedValue(const json& serialized) {
  std::map<int, json> refs;
  return Parse(serialized, refs);
}

}  // namespace vantrel::driver
