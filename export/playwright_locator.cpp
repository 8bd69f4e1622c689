/*
 * Builds the Playwright locator expression for a recorded element fingerprint. RoleOf takes the
 * ARIA role from the role attribute, or from the tag and input type. LocatorOf tries, in order:
 * getByRole named by label or text, getByLabel or getByPlaceholder for a field, getByText,
 * getByLabel or getByTitle, then an id or name CSS selector, and finally the XPath. Only the last
 * three carry a note. Every piece of page text goes through the caller's TsTexts. LabelLocatorOf
 * does the same for the "tag:text" labels of page fingerprints, which feed the appear and vanish
 * assertions.
 */
#include "export/playwright_locator.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace vantrel {
namespace {

// Roles whose accessible name is the element's text unless an aria-label
// replaces it.
constexpr std::array<std::string_view, 8> NAMED_BY_CONTENT = {
    "button", "link", "option", "heading", "menuitem", "tab", "checkbox", "radio"};

// Decided by tag alone, so a checkbox input counts as a field as well. LocatorOf then keeps it out
// of role locators.
bool IsField(const ElementFingerprint& element) {
  return element.tag == "input" || element.tag == "textarea" || element.tag == "select";
}

// An input without a type attribute behaves as a text input and gets textbox. For checkbox and
// radio, the role is the type itself.
std::optional<std::string> InputRole(const std::string& type) {
  if (type.empty() || type == "text" || type == "email" || type == "tel" || type == "url")
    return "textbox";
  if (type == "search") return "searchbox";
  if (type == "checkbox" || type == "radio") return type;
  if (type == "number") return "spinbutton";
  if (type == "range") return "slider";
  if (type == "submit" || type == "button" || type == "reset" || type == "image") return "button";
  return std::nullopt;  // password, file, date and the like have none
}

// Accepts only what can be written as "#id" without escaping: ASCII letters, digits, '-' and '_',
// not starting with a digit or '-'. Example: "main-nav" gives "#main-nav", while "1st" falls back
// to [id="1st"].
bool IsIdentifier(const std::string& text) {
  if (text.empty() || (text[0] >= '0' && text[0] <= '9') || text[0] == '-') return false;
  for (char c : text) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_';
    if (!plain) return false;
  }
  return true;
}

// A CSS attribute value in double quotes.
std::string CssValue(const std::string& text) {
  // Only '"' and '\' are escaped, with a backslash. Example: a"b becomes "a\"b".
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string Exact(const std::string& expression) { return expression + ", { exact: true }"; }

std::string ByRole(const std::string& role, const std::string& name) {
  // name is already a TypeScript expression from TsTexts, so it is inserted as it stands rather
  // than quoted again.
  return "page.getByRole(" + TsString(role) + ", { name: " + name + ", exact: true })";
}

}  // namespace

std::optional<std::string> RoleOf(const ElementFingerprint& element) {
  // A role attribute may list several space-separated roles, and only the first is used. Example:
  // "switch checkbox" gives "switch".
  if (!element.role.empty()) return element.role.substr(0, element.role.find(' '));
  const std::string& tag = element.tag;
  if (tag == "button") return "button";
  // An anchor without href has no link role.
  if (tag == "a") return element.href.empty() ? std::nullopt : std::optional<std::string>("link");
  if (tag == "select") return "combobox";
  if (tag == "textarea") return "textbox";
  if (tag == "option") return "option";
  if (tag == "img") return "img";
  if (tag.size() == 2 && tag[0] == 'h' && tag[1] >= '1' && tag[1] <= '6') return "heading";
  if (tag == "input") return InputRole(element.type);
  return std::nullopt;
}

PlaywrightLocator LocatorOf(const ElementFingerprint& element, TsTexts& texts) {
  const std::optional<std::string> role = RoleOf(element);
  const bool by_content = role && std::find(NAMED_BY_CONTENT.begin(), NAMED_BY_CONTENT.end(),
                                            *role) != NAMED_BY_CONTENT.end();
  // The recording keeps one label (the aria-label, else the placeholder,
  // title or alt): beside a differing text it may be either name.
  const bool label_is_name = element.text.empty() || element.label == element.text;
  // Fields are left to the label and placeholder locator below, even when they have a role.
  if (role && !IsField(element)) {
    if (!element.label.empty() && label_is_name)
      return {ByRole(*role, texts.OfPageText(element.label)), ""};
    if (by_content && element.label.empty() && !element.text.empty())
      return {ByRole(*role, texts.OfPageText(element.text)), ""};
  }
  if (!element.label.empty() && IsField(element)) {
    // A field's label is its aria-label or its placeholder: either finds it.
    const std::string label = texts.OfPageText(element.label);
    // The recording does not say whether the label came from aria-label or placeholder, so the two
    // locators are joined with or().
    return {"page.getByLabel(" + Exact(label) + ").or(page.getByPlaceholder(" + Exact(label) + "))",
            ""};
  }
  if (!element.text.empty())
    return {"page.getByText(" + Exact(texts.OfPageText(element.text)) + ")", ""};
  // A label that is neither a field's label nor a role name: either an aria-label or a title finds
  // it.
  if (!element.label.empty()) {
    const std::string label = texts.OfPageText(element.label);
    return {"page.getByLabel(" + Exact(label) + ").or(page.getByTitle(" + Exact(label) + "))", ""};
  }
  if (!element.id.empty()) {
    const std::string selector =
        IsIdentifier(element.id) ? "#" + element.id : "[id=" + CssValue(element.id) + "]";
    return {"page.locator(" + TsString(selector) + ")",
            "Nothing the user sees names this element: found by its id."};
  }
  if (!element.name.empty()) {
    return {"page.locator(" + TsString(element.tag + "[name=" + CssValue(element.name) + "]") + ")",
            "Nothing the user sees names this element: found by its name attribute."};
  }
  // Last resort when the fingerprint has no text, label, id or name.
  return {"page.locator(" + TsString("xpath=" + element.xpath) + ")",
          "Nothing names this element: found by its place in the page, which a change of "
          "layout breaks."};
}

std::optional<std::string> LabelLocatorOf(const std::string& page_label, TsTexts& texts) {
  // Splits at the first colon, so colons in the text are kept. Example: "a:Next: page" gives tag
  // "a" and text "Next: page". A label without a colon gives none.
  const std::size_t colon = page_label.find(':');
  if (colon == std::string::npos) return std::nullopt;
  const std::string tag = page_label.substr(0, colon);
  const std::string name = texts.OfPageText(page_label.substr(colon + 1));
  // Checked after OfPageText has already run on the text.
  if (tag == "input" || tag == "textarea" || tag == "select") return std::nullopt;
  if (tag == "button") return ByRole("button", name);
  if (tag == "a") return ByRole("link", name);
  // Any other tag, such as a heading or img, is found by its exact text.
  return "page.getByText(" + Exact(name) + ")";
}

}  // namespace vantrel
