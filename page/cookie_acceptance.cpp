#include "page/cookie_acceptance.h"

#include <optional>

#include "ai/ai_errors.h"
#include "ai/request.h"
#include "support/errors.h"

namespace vantrel {
namespace {

const std::string SKIPPED = "WARNING: Skipped the cookie banner acceptance: ";

std::string CookiePrompt() {
  return "Look at the screenshot of a web page. Does it show a cookie consent dialog or banner?\n"
         "If it does, write working vanilla JavaScript that finds the button or link that accepts "
         "the cookies by its visible text and clicks it. For example:\n"
         "document.evaluate(\"//button[contains(., 'Accept All')]\", document, null, "
         "XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue.click();\n"
         "The code is injected into the page through the browser automation's script "
         "evaluation, so escape every quote inside the script properly.\n"
         "If there is no cookie dialog, answer with has_cookie_dialog false and an empty script.\n"
         "Return only the JSON object, without markup, code fences or comments, in this shape:\n"
         "{\"has_cookie_dialog\": true or false, \"script\": \"JavaScript to run in the page\"}";
}

std::string ScriptText(const ordered_json& script) {
  if (script.is_string()) return script.get<std::string>();
  if (script.is_null()) return "";
  return script.dump();
}

// Clicks the first selector that works; quietly does nothing when none does.
Task<void> ClickFallbackSelector(PageSession& page) {
  for (const auto& selector : COOKIE_ACCEPT_SELECTORS) {
    try {
      co_await page.page().MainFrame().Click(selector, COOKIE_SELECTOR_TIMEOUT);
      co_return;
    } catch (const std::exception&) {
      // Not on this page, or not clickable: try the next one.
    }
  }
}

}  // namespace

Task<void> AcceptCookies(AiContext ai, PageSession& page, std::string screenshot, Log& log) {
  try {
    log.Write("Attempting to dismiss cookie dialog...");
    std::string why_nothing;
    std::optional<ordered_json> answer = co_await RequestObject(
        ai, CookiePrompt(), std::move(screenshot), {.log = &log, .failure = &why_nothing});
    if (!answer || !answer->contains("has_cookie_dialog") || !answer->contains("script")) {
      log.Write("Failed to process the LLM response for cookie dismissal ... skipping.");
      log.Warn(SKIPPED + (answer ? "the answer lacks has_cookie_dialog or script" : why_nothing));
      co_return;
    }
    const std::string script = ScriptText((*answer)["script"]);
    bool script_failed = false;
    try {
      // An empty script does nothing, so it is not sent to the page.
      if (!script.empty()) co_await page.Evaluate(script);
      log.Write("Successfully dismissed cookie dialog");
    } catch (const std::exception&) {
      script_failed = true;
    }
    if (script_failed) co_await ClickFallbackSelector(page);
  } catch (const CommandStopped&) {
    throw;  // a refused key or a spent budget ends the command, it is no skipped check
  } catch (const std::exception& failure) {
    log.Write("Failed to dismiss cookie.");
    log.OnError({.exp = &failure, .trace_info = TraceOf(failure)});
    log.Warn(SKIPPED + failure.what());
  }
}

}  // namespace vantrel
