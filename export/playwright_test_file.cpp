/*
 * Writes the text of one Playwright test file from an exported test's recording. TestFileWriter
 * holds the test, the base origin, the test's address written relative to it, and a TsTexts built
 * from the test's values, that address and its variables. Every locator, template and page text
 * goes through that TsTexts, and its variables() after writing becomes the returned variable set.
 * Write first finds the last successful action. It then emits one test.step per recorded step,
 * with each action's lines and assertions of what each successful action changed. After a
 * validation comment it asserts the final page whole, and it prepends header comments, the import
 * and the parameter helper.
 */
#include "export/playwright_test_file.h"

#include <algorithm>
#include <vector>

#include "agent/default_actions.h"
#include "export/playwright_locator.h"
#include "export/playwright_text.h"
#include "page/element_interaction.h"
#include "support/json_fields.h"

namespace vantrel {
namespace {

// Comment lines are wrapped before this column.
constexpr std::size_t COMMENT_WIDTH = 80;
// Placeholder in recorded step texts, which Title replaces with url_text_.
constexpr const char* TEST_URL_TEXT = "${test url}";

// Added only when TsTexts reports variables. At test run time, an unset variable throws an error
// naming it.
constexpr const char* PARAMETER_HELPER =
    "// A parameter of the test, read from the environment (README.md lists them):\n"
    "// its value is never written into this file.\n"
    "function parameter(name: string): string {\n"
    "  const value = process.env[name];\n"
    "  if (value === undefined) throw new Error(`Set ${name} to run this test (see "
    "README.md).`);\n"
    "  return value;\n"
    "}\n";

// Greedy wrapping on single spaces; empty words are dropped, so runs of spaces collapse. A word
// longer than width stays whole on its own line. Example with width 10 and "aaa bbb cccc": "aaa
// bbb" is 7 long, adding "cccc" would make 12, so the lines are "aaa bbb" and "cccc".
std::vector<std::string> Wrapped(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t space = text.find(' ', at);
    const std::string word =
        text.substr(at, space == std::string::npos ? std::string::npos : space - at);
    at = space == std::string::npos ? text.size() : space + 1;
    if (word.empty()) continue;
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// text ending as a sentence does, so that another can follow it.
std::string Sentence(const std::string& text) {
  // Empty text stays empty, so a sentence added after it is not led by a lone period.
  if (text.empty() || text.back() == '.' || text.back() == '!' || text.back() == '?') return text;
  return text + ".";
}

bool IsCheckable(const ElementFingerprint& element) {
  return element.tag == "input" && (element.type == "checkbox" || element.type == "radio");
}

// std::binary_search needs labels sorted, so OutcomeLines relies on fingerprint labels being kept
// in sorted order.
bool Holds(const std::vector<std::string>& sorted, const std::string& label) {
  return std::binary_search(sorted.begin(), sorted.end(), label);
}

class TestFileWriter {
 public:
  TestFileWriter(const ExportedTest& test, const std::string& base_origin)
      : test_(test),
        base_origin_(base_origin),
        url_text_(RelativeUrl(test.url, base_origin)),
        texts_(test.values, url_text_, test.variables) {}

  PlaywrightTestFile Write() {
    // The test ends on the page its last action left, asserted whole; that
    // action's own assertions leave out what the end repeats.
    const RecordedAction* last_action = nullptr;
    for (const RecordedStep& step : test_.recording.steps) {
      for (const RecordedAction& action : step.actions) {
        if (action.status == INTERACTION_OK) last_action = &action;
      }
    }
    const std::vector<std::string> final_lines =
        last_action ? PageLines(last_action->after) : std::vector<std::string>();

    std::vector<std::string> body;
    for (std::size_t s = 0; s < test_.recording.steps.size(); ++s) {
      const RecordedStep& step = test_.recording.steps[s];
      // A blank line separates steps; the final loop writes empty lines without indentation.
      if (s > 0) body.push_back("");
      body.push_back("  await test.step(" + TsString(Title(step.text)) + ", async () => {");
      if (step.actions.empty()) body.push_back("    // No action: the page held as it was.");
      for (std::size_t a = 0; a < step.actions.size(); ++a) {
        const RecordedAction& action = step.actions[a];
        for (const std::string& line : ActionLines(action, NextTarget(s, a))) {
          body.push_back("    " + line);
        }
        // A failed action gets only its left-out comment and no assertions.
        if (action.status != INTERACTION_OK) continue;
        for (const std::string& line : OutcomeLines(action.before, action.after)) {
          const bool repeated =
              std::find(final_lines.begin(), final_lines.end(), line) != final_lines.end();
          // For the last action, lines already among the final page assertions are dropped.
          // Example: a title change asserted by both would appear only once, at the end.
          if (&action != last_action || !repeated) body.push_back("    " + line);
        }
      }
      body.push_back("  });");
    }
    // Without any successful action the file ends after its steps, with no validation comment or
    // final assertions.
    if (last_action) {
      body.push_back("");
      for (const std::string& line : ValidationComment()) body.push_back("  " + line);
      for (const std::string& line : final_lines) body.push_back("  " + line);
    }

    std::string text;
    for (const std::string& line : Comment(test_.name)) text += line + "\n";
    if (!test_.description.empty()) {
      for (const std::string& line : Comment(texts_.Referenced(test_.description)))
        text += line + "\n";
    }
    for (const std::string& line :
         Comment("Exported by Vantrel from a passing run of test " + test_.test_case_id + "."))
      text += line + "\n";
    text += "import { test, expect } from '@playwright/test';\n\n";
    // Checked after the body is built, since writing texts is what registers variables in texts_.
    if (!texts_.variables().empty()) text += std::string(PARAMETER_HELPER) + "\n";
    text += "test(" + TsString(texts_.Referenced(test_.name)) + ", async ({ page }) => {\n";
    for (const std::string& line : body) text += line.empty() ? "\n" : line + "\n";
    text += "});\n";
    // Read after every text has been written, so the set holds each variable the file uses.
    return {.text = std::move(text), .variables = texts_.variables()};
  }

 private:
  static std::vector<std::string> Comment(const std::string& text) {
    std::vector<std::string> lines;
    for (const std::string& line : Wrapped(TsCommentText(text), COMMENT_WIDTH))
      lines.push_back("// " + line);
    return lines;
  }

  // A step's title: its recorded text, the test's address as written here.
  std::string Title(std::string text) const {
    for (auto at = text.find(TEST_URL_TEXT); at != std::string::npos;
         at = text.find(TEST_URL_TEXT, at + url_text_.size())) {
      text.replace(at, std::string(TEST_URL_TEXT).size(), url_text_);
    }
    return text;
  }

  // The element of the next action that addresses one, which a scroll
  // before it brings into view.
  const ElementFingerprint* NextTarget(std::size_t step, std::size_t action) const {
    const auto& steps = test_.recording.steps;
    // Looks past the current action to the end of the recording; in later steps the search starts
    // at their first action.
    for (std::size_t s = step; s < steps.size(); ++s) {
      for (std::size_t a = s == step ? action + 1 : 0; a < steps[s].actions.size(); ++a) {
        if (steps[s].actions[a].target) return &*steps[s].actions[a].target;
      }
    }
    return nullptr;
  }

  std::string Param(const RecordedAction& action, const char* key) {
    const ordered_json& value = ValueOr(action.params, key, nullptr);
    // A plain string becomes a literal; an object with a string template goes through OfTemplate;
    // anything else becomes an empty literal.
    if (value.is_string()) return TsString(value.get<std::string>());
    if (value.is_object() && value.contains("template") && value["template"].is_string())
      return texts_.OfTemplate(value["template"].get<std::string>());
    return TsString("");
  }

  // The text of a parameter as recorded, with its references.
  static std::string ParamText(const RecordedAction& action, const char* key) {
    const ordered_json& value = ValueOr(action.params, key, nullptr);
    if (value.is_string()) return value.get<std::string>();
    // Keeps the template text unchanged, with its references unresolved, for KeysToPress and the
    // verify comment.
    if (value.is_object()) return FieldText(value, "template", "");
    return "";
  }

  std::vector<std::string> Located(const ElementFingerprint& element, const std::string& call) {
    const PlaywrightLocator locator = LocatorOf(element, texts_);
    std::vector<std::string> lines;
    // A selector's note is placed as a comment above the line that uses it.
    if (!locator.note.empty()) lines = Comment(locator.note);
    lines.push_back("await " + locator.expression + "." + call + ";");
    return lines;
  }

  std::vector<std::string> ActionLines(const RecordedAction& action,
                                       const ElementFingerprint* next_target) {
    const std::string& name = action.name;
    if (action.status != INTERACTION_OK) {
      return Comment("Left out: this " + name + " ended \"" + action.status +
                     "\" in the recording.");
    }
    if (name == "go_to_url") {
      const ordered_json& url = ValueOr(action.params, "url", nullptr);
      // A literal address is shortened against the base origin; a template goes through Param and
      // stays as TsTexts writes it.
      const std::string target = url.is_string()
                                     ? TsString(RelativeUrl(url.get<std::string>(), base_origin_))
                                     : Param(action, "url");
      return {"await page.goto(" + target + ");"};
    }
    if (name == "go_back") return {"await page.goBack();"};
    if (name == "go_forward") return {"await page.goForward();"};
    if (name == "click_element" && action.target) {
      const ElementFingerprint& element = *action.target;
      if (IsCheckable(element)) return Located(element, "check()");
      if (element.tag == "option") {
        const PlaywrightLocator option = LocatorOf(element, texts_);
        // A clicked option is chosen through the select that contains it, by the option's text.
        return {"await page.locator('select', { has: " + option.expression + " }).selectOption(" +
                texts_.OfPageText(element.text) + ");"};
      }
      return Located(element, "click()");
    }
    if (name == "input_text" && action.target)
      return Located(*action.target, "fill(" + Param(action, "text") + ")");
    if (name == "send_keys") {
      std::vector<std::string> lines;
      // Each key that KeysToPress yields is pressed separately, in order.
      for (const std::string& key : KeysToPress(ParamText(action, "keys")))
        lines.push_back("await page.keyboard.press(" + texts_.OfTemplate(key) + ");");
      return lines;
    }
    if (name == "scroll_down" || name == "scroll_up") {
      // A scroll becomes scrolling the next targeted element into view. Without one, it scrolls by
      // the recorded integer amount or a window height. Example: scroll_up with amount 300 gives
      // scrollBy(0, -(300)).
      if (next_target) return Located(*next_target, "scrollIntoViewIfNeeded()");
      const ordered_json& amount = ValueOr(action.params, "amount", nullptr);
      const std::string sign = name == "scroll_up" ? "-" : "";
      const std::string distance = amount.is_number_integer()
                                       ? std::to_string(amount.get<std::int64_t>())
                                       : std::string("window.innerHeight");
      return {"await page.evaluate(() => window.scrollBy(0, " + sign + "(" + distance + ")));"};
    }
    if (name == "wait")
      return Comment("The recording paused here: the assertions below wait for the page instead.");
    if (name == "verify") {
      std::vector<std::string> lines =
          Comment("Checked by the model when recorded: " + Sentence(ParamText(action, "text")) +
                  " The page it held on:");
      // The model's check is kept only as a comment; the page it held on is asserted in full.
      for (const std::string& line : PageLines(action.after)) lines.push_back(line);
      return lines;
    }
    if (name == "noop") return {};
    // Any other action name becomes a comment, so the file still compiles.
    return Comment("The recording's " + name + " has no Playwright counterpart.");
  }

  std::string UrlAssertion(const std::string& url) {
    // The shortened address still goes through OfPageText, the same path as other page text.
    return "await expect(page).toHaveURL(" + texts_.OfPageText(RelativeUrl(url, base_origin_)) +
           ");";
  }

  std::string TitleAssertion(const std::string& title) {
    return "await expect(page).toHaveTitle(" + texts_.OfPageText(title) + ");";
  }

  // A page lists a label once for all its elements (a "Delete" on every
  // row): one of them in view is what it recorded.
  static std::string Shown(const std::string& locator) {
    // first() keeps the assertion from failing when the label matches several elements.
    return "await expect(" + locator + ".first()).toBeVisible();";
  }

  // What the action changed: the address, the title, the elements that
  // appeared or vanished.
  std::vector<std::string> OutcomeLines(const PageFingerprint& before,
                                        const PageFingerprint& after) {
    std::vector<std::string> lines;
    // An address that became empty is not asserted. A title is asserted whenever it differs, even
    // when it becomes empty.
    if (!after.url.empty() && after.url != before.url) lines.push_back(UrlAssertion(after.url));
    if (after.title != before.title) lines.push_back(TitleAssertion(after.title));
    for (const std::string& label : after.labels) {
      if (Holds(before.labels, label)) continue;
      if (const auto locator = LabelLocatorOf(label, texts_)) lines.push_back(Shown(*locator));
    }
    // Labels present before and gone after are asserted hidden. As with appeared labels, fields
    // give no locator and no line.
    for (const std::string& label : before.labels) {
      if (Holds(after.labels, label)) continue;
      if (const auto locator = LabelLocatorOf(label, texts_))
        lines.push_back("await expect(" + *locator + ").toBeHidden();");
    }
    return lines;
  }

  // The page as a whole: its address, its title and its elements.
  std::vector<std::string> PageLines(const PageFingerprint& page) {
    std::vector<std::string> lines;
    if (!page.url.empty()) lines.push_back(UrlAssertion(page.url));
    // The title is asserted even when empty, unlike the address.
    lines.push_back(TitleAssertion(page.title));
    for (const std::string& label : page.labels) {
      if (const auto locator = LabelLocatorOf(label, texts_)) lines.push_back(Shown(*locator));
    }
    return lines;
  }

  std::vector<std::string> ValidationComment() const {
    // An absent validation is the nullopt that OptionalField gives for a missing or empty field.
    if (!test_.validation) {
      return Comment(
          "The test had no validation: it passed with its steps done. The page it ended on:");
    }
    return Comment("Validation, judged by the model when the test was recorded: " +
                   Sentence(texts_.Referenced(*test_.validation)) +
                   " The assertions below check the page it passed on.");
  }

  // test_ and base_origin_ are references, so the test and the origin string must outlive the
  // writer. PlaywrightTestFileOf keeps them inside one call.
  const ExportedTest& test_;
  const std::string& base_origin_;
  const std::string url_text_;
  TsTexts texts_;
};

}  // namespace

std::string RelativeUrl(const std::string& url, const std::string& base_origin) {
  if (base_origin.empty() || url.compare(0, base_origin.size(), base_origin) != 0) return url;
  const std::string rest = url.substr(base_origin.size());
  if (rest.empty()) return "/";
  if (rest[0] == '/' || rest[0] == '?' || rest[0] == '#') return rest[0] == '/' ? rest : "/" + rest;
  return url;  // another host that starts alike ("http://a:80" and "http://a:8080")
}

PlaywrightTestFile PlaywrightTestFileOf(const ExportedTest& test, const std::string& base_origin) {
  // The writer is a temporary, so the references it holds only need to live through this call.
  return TestFileWriter(test, base_origin).Write();
}

}  // namespace vantrel
