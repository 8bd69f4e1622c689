// AcceptCookies in Chromium on the fixture website's cookie banners, with the
// fake AI service writing the script.
#include "page/cookie_acceptance.h"

#include <gtest/gtest.h>

#include "ai/request.h"
#include "tests/support/browser_harness.h"
#include "tests/support/fake_ai_client.h"

namespace vantrel {
namespace {

using testing::BrowserHarness;
using testing::FakeAiClient;
using testing::RecordingLog;

ordered_json CookieAnswer(bool has_dialog, const std::string& script) {
  return {{"match", "cookie consent"},
          {"answer", {{"has_cookie_dialog", has_dialog}, {"script", script}}}};
}

const char* const THROWING_SCRIPT = "throw new Error('no banner found by the script')";

// Runs AcceptCookies on a fixture page; returns whether the banner is gone.
bool AcceptOn(FakeAiClient& ai, const std::string& path, RecordingLog& log) {
  bool gone = false;
  auto& harness = BrowserHarness::Get();
  harness.Run([&](PageSession& page) -> Task<void> {
    co_await page.GoTo(harness.site().Url127() + path);
    co_await page.WaitForLoadState("load");
    co_await AcceptCookies(ai.Context(), page, co_await page.Screenshot(), log);
    gone = (co_await page.Evaluate("document.getElementById('banner') === null")).get<bool>();
  });
  return gone;
}

// One fake service per test: it takes seconds to stop while the browser
// loop keeps its connection, so each test answers from a sequence of rules.
TEST(AcceptCookiesTest, RunsTheAnswersScriptAndSkipsBadAnswers) {
  auto once = [](ordered_json rule) {
    rule["times"] = 1;
    return rule;
  };
  FakeAiClient ai(
      {once(CookieAnswer(true,
                         "document.evaluate(\"//button[contains(., 'Accept')]\", document, "
                         "null, XPathResult.FIRST_ORDERED_NODE_TYPE, null)"
                         ".singleNodeValue.click()")),
       once(CookieAnswer(false, "")),
       once({{"match", "cookie consent"}, {"answer", {{"has_cookie_dialog", true}}}})});
  {
    SCOPED_TRACE("a script that clicks the accept button");
    RecordingLog log;
    EXPECT_TRUE(AcceptOn(ai, "/cookies/consent-dialog.html", log));
    EXPECT_TRUE(log.Wrote("Attempting to dismiss cookie dialog..."));
    EXPECT_TRUE(log.Wrote("Successfully dismissed cookie dialog"));
  }
  {
    SCOPED_TRACE("no dialog and an empty script");
    RecordingLog log;
    EXPECT_FALSE(AcceptOn(ai, "/cookies/button-id.html", log));
    EXPECT_TRUE(log.Wrote("Successfully dismissed cookie dialog"));
  }
  {
    SCOPED_TRACE("an answer without a script");
    RecordingLog log;
    EXPECT_FALSE(AcceptOn(ai, "/cookies/button-id.html", log));
    EXPECT_TRUE(log.Wrote("Failed to process the LLM response for cookie dismissal ... skipping."));
    EXPECT_FALSE(log.Wrote("Successfully dismissed cookie dialog"));
  }
  EXPECT_EQ(ai.Requests().size(), 3u);
}

TEST(AcceptCookiesTest, AThrowingScriptFallsBackToTheFiveSelectors) {
  FakeAiClient ai({CookieAnswer(true, THROWING_SCRIPT)});
  const char* pages[] = {"/cookies/button-id.html", "/cookies/button-class.html",
                         "/cookies/text-accept.html", "/cookies/text-allow.html",
                         "/cookies/aria-label.html"};
  for (const char* path : pages) {
    SCOPED_TRACE(path);
    RecordingLog log;
    EXPECT_TRUE(AcceptOn(ai, path, log));
    EXPECT_FALSE(log.Wrote("Successfully dismissed cookie dialog"));
    EXPECT_FALSE(log.Wrote("Failed to dismiss cookie."));
  }

  SCOPED_TRACE("a page without any accept button");
  RecordingLog log;
  // The five tries end quietly: the banner stays and nothing is reported.
  EXPECT_FALSE(AcceptOn(ai, "/capture/no-accept.html", log));
  EXPECT_FALSE(log.Wrote("Failed to dismiss cookie."));
  EXPECT_TRUE(log.errors.empty());
}

}  // namespace
}  // namespace vantrel
