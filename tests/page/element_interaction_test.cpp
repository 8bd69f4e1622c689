// Element interaction in real Chromium on the fixture website.
#include "page/element_interaction.h"

#include <gtest/gtest.h>

#include "tests/page/capture_helpers.h"
#include "tests/support/browser_harness.h"

namespace vantrel {
namespace {

using testing::BrowserHarness;
using testing::ElementById;
using testing::MapOfPage;

// CLICK and SetText build the action_data objects that InteractWithElement reads by their type and
// value keys.
const ordered_json CLICK = {{"type", "click"}};

ordered_json SetText(const std::string& value) { return {{"type", "set_text"}, {"value", value}}; }

// Waiting for load lets the same-origin iframe's document exist before the page is mapped.
Task<void> OpenInteractionPage(PageSession& page) {
  co_await page.GoTo(BrowserHarness::Get().site().Url127() + "/capture/interaction.html");
  co_await page.WaitForLoadState("load");
}

// message defaults to nullopt, so a call that omits it also checks that no message was set.
void ExpectOutcome(const InteractionOutcome& outcome, const std::string& status,
                   const std::optional<std::string>& message = std::nullopt) {
  EXPECT_EQ(outcome.status, status);
  EXPECT_EQ(outcome.message, message);
}

TEST(InteractWithElementTest, LoginFormListIdsAreTheOnesInteractionFinds) {
  auto& harness = BrowserHarness::Get();
  harness.Run([&](PageSession& page) -> Task<void> {
    co_await page.GoTo(harness.site().Url127() + "/login.html");
    const NodeMap nodes = co_await MapOfPage(page, 0);
    std::vector<std::string> listed;
    for (const auto& [node_id, node] : nodes) {
      auto rendering = ToStr(*node);
      // Renderings starting with "[]" belong to nodes without a listed id, and a nullopt rendering
      // is skipped. What remains is the id-bearing list a reader of the page sees.
      if (rendering && rendering->rfind("[]", 0) != 0) listed.push_back(*rendering);
    }
    const auto& username = ElementById(nodes, "username");
    const auto& password = ElementById(nodes, "password");
    const std::string id = std::to_string(username.node_id);
    // The submit button is expected to be the mapped node that comes right after the password
    // input, so its id is password.node_id + 1.
    EXPECT_EQ(listed, (std::vector<std::string>{
                          "[" + std::to_string(username.node_id) +
                              R"(]<input id="username" name="username" type="text"></input>)",
                          "[" + std::to_string(password.node_id) +
                              R"(]<input id="password" name="password" type="password"></input>)",
                          "[" + std::to_string(password.node_id + 1) +
                              R"(]<button type="submit">Sign in</button>)"}));

    ExpectOutcome(co_await InteractWithElement(page, username, SetText("tester")), INTERACTION_OK);
    ExpectOutcome(co_await InteractWithElement(page, password, SetText("secret")), INTERACTION_OK);
    // The node map holds base nodes, so a cast is needed. EXPECT followed by co_return replaces
    // ASSERT, because ASSERT's return is not allowed in a coroutine.
    auto* button = dynamic_cast<const DomElementNode*>(nodes.at(password.node_id + 1).get());
    EXPECT_NE(button, nullptr);
    if (button == nullptr) co_return;
    ExpectOutcome(co_await InteractWithElement(page, *button, CLICK), INTERACTION_OK);
    co_await page.WaitForLoadState("load");
    // Polls at most 50 times 100 ms, about five seconds, for the form submit to leave the login
    // page.
    for (int i = 0; i < 50 && page.Url().find("/login") != std::string::npos; ++i) {
      co_await SleepFor(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(page.Url().find("/login.html"), std::string::npos) << page.Url();
  });
}

TEST(InteractWithElementTest, TypingReplacesTheValueWithInputAndChangeButNoKeyEvents) {
  BrowserHarness::Get().Run([&](PageSession& page) -> Task<void> {
    co_await OpenInteractionPage(page);
    const NodeMap nodes = co_await MapOfPage(page);
    const auto& username = ElementById(nodes, "username");

    ExpectOutcome(co_await InteractWithElement(page, username, SetText("new")), INTERACTION_OK);
    EXPECT_EQ(co_await page.Evaluate("document.getElementById('username').value"), "new");
    // The value is replaced, not appended, and the only events fired are focus, input, change and
    // blur, with no key events.
    EXPECT_EQ(co_await page.Evaluate("window.seenEvents"),
              json({"focus:username", "input:username", "change:username", "blur:username"}));

    // The event log is cleared so that the next check sees only the events from setting the empty
    // string.
    co_await page.Evaluate("window.seenEvents = []");
    // Setting an empty value still fires input and change.
    ExpectOutcome(co_await InteractWithElement(page, username, SetText("")), INTERACTION_OK);
    EXPECT_EQ(co_await page.Evaluate("document.getElementById('username').value"), "");
    EXPECT_EQ(co_await page.Evaluate("window.seenEvents"),
              json({"focus:username", "input:username", "change:username", "blur:username"}));

    // A contenteditable element is edited through its textContent, which is replaced as a whole.
    const auto& editor = ElementById(nodes, "editor");
    ExpectOutcome(co_await InteractWithElement(page, editor, SetText("Edited")), INTERACTION_OK);
    EXPECT_EQ(co_await page.Evaluate("document.getElementById('editor').textContent"), "Edited");
  });
}

// Nodes taken from the map carry their frame chain or shadow path, and interaction follows that
// path to reach the live element.
TEST(InteractWithElementTest, ReachesFramesAndShadowRoots) {
  BrowserHarness::Get().Run([&](PageSession& page) -> Task<void> {
    co_await OpenInteractionPage(page);
    const NodeMap nodes = co_await MapOfPage(page);
    const char* frame_doc = "document.getElementById('same-frame').contentDocument";
    const char* shadow = "document.getElementById('host').shadowRoot";

    ExpectOutcome(
        co_await InteractWithElement(page, ElementById(nodes, "frame-input"), SetText("in frame")),
        INTERACTION_OK);
    ExpectOutcome(co_await InteractWithElement(page, ElementById(nodes, "frame-button"), CLICK),
                  INTERACTION_OK);
    EXPECT_EQ(
        co_await page.Evaluate(std::string(frame_doc) + ".getElementById('frame-input').value"),
        "in frame");
    EXPECT_EQ(co_await page.Evaluate(std::string(frame_doc) +
                                     ".getElementById('frame-button').textContent"),
              "frame clicked");

    ExpectOutcome(co_await InteractWithElement(page, ElementById(nodes, "shadow-input"),
                                               SetText("in shadow")),
                  INTERACTION_OK);
    ExpectOutcome(co_await InteractWithElement(page, ElementById(nodes, "shadow-button"), CLICK),
                  INTERACTION_OK);
    EXPECT_EQ(co_await page.Evaluate(std::string(shadow) + ".getElementById('shadow-input').value"),
              "in shadow");
    EXPECT_EQ(co_await page.Evaluate(std::string(shadow) +
                                     ".getElementById('shadow-button').textContent"),
              "shadow clicked");
  });
}

TEST(InteractWithElementTest, RefusalsAndFailuresMapToTheirStatuses) {
  BrowserHarness::Get().Run([&](PageSession& page) -> Task<void> {
    co_await OpenInteractionPage(page);
    const NodeMap nodes = co_await MapOfPage(page);

    // Refusals based on what the element is come back as SKIP with a reason, while action data
    // without a type is a HARD_FAIL.
    ExpectOutcome(co_await InteractWithElement(page, ElementById(nodes, "agree"), SetText("x")),
                  INTERACTION_SKIP, "set_text not valid for input type: checkbox");
    ExpectOutcome(co_await InteractWithElement(page, ElementById(nodes, "plain-div"), SetText("x")),
                  INTERACTION_SKIP, "Element not text-editable");
    ExpectOutcome(
        co_await InteractWithElement(page, ElementById(nodes, "plain-div"), {{"type", "hover"}}),
        INTERACTION_SKIP, "Unsupported action type: hover");
    ExpectOutcome(
        co_await InteractWithElement(page, ElementById(nodes, "plain-div"), {{"value", "x"}}),
        INTERACTION_HARD_FAIL, "Missing or invalid action_data");

    // The map was taken before the removal, so the stale node's lookup fails and the result is
    // RETRY.
    co_await page.Evaluate("document.getElementById('doomed').remove()");
    ExpectOutcome(co_await InteractWithElement(page, ElementById(nodes, "doomed"), CLICK),
                  INTERACTION_RETRY, "Target element not found");

    // A copy of the frame button points at a ninth iframe that does not exist, and the message
    // names the missing frame XPath.
    DomElementNode missing_frame = ElementById(nodes, "frame-button");
    missing_frame.frame_chain = std::vector<std::string>{"/html/body/iframe[9]"};
    ExpectOutcome(co_await InteractWithElement(page, missing_frame, CLICK), INTERACTION_RETRY,
                  "Frame element not found: /html/body/iframe[9]");

    // The cross-origin frame's content is not in the map; its locator is.
    DomElementNode cross = ElementById(nodes, "frame-button");
    // Only the message prefix and the word cross-origin are pinned, because the rest of the
    // message can vary.
    cross.frame_chain = std::vector<std::string>{"/html/body/iframe[2]"};
    const InteractionOutcome outcome = co_await InteractWithElement(page, cross, CLICK);
    EXPECT_EQ(outcome.status, INTERACTION_HARD_FAIL);
    EXPECT_EQ(outcome.message.value_or("").rfind("Cannot access iframe: ", 0), 0u)
        << outcome.message.value_or("");
    EXPECT_NE(outcome.message.value_or("").find("cross-origin"), std::string::npos);
  });
}

// Navigation caused by the click must not be reported as a failure.
TEST(InteractWithElementTest, ALinkClickThatNavigatesIsOk) {
  BrowserHarness::Get().Run([&](PageSession& page) -> Task<void> {
    co_await OpenInteractionPage(page);
    const NodeMap nodes = co_await MapOfPage(page);
    ExpectOutcome(co_await InteractWithElement(page, ElementById(nodes, "nav-link"), CLICK),
                  INTERACTION_OK);
    // Polls up to about five seconds for the link's target page to load.
    for (int i = 0; i < 50 && page.Url().find("visibility.html") == std::string::npos; ++i) {
      co_await SleepFor(std::chrono::milliseconds(100));
    }
    EXPECT_NE(page.Url().find("/capture/visibility.html"), std::string::npos);
  });
}

}  // namespace
}  // namespace vantrel
