// go_to_url, go_back and go_forward: navigations that wait for the network
// to go quiet.
#include "agent/action_params.h"
#include "agent/default_actions.h"
#include "page/element_interaction.h"
#include "support/url_validation.h"

namespace vantrel {
namespace {

// The agent goes on with the page as it is, and learns that it may be incomplete.
std::string WithTimeOut(std::string reason, const TimedAction& navigation) {
  if (navigation.timed_out) reason += " (" + *navigation.timed_out + ")";
  return reason;
}

Task<ActionResult> GoToUrl(const ordered_json& params, const ActionContext& ctx) {
  const std::string& url = params["url"].get_ref<const std::string&>();
  // The page under test can talk the AI into any address; only web pages
  // may be opened, never local files or browser-internal pages.
  const std::string scheme = SchemeOf(url);
  if (!scheme.empty() && scheme != "http" && scheme != "https") {
    co_return ActionResult{INTERACTION_SKIP, "Only http and https addresses can be opened: " + url};
  }
  if (!ValidateUrl(url)) co_return ActionResult{INTERACTION_RETRY, "Action url was invalid."};
  const auto [start, record] = co_await ctx.page.GoTo(url, ctx.page.page_timeout(), true);
  co_return ActionResult{INTERACTION_OK, WithTimeOut("Loaded " + url, record)};
}

Task<ActionResult> GoBack(const ordered_json&, const ActionContext& ctx) {
  const auto [start, record] = co_await ctx.page.GoBack(ctx.page.page_timeout(), true);
  co_return ActionResult{INTERACTION_OK, WithTimeOut("Go back successful.", record)};
}

Task<ActionResult> GoForward(const ordered_json&, const ActionContext& ctx) {
  const auto [start, record] = co_await ctx.page.GoForward(ctx.page.page_timeout(), true);
  co_return ActionResult{INTERACTION_OK, WithTimeOut("Go forward successful.", record)};
}

}  // namespace

RegisteredAction GoToUrlAction() {
  return {"go_to_url", "The page will navigate to the provided URL.", GoToUrl, GoToUrlParams()};
}

RegisteredAction GoBackAction() {
  return {"go_back",
          R"(Tell the page to navigate back using the browsers "go back" functionality.)", GoBack,
          NoParams()};
}

RegisteredAction GoForwardAction() {
  return {"go_forward",
          R"(Tell the page to navigate forward using the browsers "go forward" functionality.)",
          GoForward, NoParams()};
}

}  // namespace vantrel
