// Finding a recorded element again in a fresh capture, and telling whether
// an action had the same effect, on hand-built DOM maps.
#include "agent/replay_fingerprint.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/errors.h"
#include "tests/support/page_records.h"

namespace vantrel {
namespace {

// An element of a capture: its tag, attributes, text, path and box.
struct Element {
  std::string tag;
  ordered_json attributes = ordered_json::object();
  std::string text;
  std::string xpath;
  // The box as x, y, width and height, written to calc_x, calc_y, calc_width and calc_height.
  std::array<int, 4> box{};
};

// A capture of a body holding elements in this order; node ids start at
// first_id, each element's text node follows it.
PageData Page(const std::vector<Element>& elements, int first_id = 1) {
  ordered_json map = ordered_json::object();
  ordered_json children = ordered_json::array();
  // The body takes first_id, and each element takes two ids, its own and its text node's. With
  // first_id 1 the four standard elements get 2, 4, 6 and 8, so 6 is SEND and 4 is EMAIL; with
  // first_id 101, SEND is 106.
  int id = first_id + 1;
  for (const auto& element : elements) {
    const int text_id = id + 1;
    map[std::to_string(id)] = {{"tagName", element.tag},
                               {"is_really_visible", true},
                               {"is_interactive", element.tag != "label"},
                               {"is_in_viewport", true},
                               {"xpath_local", element.xpath},
                               {"attributes", element.attributes},
                               {"calc_x", element.box[0]},
                               {"calc_y", element.box[1]},
                               {"calc_width", element.box[2]},
                               {"calc_height", element.box[3]},
                               {"children", {std::to_string(text_id)}}};
    map[std::to_string(text_id)] = {
        {"tagName", "#text"}, {"direct_text", element.text}, {"is_really_visible", true}};
    children.push_back(std::to_string(id));
    id += 2;
  }
  // Written last, once children lists every element id in order.
  map[std::to_string(first_id)] = {{"tagName", "body"},
                                   {"is_really_visible", true},
                                   {"xpath_local", "/html/body"},
                                   {"children", children}};
  // Every capture shares this URL and title, so only the elements differ between pages.
  return testing::PageDataOf({{"url", "http://127.0.0.1:8000/form.html"},
                              {"title", "Form"},
                              {"dom_content", {{"rootId", first_id}, {"map", map}}}});
}

const Element EMAIL_LABEL{"label", {}, "Email", "/html/body/label", {10, 10, 80, 20}};
const Element EMAIL{"input",
                    {{"id", "email"}, {"type", "email"}, {"placeholder", "you@example.com"}},
                    "",
                    "/html/body/input",
                    {10, 40, 200, 30}};
const Element SEND{
    "button", {{"type", "submit"}}, "Send", "/html/body/button[1]", {10, 80, 60, 30}};
const Element CANCEL{"button", {}, "Cancel", "/html/body/button[2]", {80, 80, 60, 30}};

// Takes the element by value and returns the altered copy, leaving the constants untouched.
Element With(Element element, std::function<void(Element&)> change) {
  change(element);
  return element;
}

// at throws for an unknown id, and the reference dynamic_cast throws std::bad_cast if that node is
// not an element.
ElementFingerprint Recorded(const PageData& page, int node_id) {
  const NodeMap nodes = GetMapping(page);
  return FingerprintOf(dynamic_cast<const DomElementNode&>(*nodes.at(node_id)), page);
}

struct FindCase {
  const char* name;
  std::vector<Element> now;
  int first_id;
  MatchKind kind;
  std::optional<int> node_id;
};

TEST(ReplayFingerprintTest, FindsTheRecordedElementOnlyWhenSureOfIt) {
  const PageData before = Page({EMAIL_LABEL, EMAIL, SEND, CANCEL});
  const ElementFingerprint send = Recorded(before, 6);
  // Both changes use the comma operator in one statement; far_send and other_far_send sit inside a
  // div far from where SEND was.
  const Element moved_send = With(SEND, [](Element& e) {
    e.xpath = "/html/body/button[2]", e.box = {300, 200, 60, 30};
  });
  const Element far_send = With(SEND, [](Element& e) {
    e.xpath = "/html/body/div/button", e.box = {400, 500, 60, 30};
  });
  const Element other_far_send = With(SEND, [](Element& e) {
    e.xpath = "/html/body/div/button[2]", e.box = {500, 500, 60, 30};
  });
  // A changed text or type attribute counts as a different element. A changed path and box do not,
  // when text and neighbours still agree: the moved SEND is the fourth element, id 8. Among
  // look-alikes, the one in the recorded place wins; two look-alikes both out of place are refused
  // as ambiguous.
  const std::vector<FindCase> cases = {
      {"unchanged", {EMAIL_LABEL, EMAIL, SEND, CANCEL}, 1, MatchKind::kFound, 6},
      {"re-rendered with other node ids",
       {EMAIL_LABEL, EMAIL, SEND, CANCEL},
       101,
       MatchKind::kFound,
       106},
      {"moved after its neighbour",
       {EMAIL_LABEL, EMAIL, CANCEL, moved_send},
       1,
       MatchKind::kFound,
       8},
      {"renamed",
       {EMAIL_LABEL, EMAIL, With(SEND, [](Element& e) { e.text = "Submit"; }), CANCEL},
       1,
       MatchKind::kMissing,
       std::nullopt},
      {"type changed",
       {EMAIL_LABEL, EMAIL, With(SEND, [](Element& e) { e.attributes["type"] = "reset"; }), CANCEL},
       1,
       MatchKind::kMissing,
       std::nullopt},
      {"removed", {EMAIL_LABEL, EMAIL, CANCEL}, 1, MatchKind::kMissing, std::nullopt},
      {"two look-alikes, neither in its place",
       {EMAIL_LABEL, EMAIL, far_send, other_far_send},
       1,
       MatchKind::kAmbiguous,
       std::nullopt},
      {"a look-alike beside the one in its place",
       {EMAIL_LABEL, EMAIL, SEND, CANCEL, far_send},
       1,
       MatchKind::kFound,
       6},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const PageData now = Page(test.now, test.first_id);
    const ElementMatch match = FindElement(send, GetMapping(now), now);
    EXPECT_EQ(match.kind, test.kind);
    EXPECT_EQ(match.node_id, test.node_id);
    // A found match always scores at least MATCH_THRESHOLD.
    if (test.kind == MatchKind::kFound) EXPECT_GE(match.score, MATCH_THRESHOLD);
  }
  const PageData same = Page({EMAIL_LABEL, EMAIL, SEND, CANCEL}, 101);
  // Node ids do not enter the score: the same page under ids from 101 scores exactly 1.0.
  EXPECT_DOUBLE_EQ(FindElement(send, GetMapping(same), same).score, 1.0);
}

TEST(ReplayFingerprintTest, AnElementWithoutANameIsKnownByItsPlaceAlone) {
  // A button with no text or attributes, the fourth element, so its id is 8.
  const Element icon{"button", {}, "", "/html/body/button[3]", {150, 80, 30, 30}};
  const ElementFingerprint recorded = Recorded(Page({EMAIL_LABEL, EMAIL, SEND, icon}), 8);
  const PageData same = Page({EMAIL_LABEL, EMAIL, SEND, icon}, 51);
  // From first_id 51 the fourth element is 51 + 7 = 58.
  EXPECT_EQ(FindElement(recorded, GetMapping(same), same).node_id, 58);
  // Elsewhere, with other neighbours, even as the only unnamed element: no guess.
  const Element far_icon = With(icon, [](Element& e) {
    e.xpath = "/html/body/button[1]", e.box = {600, 10, 30, 30};
  });
  const PageData moved = Page({far_icon, EMAIL_LABEL});
  EXPECT_EQ(FindElement(recorded, GetMapping(moved), moved).kind, MatchKind::kMissing);
}

TEST(ReplayFingerprintTest, FingerprintsSurviveTheirJson) {
  const PageData page = Page({EMAIL_LABEL, EMAIL, SEND, CANCEL});
  // EMAIL has no text, so its label comes from the placeholder. Its neighbours are the other
  // elements' texts, here in alphabetical order, not page order.
  const ElementFingerprint email = Recorded(page, 4);
  EXPECT_EQ(email.label, "you@example.com");
  EXPECT_EQ(email.neighbours, (std::vector<std::string>{"Cancel", "Email", "Send"}));
  EXPECT_EQ(ElementFingerprint::FromJson(email.ToJson()).ToJson(), email.ToJson());
  const PageFingerprint fingerprint = PageFingerprintOf(page, GetMapping(page));
  // Each label is tag:name, sorted; the label element, marked not interactive, is left out.
  EXPECT_EQ(fingerprint.labels,
            (std::vector<std::string>{"button:Cancel", "button:Send", "input:you@example.com"}));
  EXPECT_EQ(PageFingerprint::FromJson(fingerprint.ToJson()).ToJson(), fingerprint.ToJson());
  ordered_json cut = email.ToJson();
  cut.erase("xpath");
  // A fingerprint missing its xpath, or a page fingerprint whose url is not a string, is refused
  // with an exception.
  EXPECT_THROW(ElementFingerprint::FromJson(cut), std::exception);
  EXPECT_THROW(PageFingerprint::FromJson({{"url", 1}, {"title", ""}, {"labels", {}}}),
               std::exception);
}

struct OutcomeCase {
  const char* name;
  PageFingerprint now;
  bool same;
};

// The action removed button:Sign in and input:user and added a:Sign out and button:Help: four
// changes in all. Three of the four still holding counts as the same outcome, two do not. Host,
// port and query are ignored, but path and title must match.
TEST(ReplayFingerprintTest, AnOutcomeIsWhatTheActionChanged) {
  // Signing in took the form away and showed the account's sign-out link.
  const PageFingerprint before{"http://a.test/login", "Login", {"button:Sign in", "input:user"}};
  const PageFingerprint after{"http://a.test/account", "Account", {"a:Sign out", "button:Help"}};
  const std::vector<OutcomeCase> cases = {
      {"the same", after, true},
      {"another host and query",
       {"https://b.test:8443/account?v=2", "Account", after.labels},
       true},
      {"an untouched label renamed",
       {after.url, "Account", {"a:Sign out", "button:Support"}},
       true},
      {"one of the four changes missing", {after.url, "Account", {"button:Help"}}, true},
      {"half of them missing", {after.url, "Account", {"button:Help", "input:user"}}, false},
      {"nothing changed", {after.url, "Account", before.labels}, false},
      {"another path", {"http://a.test/login", "Account", after.labels}, false},
      {"another title", {after.url, "Error", after.labels}, false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(SameOutcome(before, after, test.now), test.same);
  }
}

struct ValidatedCase {
  const char* name;
  std::function<void(PageData&)> change;
  bool same;
};

TEST(ReplayFingerprintTest, ARecordedVerdictHoldsOnlyOnTheSamePageAndText) {
  // A wrong password showed an error: what the validation was about is text.
  PageData recorded = Page({EMAIL, SEND});
  recorded.page_text = "Sign in\nThe password is wrong.";
  const ValidatedPage validated = ValidatedPageOf(recorded, GetMapping(recorded));
  EXPECT_EQ(ValidatedPage::FromJson(validated.ToJson()).ToJson(), validated.ToJson());
  // Text is compared with spaces, tabs and line breaks collapsed, so a new layout passes. Missing
  // text, another title or path, or an extra element fails; host and query are ignored.
  const std::vector<ValidatedCase> cases = {
      {"the same", [](PageData&) {}, true},
      {"another host and query",
       [](PageData& page) { page.url = "https://b.test:8443/form.html?v=2"; }, true},
      {"the same text laid out anew",
       [](PageData& page) { page.page_text = "  Sign in The password\tis wrong. "; }, true},
      {"the error gone", [](PageData& page) { page.page_text = "Sign in"; }, false},
      {"no text captured", [](PageData& page) { page.page_text.reset(); }, false},
      {"another title", [](PageData& page) { page.title = "Account"; }, false},
      {"another path", [](PageData& page) { page.url = "http://127.0.0.1:8000/account"; }, false},
      {"a button more",
       [](PageData& page) {
         // The text is copied before page is replaced, so the extra button is the only difference
         // from the recorded capture.
         const std::string text = *page.page_text;
         page = Page({EMAIL, SEND, CANCEL});
         page.page_text = text;
       },
       false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    PageData now = recorded;
    test.change(now);
    EXPECT_EQ(SameValidatedPage(validated, ValidatedPageOf(now, GetMapping(now))), test.same);
  }
  // A ValidatedPage JSON holding only its page, without the other fields, is refused with an
  // Error.
  EXPECT_THROW(ValidatedPage::FromJson({{"page", validated.page.ToJson()}}), Error);
}

}  // namespace
}  // namespace vantrel
