// How an exported Playwright Test file finds a recorded element: a locator
// as a person would write it, from the element's fingerprint, the most
// robust kind the fingerprint supports first (its role and accessible name,
// its label or placeholder, its text), and a CSS or XPath selector from its
// id, name or path only when nothing else identifies it.
#pragma once

#include <optional>
#include <string>

#include "agent/replay_fingerprint.h"
#include "export/playwright_text.h"

namespace vantrel {

struct PlaywrightLocator {
  std::string expression;  // e.g. page.getByRole('button', { name: 'Sign in', exact: true })
  // Why a selector stands where no user-facing locator could; empty otherwise.
  std::string note;
};

// The ARIA role of the element: its role attribute, else the one its tag
// and type imply; none for an element without one (a password field, a
// plain div).
std::optional<std::string> RoleOf(const ElementFingerprint& element);

// The locator of element, its texts as texts writes them.
PlaywrightLocator LocatorOf(const ElementFingerprint& element, TsTexts& texts);

// The locator of an element a page fingerprint lists ("button:Sign in"),
// for asserting that it appeared or vanished; none for a form field, whose
// listed text may be its name, id or placeholder alike.
std::optional<std::string> LabelLocatorOf(const std::string& page_label, TsTexts& texts);

}  // namespace vantrel
