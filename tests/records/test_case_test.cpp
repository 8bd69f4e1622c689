// TestCase reads a test case of a tests file as generation writes it and
// writes it back byte for byte, keys of its own included; only a value that
// is no object is refused, naming its path.
#include "records/test_case.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/json_write.h"
#include "tests/records/fixture_text.h"

namespace vantrel {
namespace {

TEST(TestCaseTest, ReadsAndWritesTheFileAsItWas) {
  const std::string text = testing::RecordFixtureText("test_case.json");
  TestCase test_case;
  // This path is what an error message would start with.
  FromJson(ordered_json::parse(text), test_case, JsonPath("tests.json[0]"));
  EXPECT_EQ(test_case.Field("test_case_id"), "shop_cart_add_item");
  // Field gives a stored value with its own type: a number stays 0.9, and a null title stays null
  // rather than being dropped.
  EXPECT_EQ(test_case.Field("confidence"), 0.9);
  EXPECT_TRUE(test_case.Field("title").is_null());
  // Writing back must give the fixture text exactly, including every key the fixture holds.
  EXPECT_EQ(ToFileJson(ToJson(test_case)), text);
}

TEST(TestCaseTest, SetReplacesInPlaceAndAppendsNewKeys) {
  TestCase test_case;
  FromJson(ordered_json::parse(R"({"test_case_id": "a", "url": null, "test_steps": []})"),
           test_case, JsonPath("tests.json[0]"));
  // Set on a present key replaces it in place; a new key is appended after the last one.
  test_case.Set("url", "http://127.0.0.1:8000/");
  test_case.Set("key", "k");
  EXPECT_EQ(ToJson(test_case).dump(),
            R"({"test_case_id":"a","url":"http://127.0.0.1:8000/","test_steps":[],"key":"k"})");
}

TEST(TestCaseTest, AValueThatIsNoObjectNamesItsPath) {
  struct Case {
    ordered_json value;
    const char* message;
  };
  // A text, a list and null are each refused, with their kind named.
  const std::vector<Case> cases = {
      {"a test", "tests.json[3]: expected an object, not a text"},
      {ordered_json::array(), "tests.json[3]: expected an object, not a list"},
      {nullptr, "tests.json[3]: expected an object, not null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TestCase test_case;
    try {
      // Index(3) extends the path to "tests.json[3]", the prefix of each message.
      FromJson(c.value, test_case, JsonPath("tests.json").Index(3));
      ADD_FAILURE() << "read without an error";
    } catch (const JsonFieldError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

TEST(TestCaseTest, AListReadBackKeepsEveryEntryAndEmptiesThoseThatAreNoObject) {
  const ordered_json list = ordered_json::parse(
      R"([{"test_case_id": "a", "n": 1}, "not a test case", null, {"title": "b"}])");
  // TestCasesReadBack refuses no entry: one that is not an object becomes an empty test case, so
  // four entries in give four out, at the same positions.
  const std::vector<TestCase> test_cases = TestCasesReadBack(list);
  ASSERT_EQ(test_cases.size(), 4u);
  EXPECT_EQ(ToJson(test_cases[0]), list[0]);
  EXPECT_EQ(ToJson(test_cases[1]), ordered_json::object());
  EXPECT_EQ(ToJson(test_cases[2]), ordered_json::object());
  EXPECT_EQ(ToJson(test_cases[3]), list[3]);
  // Input that is not a list, whether an object, null or a text, gives no test cases rather than
  // an error.
  for (const char* not_a_list : {R"({"test_case_id": "a"})", "null", "\"a\""}) {
    EXPECT_TRUE(TestCasesReadBack(ordered_json::parse(not_a_list)).empty()) << not_a_list;
  }
}

}  // namespace
}  // namespace vantrel
