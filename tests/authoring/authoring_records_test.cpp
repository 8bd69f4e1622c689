// The pure pieces of test authoring: strict prompt templates, test-case
// identifiers and keyed record files.
#include <gtest/gtest.h>

#include <set>

#include "authoring/case_ids.h"
#include "authoring/keyed_records.h"
#include "authoring/prompt_template.h"
#include "support/errors.h"
#include "support/json_write.h"
#include "tests/support/test_files.h"

namespace vantrel {
namespace {

// A "$$" turns into one "$", and inserted values are not scanned again, so "x$y" from A stays as
// it is. "$$$A" reads as an escaped dollar followed by $A, giving "$x$y". Unknown names, an
// unclosed brace, a lone "$" before a space or the end, empty braces and a name in the wrong case
// are all refused.
TEST(FillPromptTemplate, FillsKnownPlaceholdersAndRefusesOthers) {
  // The value of A holds a "$" on purpose, so that a second pass over the filled text would show
  // up as a failure.
  const std::map<std::string, std::string> values = {{"USER_PROMPT", "a shopper"}, {"A", "x$y"}};
  struct Case {
    const char* text;
    std::optional<std::string> filled;  // nothing: refused
  };
  const Case cases[] = {
      {"Hi $USER_PROMPT.", "Hi a shopper."},
      {"Hi ${USER_PROMPT}s", "Hi a shoppers"},
      {"cost: $$5 $A", "cost: $5 x$y"},  // values are not scanned again
      {"$$$A", "$x$y"},
      {"no placeholders", "no placeholders"},
      {"$OTHER here", std::nullopt},
      {"${USER_PROMPT", std::nullopt},
      {"5$ only", std::nullopt},
      {"${}", std::nullopt},
      {"$ A", std::nullopt},
      {"line\n$user_prompt", std::nullopt},  // names are case-sensitive
  };
  // Each case is checked separately, and its template text goes into the failure output so the
  // broken row is easy to find.
  for (const auto& test : cases) {
    if (test.filled) {
      EXPECT_EQ(FillPromptTemplate(test.text, values), *test.filled) << test.text;
    } else {
      EXPECT_THROW(FillPromptTemplate(test.text, values), Error) << test.text;
    }
  }
  try {
    FillPromptTemplate("one\ntwo $NAME", values);
    // FAIL is only reached when no Error was thrown.
    FAIL();
  } catch (const Error& failure) {
    EXPECT_EQ(std::string(failure.what()), "Unknown placeholder $NAME in prompt template, line 2.");
  }
}

// The identifiers of one set, as the AI gave them (null: no key at all).
std::vector<ordered_json> AssignAll(const std::vector<ordered_json>& given) {
  // A single TestCaseIds object handles the whole set, so duplicates are found across the Assign
  // calls and not only inside one case.
  TestCaseIds ids;
  std::vector<ordered_json> test_cases;
  for (const auto& id : given) {
    TestCase test_case;
    test_case.Set("test_case_name", "n");
    // A discarded value means "no key at all", which keeps a missing identifier apart from a JSON
    // null one.
    if (!id.is_discarded()) test_case.Set("test_case_id", id);
    ids.Assign(test_case);
    test_cases.push_back(ToJson(test_case));
  }
  return test_cases;
}

// Repeats get "_1", then "_2". Fifty x's are cut to forty, and a second cut value that collides
// gets "_1" after the cut. "search_basic_1" sent by the AI is already taken by the generated one,
// so it becomes "search_basic_1_1". The field tc_case_id_ai keeps the raw value the AI gave.
TEST(TestCaseIds, NormaliseAndKeepTheAisValue) {
  const std::string fifty(50, 'x');
  const auto missing = ordered_json(ordered_json::value_t::discarded);
  const auto cases = AssignAll({"search_basic", "search_basic", fifty, fifty, "search_basic",
                                "search_basic_1", missing, "", nullptr, 42, "../up"});
  // Only the first six results have a predictable identifier; the ones after that are checked one
  // by one below.
  const std::vector<std::string> expected = {"search_basic",       "search_basic_1",
                                             std::string(40, 'x'), std::string(40, 'x') + "_1",
                                             "search_basic_2",     "search_basic_1_1"};
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(cases[i]["test_case_id"], expected[i]) << i;
  EXPECT_EQ(cases[0]["tc_case_id_ai"], "search_basic");
  EXPECT_EQ(cases[2]["tc_case_id_ai"], fifty);
  // Missing, empty and null identifiers get a random one; the AI's value stays.
  for (std::size_t i : {6u, 7u, 8u}) {
    // Generated identifiers are 22 characters long.
    EXPECT_EQ(cases[i]["test_case_id"].get<std::string>().size(), 22u) << i;
  }
  EXPECT_TRUE(cases[6]["tc_case_id_ai"].is_null());
  EXPECT_EQ(cases[7]["tc_case_id_ai"], "");
  EXPECT_TRUE(cases[8]["tc_case_id_ai"].is_null());
  // Two generated identifiers differ, so random ones do not collide with each other here.
  EXPECT_NE(cases[6]["test_case_id"], cases[7]["test_case_id"]);
  // A number is turned into its text, while the AI field keeps the number as a number.
  EXPECT_EQ(cases[9]["test_case_id"], "42");
  EXPECT_EQ(cases[9]["tc_case_id_ai"], 42);
  EXPECT_EQ(cases[10]["test_case_id"], "../up");  // folders go through TestCaseFolderName
}

// Forty-five two-byte "é" make 90 bytes. Cutting to 40 characters keeps 40 whole characters, which
// is 80 bytes, so no character is split. A shorter text comes back as it is.
TEST(TestCaseIds, CutCountsCharactersNotBytes) {
  std::string accented;
  for (int i = 0; i < 45; ++i) accented += "\xC3\xA9";  // é
  EXPECT_EQ(CutToCharacters(accented, 40).size(), 80u);
  EXPECT_EQ(CutToCharacters("short", 40), "short");
}

// When the key is already taken, the record gets a fresh 22-character key, its own "key" field is
// rewritten to match, and the old record is left alone. A free key is used as given, and a record
// with no key gets a fresh one.
TEST(KeyedRecords, NewRecordsNeverReplaceExistingOnes) {
  ordered_json records = {{"taken", {{"key", "taken"}, {"name", "old"}}}};
  auto key = AddUnderFreshKey(records, {{"key", "taken"}, {"name", "new"}});
  ASSERT_TRUE(key);
  EXPECT_NE(*key, "taken");
  EXPECT_EQ(key->size(), 22u);
  EXPECT_EQ(records["taken"]["name"], "old");
  EXPECT_EQ(records[*key]["name"], "new");
  EXPECT_EQ(records[*key]["key"], *key);
  EXPECT_EQ(*AddUnderFreshKey(records, {{"key", "free"}}), "free");
  // The three entries are "taken", the fresh key and "free".
  EXPECT_EQ(records.size(), 3u);
  auto unkeyed = AddUnderFreshKey(records, {{"name", "no key"}});
  ASSERT_TRUE(unkeyed);
  EXPECT_EQ(unkeyed->size(), 22u);
}

// A missing file and an empty file both load as an empty object. An array, a bare string and
// broken JSON all throw, and the message contains both the label given and the path.
TEST(KeyedRecords, LoadsObjectsOnlyAndWritesAtomically) {
  testing::TempDir dir;
  const auto path = dir.path() / "tests.json";
  EXPECT_EQ(LoadKeyedRecords(path), ordered_json::object());  // missing
  testing::WriteFile(path, "");
  EXPECT_EQ(LoadKeyedRecords(path), ordered_json::object());  // empty
  for (const char* bad : {"[1, 2]", "\"text\"", "{broken"}) {
    testing::WriteFile(path, bad);
    try {
      LoadKeyedRecords(path, "Tests file");
      ADD_FAILURE() << bad;
    } catch (const Error& failure) {
      EXPECT_NE(std::string(failure.what()).find("Tests file"), std::string::npos)
          << failure.what();
      EXPECT_NE(std::string(failure.what()).find(path.string()), std::string::npos)
          << failure.what();
    }
  }
  // The keys are put in non-alphabetical order ("b" before "a") so that a sorted reload would show
  // up, and the "é" checks non-ASCII text.
  const ordered_json records = {{"b", {{"key", "b"}}},
                                {"a", {{"key", "a"}, {"text", "caf\u00e9"}}}};
  WriteJsonFile(path, records);
  // The file on disk holds exactly the ToFileJson form of the records.
  EXPECT_EQ(testing::ReadFile(path), ToFileJson(records));
  EXPECT_EQ(LoadKeyedRecords(path).dump(), records.dump());  // file order kept
  std::set<std::string> names;
  // After the write only the target file remains, with no temporary file next to it.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.insert(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::set<std::string>{"tests.json"}) << "no temporary file is left";
  // A folder in the way: the write fails and the temporary file is gone too.
  EXPECT_ANY_THROW(WriteJsonFile(dir.path(), records));
  // The one remaining entry is tests.json from the earlier write.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

}  // namespace
}  // namespace vantrel
