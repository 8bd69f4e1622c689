// The controller's actions in real Chromium on fixture pages, with element
// ids taken from a real capture of the page.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "agent/action_runner.h"
#include "page/dom_extraction.h"
#include "page/element_interaction.h"
#include "tests/browser/browser_test_support.h"
#include "tests/page/capture_helpers.h"
#include "tests/support/browser_harness.h"
#include "tests/support/fake_ai_client.h"

namespace vantrel {
namespace {

using testing::BrowserHarness;
using testing::ElementById;

struct Snapshot {
  PageData page_data;
  NodeMap node_map;
};

// What the agent saw: the viewport screenshot and the elements in view.
Task<Snapshot> Capture(PageSession& page) {
  Snapshot snapshot;
  snapshot.page_data = co_await ExtractContent(page, false, 0);
  snapshot.node_map = GetMapping(snapshot.page_data);
  co_return snapshot;
}

// The AI of the actions that never ask it: a fake that answers {}.
AiContext NoAi() {
  static testing::FakeAiClient fake({});
  return fake.Context();
}

Task<ActionResult> Act(PageSession& page, const Snapshot& snapshot, const std::string& name,
                       std::optional<ordered_json> params, ActionInput prompt_input = {},
                       std::optional<AiContext> ai = std::nullopt) {
  static const Controller controller;
  const ActionContext ctx{.page = page,
                          .node_map = snapshot.node_map,
                          .page_data = snapshot.page_data,
                          .prompt_input = std::move(prompt_input),
                          .ai = ai ? *ai : NoAi()};
  co_return co_await controller.Act(name, params, ctx);
}

Task<void> Open(PageSession& page, const std::string& path) {
  co_await page.GoTo(BrowserHarness::Get().site().Url127() + path);
  co_await page.WaitForLoadState("load");
}

void ExpectResult(const ActionResult& result, const std::string& status,
                  const std::optional<std::string>& reason) {
  EXPECT_EQ(result.status, status);
  EXPECT_EQ(result.reason, reason);
}

bool StartsWith(const std::optional<std::string>& text, const std::string& prefix) {
  return text && text->rfind(prefix, 0) == 0;
}

int Id(const Snapshot& snapshot, const std::string& element_id) {
  return ElementById(snapshot.node_map, element_id).node_id;
}

TEST(ActionsTest, UnknownActionsAndInvalidParametersComeBackAsSkip) {
  BrowserHarness::Get().Run([&](PageSession& page) -> Task<void> {
    co_await Open(page, "/actions/controls.html");
    const Snapshot snapshot = co_await Capture(page);

    ExpectResult(co_await Act(page, snapshot, "teleport", ordered_json::object()), INTERACTION_SKIP,
                 "teleport failed: Action teleport not found");
    const ActionResult fractional = co_await Act(
        page, snapshot, "click_element", ordered_json{{"index", Id(snapshot, "counter") + 0.5}});
    EXPECT_EQ(fractional.status, INTERACTION_SKIP);
    EXPECT_TRUE(StartsWith(fractional.reason, "click_element failed: "))
        << fractional.reason.value_or("");
    const ActionResult missing = co_await Act(page, snapshot, "input_text", std::nullopt);
    EXPECT_EQ(missing.status, INTERACTION_SKIP);
    EXPECT_TRUE(StartsWith(missing.reason, "input_text failed: ")) << missing.reason.value_or("");
    EXPECT_EQ(co_await page.Evaluate("window.clicks"), 0);

    // Only fail may end with hard_fail.
    ExpectResult(co_await Act(page, snapshot, "fail", ordered_json{{"text", "Cart is empty"}}),
                 INTERACTION_HARD_FAIL, "Cart is empty");
    ExpectResult(co_await Act(page, snapshot, "fail", std::nullopt), INTERACTION_HARD_FAIL,
                 std::nullopt);
  });
}

TEST(ActionsTest, ClickElementActsOnTheNodeOfTheIndex) {
  BrowserHarness::Get().Run([&](PageSession& page) -> Task<void> {
    co_await Open(page, "/actions/controls.html");
    Snapshot snapshot = co_await Capture(page);
    const int counter = Id(snapshot, "counter");

    ExpectResult(co_await Act(page, snapshot, "click_element",
                              ordered_json{{"index", std::to_string(counter)}}),
                 INTERACTION_OK, std::nullopt);
    EXPECT_EQ(co_await page.Evaluate("window.clicks"), 1);
    ExpectResult(co_await Act(page, snapshot, "click_element", ordered_json{{"index", counter}}),
                 INTERACTION_OK, std::nullopt);
    EXPECT_EQ(co_await page.Evaluate("window.clicks"), 2);

    const int untracked = snapshot.node_map.rbegin()->first + 1000;
    ExpectResult(co_await Act(page, snapshot, "click_element", ordered_json{{"index", untracked}}),
                 INTERACTION_RETRY,
                 "Index " + std::to_string(untracked) +
                     " - DOM has changed and element is no longer being tracked, please retry.");

    for (const char* uploader : {"upload-label", "upload"}) {
      const int index = Id(snapshot, uploader);
      ExpectResult(
          co_await Act(page, snapshot, "click_element", ordered_json{{"index", index}}),
          INTERACTION_SKIP,
          "Index " + std::to_string(index) +
              " - has an element which opens file upload dialog. Currently this is not allowed ... "
              "skipping.");
    }

    // Located through the cross-origin frame, the click is a hard failure
    // of the page; the controller reports it as a skip.
    auto* inside_frame = dynamic_cast<DomElementNode*>(snapshot.node_map.at(counter).get());
    EXPECT_NE(inside_frame, nullptr);
    if (inside_frame == nullptr) co_return;
    inside_frame->frame_chain = std::vector<std::string>{"/html/body/iframe[1]"};
    const ActionResult blocked =
        co_await Act(page, snapshot, "click_element", ordered_json{{"index", counter}});
    EXPECT_EQ(blocked.status, INTERACTION_SKIP);
    EXPECT_TRUE(StartsWith(blocked.reason, "Cannot access iframe: "))
        << blocked.reason.value_or("");
    EXPECT_EQ(co_await page.Evaluate("window.clicks"), 2);
  });
}

TEST(ActionsTest, InputTextReplacesTheValue) {
  BrowserHarness::Get().Run([&](PageSession& page) -> Task<void> {
    co_await Open(page, "/actions/controls.html");
    const Snapshot snapshot = co_await Capture(page);
    const int name = Id(snapshot, "name");

    ExpectResult(
        co_await Act(page, snapshot, "input_text", ordered_json{{"index", name}, {"text", ""}}),
        INTERACTION_RETRY, "No input provided for text entry.");
    ExpectResult(
        co_await Act(page, snapshot, "input_text", ordered_json{{"index", -1}, {"text", "x"}}),
        INTERACTION_RETRY,
        "Index -1 - DOM has changed and element is no longer being tracked, please retry.");
    EXPECT_EQ(co_await page.Evaluate("document.getElementById('name').value"), "old");

    ExpectResult(co_await Act(page, snapshot, "input_text",
                              ordered_json{{"index", std::to_string(name)}, {"text", "Zoë"}}),
                 INTERACTION_OK, std::nullopt);
    EXPECT_EQ(co_await page.Evaluate("document.getElementById('name').value"), "Zoë");
  });
}

TEST(ActionsTest, NavigationActionsIgnoreExtraParameters) {
  auto& harness = BrowserHarness::Get();
  harness.Run([&](PageSession& page) -> Task<void> {
    const std::string start = harness.site().Url127() + "/actions/controls.html";
    const std::string target = harness.site().Url127() + "/target.html";
    co_await Open(page, "/actions/controls.html");
    const Snapshot snapshot = co_await Capture(page);

    ExpectResult(co_await Act(page, snapshot, "go_to_url", ordered_json{{"url", "not a url"}}),
                 INTERACTION_RETRY, "Action url was invalid.");
    EXPECT_EQ(page.Url(), start);
    ExpectResult(
        co_await Act(page, snapshot, "go_to_url", ordered_json{{"url", target}, {"why", "look"}}),
        INTERACTION_OK, "Loaded " + target);
    EXPECT_EQ(page.Url(), target);

    ExpectResult(
        co_await Act(page, snapshot, "go_back", ordered_json{{"url", "x"}, {"steps", {2}}}),
        INTERACTION_OK, "Go back successful.");
    EXPECT_EQ(page.Url(), start);
    ExpectResult(co_await Act(page, snapshot, "go_forward", ordered_json{{"index", 3}}),
                 INTERACTION_OK, "Go forward successful.");
    EXPECT_EQ(page.Url(), target);
    ExpectResult(co_await Act(page, snapshot, "noop", ordered_json{{"anything", {{"at", "all"}}}}),
                 INTERACTION_OK, "noop action taken.");
    ExpectResult(co_await Act(page, snapshot, "noop", ordered_json::array({1, 2})), INTERACTION_OK,
                 "noop action taken.");

    // Nothing listens on port 1: the navigation error is reported, not raised.
    const ActionResult refused =
        co_await Act(page, snapshot, "go_to_url", ordered_json{{"url", "http://127.0.0.1:1/"}});
    EXPECT_EQ(refused.status, INTERACTION_SKIP);
    EXPECT_TRUE(StartsWith(refused.reason, "go_to_url failed: ")) << refused.reason.value_or("");
  });
}

// A page can talk the AI into opening a local file (its text would then go
// into the next prompt and the run's files): only web addresses are opened.
TEST(ActionsTest, GoToUrlOpensOnlyWebAddresses) {
  auto& harness = BrowserHarness::Get();
  testing::TempFolder folder;
  const auto secret = folder.path() / "id_ed25519";
  std::ofstream(secret) << "PRIVATE KEY";
  harness.Run([&](PageSession& page) -> Task<void> {
    const std::string start = harness.site().Url127() + "/actions/controls.html";
    co_await Open(page, "/actions/controls.html");
    const Snapshot snapshot = co_await Capture(page);
    const std::string refused[] = {
        "file://localhost" + secret.string(),
        "file://" + secret.string(),
        " FILE://localhost" + secret.string(),
        "javascript:document.title='owned'",
        "data:text/html,<h1>owned</h1>",
        "chrome://version",
        "view-source:" + start,
    };
    for (const std::string& url : refused) {
      ExpectResult(co_await Act(page, snapshot, "go_to_url", ordered_json{{"url", url}}),
                   INTERACTION_SKIP, "Only http and https addresses can be opened: " + url);
      EXPECT_EQ(page.Url(), start) << url;
    }
    // Browsers drop tabs anywhere in an address; such a text is no address here.
    ExpectResult(co_await Act(page, snapshot, "go_to_url",
                              ordered_json{{"url", "fi\tle://localhost" + secret.string()}}),
                 INTERACTION_RETRY, "Action url was invalid.");
    EXPECT_EQ(page.Url(), start);
    EXPECT_NE(co_await page.Evaluate("document.title"), "owned");
  });
}

TEST(ActionsTest, WaitIsClampedToHalfASecondAndThreeSeconds) {
  BrowserHarness::Get().Run([&](PageSession& page) -> Task<void> {
    co_await Open(page, "/actions/controls.html");
    const Snapshot snapshot = co_await Capture(page);
    struct WaitCase {
      ordered_json given;
      const char* reason;
      double at_least_secs;
    };
    const WaitCase cases[] = {{0.1, "Wait 0.5 seconds successful.", 0.5},
                              {"1.25", "Wait 1.25 seconds successful.", 1.25},
                              {10, "Wait 3.0 seconds successful.", 3.0}};
    for (const auto& test : cases) {
      const auto start = std::chrono::steady_clock::now();
      const ActionResult result =
          co_await Act(page, snapshot, "wait", ordered_json{{"wait_time_secs", test.given}});
      const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
      ExpectResult(result, INTERACTION_OK, test.reason);
      EXPECT_GE(elapsed.count(), test.at_least_secs) << test.given;
    }
  });
}

TEST(ActionsTest, ScrollByAnAmountOrOnePage) {
  BrowserHarness::Get().Run([&](PageSession& page) -> Task<void> {
    co_await Open(page, "/long-page.html");
    const Snapshot snapshot = co_await Capture(page);
    const int page_height = (co_await page.Evaluate("window.innerHeight")).get<int>();
    struct ScrollCase {
      const char* action;
      ordered_json params;
      const char* reason;
      int scroll_y;
    };
    const ScrollCase cases[] = {
        {"scroll_down", ordered_json::object(), "Scrolled down the page by one page", page_height},
        {"scroll_down",
         {{"amount", "150"}},
         "Scrolled down the page by 150 pixels",
         page_height + 150},
        {"scroll_up", {{"amount", 150}}, "Scrolled up the page by 150 pixels", page_height},
        {"scroll_up", {{"amount", nullptr}}, "Scrolled up the page by one page", 0},
        // Up by a negative amount goes down.
        {"scroll_up", {{"amount", -100}}, "Scrolled up the page by -100 pixels", 100},
    };
    for (const auto& test : cases) {
      ExpectResult(co_await Act(page, snapshot, test.action, test.params), INTERACTION_OK,
                   test.reason);
      EXPECT_EQ(co_await page.Evaluate("window.scrollY"), test.scroll_y) << test.reason;
    }
  });
}

TEST(ActionsTest, SendKeysPressesEachNonEmptyPieceInTurn) {
  BrowserHarness::Get().Run([&](PageSession& page) -> Task<void> {
    co_await Open(page, "/actions/controls.html");
    const Snapshot snapshot = co_await Capture(page);
    struct KeysCase {
      const char* keys;
      const char* status;
      const char* reason;
      json seen;
    };
    const KeysCase cases[] = {
        {", , Enter,", INTERACTION_OK, R"(Sent keys: ", , Enter,")", {"Enter"}},
        {"Shift+A,b", INTERACTION_OK, R"(Sent keys: "Shift+A,b")", {"Shift", "A", "b"}},
        {" , ,, ", INTERACTION_RETRY, "No keys provided as input.", json::array()},
        // The failing key stops the sequence; the keys before it stay pressed.
        {"a, NoSuchKey, b", INTERACTION_SKIP, R"(Failed to send key: "NoSuchKey")", {"a"}},
    };
    for (const auto& test : cases) {
      co_await page.Evaluate("window.keysSeen = []");
      ExpectResult(co_await Act(page, snapshot, "send_keys", ordered_json{{"keys", test.keys}}),
                   test.status, test.reason);
      EXPECT_EQ(co_await page.Evaluate("window.keysSeen"), test.seen) << test.keys;
    }
  });
}

TEST(ActionsTest, VerifyMapsTheAnswerToAStatus) {
  testing::FakeAiClient ai(std::vector<ordered_json>{
      {{"match", "STATEMENT-VERIFIED"},
       {"answer", {{"status", "verified"}, {"reason", "Looks right."}}}},
      {{"match", "STATEMENT-SUCCESS"},
       {"answer", {{"status", "success"}, {"reason", "The counter shows."}}}},
      {{"match", "STATEMENT-FAIL"}, {"answer", {{"status", "fail"}, {"reason", ""}}}},
      {{"match", "STATEMENT-INDETERMINATE"}, {"answer", {{"status", "indeterminate"}}}},
      {{"match", "STATEMENT-LIST"}, {"answer", {"success"}}},
  });
  std::string screenshot;
  BrowserHarness::Get().Run([&](PageSession& page) -> Task<void> {
    co_await Open(page, "/actions/controls.html");
    const Snapshot snapshot = co_await Capture(page);
    screenshot = snapshot.page_data.screenshot.value();
    const ActionInput prompts{.page = "PAGE-BLOCK",
                              .memory = "MEMORY-BLOCK",
                              .history = "HISTORY-BLOCK",
                              .script = "SCRIPT-BLOCK",
                              .step_num = 2};
    struct VerifyCase {
      const char* statement;
      const char* status;
      const char* reason;
    };
    const VerifyCase cases[] = {
        {"STATEMENT-VERIFIED", INTERACTION_RETRY, "Verify failed due to invalid response data."},
        {"STATEMENT-SUCCESS", INTERACTION_OK, "The counter shows."},
        {"STATEMENT-FAIL", INTERACTION_VERIFY_FAIL, "Verification: fail - No reason provided."},
        {"STATEMENT-INDETERMINATE", INTERACTION_VERIFY_FAIL,
         "Verification: indeterminate - No reason provided."},
        {"STATEMENT-LIST", INTERACTION_RETRY, "Verify failed due to invalid response data."},
    };
    for (const auto& test : cases) {
      ::testing::internal::CaptureStdout();
      const ActionResult result = co_await Act(
          page, snapshot, "verify", ordered_json{{"text", test.statement}}, prompts, ai.Context());
      const std::string printed = ::testing::internal::GetCapturedStdout();
      ExpectResult(result, test.status, test.reason);
      EXPECT_EQ(printed.rfind("WHAT??? : ", 0) == 0, result.status == INTERACTION_RETRY) << printed;
    }
    const std::size_t sent = ai.Requests().size();
    ExpectResult(
        co_await Act(page, snapshot, "verify", ordered_json{{"text", ""}}, {}, ai.Context()),
        INTERACTION_RETRY, "No text provided for verification.");
    EXPECT_EQ(ai.Requests().size(), sent);
  });

  // Each request carries the action's prompt blocks and the viewport
  // screenshot as its only image.
  const auto requests = ai.Requests();
  ASSERT_EQ(requests.size(), 5u);
  for (const auto& request : requests) {
    const std::string prompt = request["prompt"].get<std::string>();
    for (const char* block : {"PAGE-BLOCK", "MEMORY-BLOCK", "HISTORY-BLOCK", "SCRIPT-BLOCK"}) {
      EXPECT_NE(prompt.find(block), std::string::npos) << block;
    }
    std::vector<std::string> images;
    for (const auto& message : request["body"]["messages"]) {
      for (const auto& part : message["content"]) {
        if (part.value("type", "") == "image")
          images.push_back(part["source"]["data"].get<std::string>());
      }
    }
    EXPECT_EQ(images, std::vector<std::string>{screenshot});
  }
}

}  // namespace
}  // namespace vantrel
