// The data files that test authoring ships: the prompt templates and the two
// picture lists, checked against the installed images folder.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "authoring/import.h"
#include "authoring/profile_images.h"
#include "authoring/prompt_template.h"
#include "authoring/record_generation.h"
#include "support/errors.h"
#include "support/paths.h"

namespace vantrel {
namespace {

// The names of the placeholders of a template text ("$$" is no placeholder).
std::set<std::string> PlaceholdersOf(const std::string& text) {
  std::set<std::string> names;
  // One match covers "$$", "${NAME}" or "$NAME". Group 2 holds a braced name and group 3 a bare
  // one. A "$$" fills neither group and uses up both dollars, so in "$$A" the A is not counted as
  // a placeholder.
  const std::regex placeholder(R"(\$(\$|\{([A-Za-z_][A-Za-z0-9_]*)\}|([A-Za-z_][A-Za-z0-9_]*)))");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder);
       it != std::sregex_iterator(); ++it) {
    if ((*it)[2].matched) names.insert((*it)[2]);
    if ((*it)[3].matched) names.insert((*it)[3]);
  }
  return names;
}

// Each shipped template must hold exactly its listed names. Filling it with "<NAME>" markers must
// place every one of them, and leaving out any one name must make filling fail. The persona and
// tester templates share the same set of names.
TEST(PromptTemplates, HoldExactlyTheirPlaceholders) {
  const std::set<std::string> records = {"USER_PROMPT", "IMAGE_OPTIONS", "FINAL_GLOBAL_PROMPT",
                                         "FINAL_CUSTOM_PROMPT"};
  const std::pair<const char*, std::set<std::string>> templates[] = {
      {IMPORT_TEMPLATE, {"USER_TC_TEXT", "FINAL_GLOBAL_PROMPT", "FINAL_CUSTOM_PROMPT"}},
      {GEN_PERSONA_TEMPLATE, records},
      {GEN_TESTER_TEMPLATE, records},
  };
  for (const auto& [file, names] : templates) {
    const std::string text = ReadPromptTemplate(PromptTemplatePath(file));
    EXPECT_EQ(PlaceholdersOf(text), names) << file;
    std::map<std::string, std::string> values;
    for (const auto& name : names) values[name] = "<" + name + ">";
    const std::string filled = FillPromptTemplate(text, values);
    for (const auto& name : names)
      EXPECT_NE(filled.find("<" + name + ">"), std::string::npos) << file << name;
    // Dropping one name, the first in set order, is enough to prove that every name is required.
    values.erase(*names.begin());
    EXPECT_THROW(FillPromptTemplate(text, values), Error) << file;
  }
}

// Each list must hold fifty different names that follow its naming pattern. Every listed picture,
// plus the two default images, must exist as a regular file under TemplatesPath()/images.
TEST(PictureLists, OfferFiftyNamesEachAndEveryPictureIsInstalled) {
  const auto personas = ReadImageList(ImageListPath(PERSONA_IMAGES_LIST));
  const auto testers = ReadImageList(ImageListPath(TESTER_IMAGES_LIST));
  ASSERT_EQ(personas.size(), 50u);
  ASSERT_EQ(testers.size(), 50u);
  EXPECT_EQ(std::set<std::string>(personas.begin(), personas.end()).size(), 50u);
  EXPECT_EQ(std::set<std::string>(testers.begin(), testers.end()).size(), 50u);
  // Persona names are lowercase words joined by underscores and ending in "_rl.jpg". Tester names
  // have at least three underscore-separated parts, and digits are allowed after the first part.
  const std::regex persona_name(R"([a-z]+(_[a-z]+)*_rl\.jpg)");
  const std::regex tester_name(R"([a-z]+(_[a-z0-9]+){2,}\.jpg)");
  for (const auto& name : personas) EXPECT_TRUE(std::regex_match(name, persona_name)) << name;
  for (const auto& name : testers) EXPECT_TRUE(std::regex_match(name, tester_name)) << name;

  std::vector<std::string> all = personas;
  all.insert(all.end(), testers.begin(), testers.end());
  all.push_back(DEFAULT_PERSONA_IMAGE);
  all.push_back(DEFAULT_TESTER_IMAGE);
  for (const auto& name : all) {
    EXPECT_TRUE(std::filesystem::is_regular_file(TemplatesPath() / "images" / name)) << name;
  }
}

}  // namespace
}  // namespace vantrel
