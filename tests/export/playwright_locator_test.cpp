// The locators of exported tests, from recorded fingerprints: what a person
// would write, the most robust kind first, a selector only as the last way.
#include "export/playwright_locator.h"

#include <gtest/gtest.h>

#include <functional>

namespace vantrel::testing {
namespace {

ElementFingerprint Element(std::string tag, std::string type = "") {
  return {.tag = std::move(tag), .type = std::move(type), .xpath = "/html/body/form/*[2]"};
}

// The element is taken by value, so each case's lambda changes only its own copy. The lambda sets
// just the fields that case is about, on top of the tag, type and xpath from Element.
ElementFingerprint With(ElementFingerprint element,
                        const std::function<void(ElementFingerprint&)>& change) {
  change(element);
  return element;
}

TEST(PlaywrightLocatorTest, TheMostRobustLocatorTheRecordingSupports) {
  struct Case {
    const char* what;
    ElementFingerprint element;
    std::string expression;
    // The loop reads a non-empty locator.note as the sign that a selector was chosen. Every role,
    // label or text case must therefore come back with an empty note.
    bool selector;  // a CSS or XPath selector, with a comment saying why
  };
  // The cases run in order of preference: a role with a name, then a label or placeholder, then
  // visible text, then the id, the name attribute and finally the xpath. In the id case with a
  // dot, a space and quotes, the expected text is an attribute selector. There the quote is
  // escaped for CSS, and that backslash is escaped again for the single-quoted TypeScript string.
  const std::vector<Case> cases = {
      {"a button by its text",
       With(Element("button", "submit"), [](auto& e) { e.text = "Sign in"; }),
       "page.getByRole('button', { name: 'Sign in', exact: true })", false},
      {"an icon button by its aria-label",
       With(Element("button"), [](auto& e) { e.label = "Close"; }),
       "page.getByRole('button', { name: 'Close', exact: true })", false},
      {"a link by its text",
       With(Element("a"),
            [](auto& e) {
              e.text = "Help";
              // The recorded href is what gives this anchor the link role. The next case has text
              // but no href, and it gets getByText instead.
              e.href = "/help";
            }),
       "page.getByRole('link', { name: 'Help', exact: true })", false},
      {"an anchor without an address by its text",
       With(Element("a"), [](auto& e) { e.text = "More"; }),
       "page.getByText('More', { exact: true })", false},
      {"a role attribute over the tag",
       With(Element("div"),
            [](auto& e) {
              e.role = "tab";
              // The explicit role attribute is used even though a div has no implicit role (RoleOf
              // gives nullopt for div in the next test), so a role locator is still possible.
              e.text = "Billing";
            }),
       "page.getByRole('tab', { name: 'Billing', exact: true })", false},
      {"a field by its label or placeholder",
       With(Element("input", "email"), [](auto& e) { e.label = "E-mail"; }),
       "page.getByLabel('E-mail', { exact: true }).or(page.getByPlaceholder('E-mail', { exact: "
       "true }))",
       false},
      {"a button whose label and text differ, by its text",
       With(Element("button"),
            [](auto& e) {
              e.label = "Sends the form";
              // With a label and a text that differ, the expected locator finds the element by its
              // text through getByText, not by getByRole with either name.
              e.text = "Send";
            }),
       "page.getByText('Send', { exact: true })", false},
      {"a plain element by its text", With(Element("span"), [](auto& e) { e.text = "Menu"; }),
       "page.getByText('Menu', { exact: true })", false},
      {"a field named only by its id",
       With(Element("input", "password"),
            [](auto& e) {
              e.id = "password";
              // A password input has no implicit role (see the next test) and nothing here gives a
              // label or text, so a selector is needed. Of id and name, the id is the one used.
              e.name = "pw";
            }),
       "page.locator('#password')", true},
      {"an id that is no CSS identifier",
       With(Element("input"), [](auto& e) { e.id = "user.name \"1\""; }),
       "page.locator('[id=\"user.name \\\\\"1\\\\\"\"]')", true},
      {"a field named only by its name attribute",
       With(Element("textarea"), [](auto& e) { e.name = "comment"; }),
       "page.locator('textarea[name=\"comment\"]')", true},
      {"an element with nothing that names it", Element("div"),
       "page.locator('xpath=/html/body/form/*[2]')", true},
  };
  // Constructed with no parameters and "/" as its second argument, so no text in these cases is
  // replaced by a parameter read.
  TsTexts texts({}, "/");
  for (const Case& c : cases) {
    const PlaywrightLocator locator = LocatorOf(c.element, texts);
    // The case description goes into the failure message, so a mismatch names its case.
    EXPECT_EQ(locator.expression, c.expression) << c.what;
    EXPECT_EQ(!locator.note.empty(), c.selector) << c.what;
  }
}

TEST(PlaywrightLocatorTest, ImplicitRolesOfTagsAndTypes) {
  // Each expectation is an optional, so 'no implicit role' is checked as nullopt. An input with no
  // type counts as a textbox, while a password input has no role at all.
  const std::vector<std::pair<ElementFingerprint, std::optional<std::string>>> cases = {
      {Element("input"), "textbox"},
      {Element("input", "search"), "searchbox"},
      {Element("input", "checkbox"), "checkbox"},
      {Element("input", "submit"), "button"},
      {Element("input", "number"), "spinbutton"},
      {Element("input", "password"), std::nullopt},
      {Element("select"), "combobox"},
      {Element("h2"), "heading"},
      {Element("div"), std::nullopt},
  };
  for (const auto& [element, role] : cases)
    EXPECT_EQ(RoleOf(element), role) << element.tag << " " << element.type;
}

TEST(PlaywrightLocatorTest, ListedElementsOfAPageOutsideFormFields) {
  // The parameter user with value tester makes any listed text that contains "tester" refer to it.
  // "Sign out tester" becomes the literal 'Sign out ' joined to parameter('TEST_USER').
  TsTexts texts({.parameters = {{"user", "tester"}}}, "/");
  EXPECT_EQ(LabelLocatorOf("button:Sign in", texts),
            "page.getByRole('button', { name: 'Sign in', exact: true })");
  EXPECT_EQ(LabelLocatorOf("a:Sign out tester", texts),
            "page.getByRole('link', { name: 'Sign out ' + parameter('TEST_USER'), exact: true })");
  // The tag is split off at the first colon only, so "Item: one" stays whole. An li gets no role
  // here, so getByText is used.
  EXPECT_EQ(LabelLocatorOf("li:Item: one", texts), "page.getByText('Item: one', { exact: true })");
  // A field's listed text may be its name, id or placeholder: nothing to assert by.
  EXPECT_EQ(LabelLocatorOf("input:username", texts), std::nullopt);
  // A select has the combobox role, yet no locator comes back, because a field's listed text is
  // not known to be its accessible name.
  EXPECT_EQ(LabelLocatorOf("select:country", texts), std::nullopt);
}

}  // namespace
}  // namespace vantrel::testing
