/*
 * Tests persona selection for a run: FilterPersonas takes one persona record and a
 * PersonaSelection (app name, label, then an include_not_set flag and an include_all flag) and
 * returns the record unchanged when it belongs to the run, or nothing when it does not.
 * SelectCustomPersonas applies that decision to every record of a personas object, keeping file
 * order, and refuses content that is not an object of object records. ExtractCustomPersonas reads
 * such a file from an optional path, returning nothing for no path and failing on a missing path,
 * a folder or malformed JSON.
 */
#include "authoring/persona_filter.h"

#include <gtest/gtest.h>

#include "support/errors.h"
#include "tests/support/test_files.h"

namespace vantrel {
namespace {

// A nullopt argument leaves the field out completely, which lets the cases tell a missing field
// apart from an empty one.
ordered_json Persona(std::optional<std::string> app_name, std::optional<std::string> label) {
  ordered_json persona = {{"key", "k"}, {"name", "Ada"}};
  if (app_name) persona["app_name"] = *app_name;
  if (label) persona["label"] = *label;
  return persona;
}

// A table row: its name for failure output, the persona, the run's selection, and whether the
// persona should be selected.
struct FilterCase {
  const char* name;
  ordered_json persona;
  PersonaSelection selection;
  bool selected;
};

TEST(FilterPersonas, DecidesWhetherAPersonaBelongsToTheRun) {
  // App and label must match exactly, including case. A persona whose app and label are missing,
  // empty or "not-set" counts as unset and is selected only with include_not_set, and only when
  // both are unset: a "not-set" app with label "home" is refused. STAR-APP-NAME and STAR-LABEL
  // match any value on their own side. include_all selects anything, even an empty object. A run
  // selecting "not-set" takes unset personas without the flag, while the APP/HOME defaults need
  // it.
  const std::vector<FilterCase> cases = {
      {"same app and label", Persona("shop", "cart"), {"shop", "cart"}, true},
      {"other app", Persona("blog", "cart"), {"shop", "cart"}, false},
      {"other app with include_not_set", Persona("blog", "cart"), {"shop", "cart", true}, false},
      {"other label", Persona("shop", "home"), {"shop", "cart"}, false},
      {"no app and label without include_not_set",
       Persona(std::nullopt, std::nullopt),
       {"shop", "cart"},
       false},
      {"no app and label with include_not_set",
       Persona(std::nullopt, std::nullopt),
       {"shop", "cart", true},
       true},
      {"empty app and label with include_not_set", Persona("", ""), {"shop", "cart", true}, true},
      {"recorded not-set with include_not_set",
       Persona("not-set", "not-set"),
       {"shop", "cart", true},
       true},
      {"not-set app, other label, include_not_set",
       Persona("not-set", "home"),
       {"shop", "cart", true},
       false},
      {"star app and star label", Persona("blog", "home"), {"STAR-APP-NAME", "STAR-LABEL"}, true},
      {"star app, other label", Persona("blog", "home"), {"STAR-APP-NAME", "cart"}, false},
      {"star label, same app", Persona("shop", "home"), {"shop", "STAR-LABEL"}, true},
      {"include_all", Persona("blog", "home"), {"shop", "cart", false, true}, true},
      {"include_all on a bare record", ordered_json::object(), {"shop", "cart", false, true}, true},
      {"run not-set selects personas without app",
       Persona(std::nullopt, std::nullopt),
       {"not-set", "not-set"},
       true},
      {"run not-set, persona with app",
       Persona("shop", std::nullopt),
       {"not-set", "not-set"},
       false},
      {"run defaults APP/HOME skip not-set personas",
       Persona("not-set", "not-set"),
       {"APP", "HOME"},
       false},
      {"run defaults APP/HOME with include_not_set",
       Persona("not-set", "not-set"),
       {"APP", "HOME", true},
       true},
      {"run defaults APP/HOME with include_all",
       Persona("not-set", "not-set"),
       {"APP", "HOME", false, true},
       true},
      {"names compare exactly", Persona("Shop", "cart"), {"shop", "cart"}, false},
  };
  for (const auto& test : cases) {
    auto result = FilterPersonas(test.persona, test.selection);
    EXPECT_EQ(result.has_value(), test.selected) << test.name;
    // A selected persona comes back equal to its input, unchanged.
    if (result) EXPECT_EQ(*result, test.persona) << test.name;
  }
}

// The records go in non-alphabetical key order, and each "key" field is overwritten to match its
// file key so that Keys reports the file keys.
ordered_json PersonasFile() {
  ordered_json file = ordered_json::object();
  file["zeta"] = Persona("shop", "cart");
  file["zeta"]["key"] = "zeta";
  file["alpha"] = Persona("blog", "cart");
  file["alpha"]["key"] = "alpha";
  file["mid"] = Persona(std::nullopt, std::nullopt);
  file["mid"]["key"] = "mid";
  file["last"] = Persona("shop", "cart");
  file["last"]["key"] = "last";
  return file;
}

// Collects each persona's "key" field, so the order of selected records can be compared.
std::vector<std::string> Keys(const std::vector<ordered_json>& personas) {
  std::vector<std::string> keys;
  for (const auto& persona : personas) keys.push_back(persona["key"]);
  return keys;
}

// shop/cart picks zeta and last. include_not_set adds mid in its file position between them. The
// two wildcards pick all four records. An empty file gives an empty list.
TEST(SelectCustomPersonas, KeepsFileOrderOfTheSelectedRecords) {
  auto file = PersonasFile();
  EXPECT_EQ(Keys(SelectCustomPersonas(file, {"shop", "cart"})),
            (std::vector<std::string>{"zeta", "last"}));
  EXPECT_EQ(Keys(SelectCustomPersonas(file, {"shop", "cart", true})),
            (std::vector<std::string>{"zeta", "mid", "last"}));
  EXPECT_EQ(Keys(SelectCustomPersonas(file, {"STAR-APP-NAME", "STAR-LABEL"})),
            (std::vector<std::string>{"zeta", "alpha", "mid", "last"}));
  EXPECT_TRUE(SelectCustomPersonas(ordered_json::object(), {"shop", "cart"}).empty());
}

// A top-level array is refused. A record that is plain text is refused as well, and the message
// names its key after ": ".
TEST(SelectCustomPersonas, RefusesContentThatIsNoPersonasFile) {
  EXPECT_THROW(
      SelectCustomPersonas(ordered_json::array({Persona("shop", "cart")}), {"shop", "cart"}),
      Error);
  ordered_json file = {{"a", "just text"}};
  try {
    SelectCustomPersonas(file, {"shop", "cart"});
    FAIL() << "a text record was accepted";
  } catch (const Error& failure) {
    EXPECT_NE(std::string(failure.what()).find(": a"), std::string::npos) << failure.what();
  }
}

// No path gives no personas. A missing file fails with the exact message below, and a folder or
// malformed JSON also fails.
TEST(ExtractCustomPersonas, ReadsTheFileOrNothing) {
  testing::TempDir dir;
  EXPECT_TRUE(ExtractCustomPersonas(std::nullopt, {"shop", "cart"}).empty());

  auto path = dir.path() / "custom_personas.json";
  // The file is written pretty-printed with dump(4), so reading it does not depend on a compact
  // layout.
  testing::WriteFile(path, PersonasFile().dump(4));
  EXPECT_EQ(Keys(ExtractCustomPersonas(path, {"shop", "cart"})),
            (std::vector<std::string>{"zeta", "last"}));

  try {
    ExtractCustomPersonas(dir.path() / "missing.json", {"shop", "cart"});
    FAIL() << "a missing file was accepted";
  } catch (const Error& failure) {
    EXPECT_EQ(std::string(failure.what()),
              "Custom personas file specified but does not exist or is not a file: " +
                  (dir.path() / "missing.json").string());
  }
  EXPECT_THROW(ExtractCustomPersonas(dir.path(), {"shop", "cart"}), Error);

  testing::WriteFile(path, "{not json");
  EXPECT_THROW(ExtractCustomPersonas(path, {"shop", "cart"}), Error);
}

}  // namespace
}  // namespace vantrel
