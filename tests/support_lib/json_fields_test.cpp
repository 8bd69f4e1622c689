// The shared reader of JSON fields: the strict readers name the path of what
// is wrong, and "a number or a text holding one" reads by each leniency.
#include "support/json_fields.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {
namespace {

TEST(JsonFieldsTest, NumberInTextReadsByLeniency) {
  struct Case {
    const char* text;
    std::optional<double> whole, trimmed, leading;
  };
  const std::vector<Case> cases = {
      {"8", 8, 8, 8},
      {"-0.5", -0.5, -0.5, -0.5},
      {"1e2", 100, 100, 100},
      {" 8 ", std::nullopt, 8, 8},
      {"\t7\n", std::nullopt, 7, 7},
      {"8/10", std::nullopt, std::nullopt, 8},
      {" 9 points", std::nullopt, std::nullopt, 9},
      {"high", std::nullopt, std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt, std::nullopt},
      {"  ", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NumberInText(c.text, NumberLeniency::kWhole), c.whole);
    EXPECT_EQ(NumberInText(c.text, NumberLeniency::kTrimmed), c.trimmed);
    EXPECT_EQ(NumberInText(c.text, NumberLeniency::kLeading), c.leading);
  }
  struct WholeCase {
    const char* text;
    NumberLeniency leniency;
    std::optional<std::int64_t> number;
  };
  const std::vector<WholeCase> whole_cases = {
      {"42", NumberLeniency::kWhole, 42},
      {"-7", NumberLeniency::kWhole, -7},
      {"9223372036854775807", NumberLeniency::kWhole, 9223372036854775807},
      {"9223372036854775808", NumberLeniency::kWhole, std::nullopt},
      {"4.5", NumberLeniency::kWhole, std::nullopt},
      {" 42 ", NumberLeniency::kWhole, std::nullopt},
      {" 42 ", NumberLeniency::kTrimmed, 42},
      {"42px", NumberLeniency::kTrimmed, std::nullopt},
      {"42px", NumberLeniency::kLeading, 42},
  };
  for (const WholeCase& c : whole_cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(WholeNumberInText(c.text, c.leniency), c.number);
  }
  EXPECT_EQ(NumberOf(ordered_json(7), NumberLeniency::kWhole), 7);
  EXPECT_EQ(NumberOf(ordered_json(" 7"), NumberLeniency::kTrimmed), 7);
  EXPECT_EQ(NumberOf(ordered_json(true), NumberLeniency::kLeading), std::nullopt);
  EXPECT_EQ(NumberOf(ordered_json(nullptr), NumberLeniency::kLeading), std::nullopt);
}

struct Entry {
  std::string name;
  std::optional<bool> done;
  std::vector<std::string> tags;
};

Entry ReadEntry(const ordered_json& value, const JsonPath& path) {
  const ordered_json& object = ObjectAt(value, path);
  Entry entry;
  ReadField(object, "name", entry.name, path);
  ReadField(object, "done", entry.done, path);
  ReadField(object, "tags", entry.tags, path);
  return entry;
}

TEST(JsonFieldsTest, StrictReadersNameThePathOfWhatIsWrong) {
  const JsonPath root("entries.json");
  const Entry read = ReadEntry(
      ordered_json::parse(R"({"name": "a", "done": null, "tags": ["x", "y"]})"), root.Index(0));
  EXPECT_EQ(read.name, "a");
  EXPECT_EQ(read.done, std::nullopt);
  EXPECT_EQ(read.tags, (std::vector<std::string>{"x", "y"}));

  struct Case {
    const char* document;
    const char* message;
  };
  const std::vector<Case> cases = {
      {R"([])", "entries.json[0]: expected an object, not a list"},
      {R"({"tags": []})", "entries.json[0].name: missing"},
      {R"({"name": 5, "tags": []})", "entries.json[0].name: expected a text, not a number"},
      {R"({"name": "a", "done": "yes", "tags": []})",
       "entries.json[0].done: expected a boolean, not a text"},
      {R"({"name": "a", "tags": ["x", null]})",
       "entries.json[0].tags[1]: expected a text, not null"},
      {R"({"name": "a", "tags": {}})", "entries.json[0].tags: expected a list, not an object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document);
    try {
      ReadEntry(ordered_json::parse(c.document), root.Index(0));
      ADD_FAILURE() << "read without an error";
    } catch (const JsonFieldError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

TEST(JsonFieldsTest, MemberIsNullWhenMissing) {
  const ordered_json object = ordered_json::parse(R"({"a": 1, "b": null})");
  EXPECT_EQ(Member(object, "a"), 1);
  EXPECT_TRUE(Member(object, "b").is_null());
  EXPECT_TRUE(Member(object, "c").is_null());
  EXPECT_TRUE(Member(ordered_json::array({1}), "a").is_null());
}

}  // namespace
}  // namespace vantrel
