// Values across the evaluate boundary, both ways.
#include "browser/driver/serialization.h"

#include <gtest/gtest.h>

#include "support/errors.h"

namespace vantrel {
namespace {

using driver::ParseSerializedValue;
using driver::SerializeValue;

TEST(SerializationTest, JsonArgumentsTakeTheDriverForm) {
  struct Case {
    json value;
    json serialized;
  };
  const std::vector<Case> cases = {
      {nullptr, {{"v", "null"}}},
      {true, {{"b", true}}},
      {3, {{"n", 3.0}}},
      {-2.5, {{"n", -2.5}}},
      {"tëxt", {{"s", "tëxt"}}},
      {json::array({1, "a"}), {{"a", json::array({{{"n", 1.0}}, {{"s", "a"}}})}}},
      {json({{"k", json::array()}}),
       {{"o", json::array({{{"k", "k"}, {"v", {{"a", json::array()}}}}})}}},
  };
  // Every number, integer or not, becomes an "n" double, and 3 becomes 3.0. Objects become an "o"
  // list of key and value pairs, with each value serialised in turn.
  for (const Case& c : cases) EXPECT_EQ(SerializeValue(c.value), c.serialized) << c.value.dump();
  // An absent argument is sent as undefined, with an empty handles list.
  EXPECT_EQ(driver::SerializeArgument(std::nullopt),
            json({{"value", {{"v", "undefined"}}}, {"handles", json::array()}}));
  // A present argument is serialised the same way as a plain value.
  EXPECT_EQ(driver::SerializeArgument(json(1))["value"], json({{"n", 1.0}}));
}

TEST(SerializationTest, ResultsBecomeTheNearestJson) {
  struct Case {
    json serialized;
    json value;
  };
  // Values with no JSON form are flattened: NaN, Infinity and undefined become null. Dates, URLs
  // and big integers become strings, a regex becomes "/pattern/flags", and an error becomes an
  // object with name, message and stack.
  const std::vector<Case> cases = {
      {{{"n", 3.0}}, 3},
      {{{"n", 0.25}}, 0.25},
      {{{"b", false}}, false},
      {{{"s", "x"}}, "x"},
      {{{"v", "undefined"}}, nullptr},
      {{{"v", "null"}}, nullptr},
      {{{"v", "NaN"}}, nullptr},
      {{{"v", "Infinity"}}, nullptr},
      {{{"d", "2026-01-02T03:04:05.000Z"}}, "2026-01-02T03:04:05.000Z"},
      {{{"u", "http://127.0.0.1/"}}, "http://127.0.0.1/"},
      {{{"bi", "12345678901234567890"}}, "12345678901234567890"},
      {{{"r", {{"p", "a+"}, {"f", "g"}}}}, "/a+/g"},
      {{{"e", {{"m", "boom"}, {"n", "TypeError"}, {"s", "at f"}}}},
       {{"name", "TypeError"}, {"message", "boom"}, {"stack", "at f"}}},
      {{{"a",
         json::array({{{"n", 1.0}}, {{"o", json::array({{{"k", "x"}, {"v", {{"s", "y"}}}}})}}})},
        {"id", 1}},
       json::array({1, {{"x", "y"}}})},
      // An object that refers to an earlier one by id.
      {{{"a", json::array({{{"o", json::array({{{"k", "n"}, {"v", {{"n", 1.0}}}}})}, {"id", 2}},
                           {{"ref", 2}}})},
        {"id", 1}},
       json::array({{{"n", 1}}, {{"n", 1}}})},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ParseSerializedValue(c.serialized), c.value) << c.serialized.dump();
  // A whole number sent as a double comes back integer-typed.
  EXPECT_TRUE(ParseSerializedValue({{"n", 3.0}}).is_number_integer());
  // Negative zero keeps its sign bit.
  EXPECT_TRUE(std::signbit(ParseSerializedValue({{"v", "-0"}}).get<double>()));
  // A bare string is not a serialised value and is rejected with Error.
  EXPECT_THROW(ParseSerializedValue(json("bare")), Error);
}

}  // namespace
}  // namespace vantrel
