// Timed captures: a snapshot of a URL after navigating to it, or of the page
// after one agent action, each with the console messages, wrapper errors and
// network traffic of its capture window [start, start + min_wait or
// the end of the operation, whichever is later). Traffic to the product's
// own services (EXCLUDED_TRAFFIC_HOSTS) is left out of the snapshot.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ai/ai_context.h"
#include "browser/page_session.h"
#include "page/page_data.h"
#include "support/log.h"
#include "support/task.h"

namespace vantrel {

// Host-name fragments of the product's own web services, a build setting.
extern const std::vector<std::string> EXCLUDED_TRAFFIC_HOSTS;

struct CaptureOptions {
  bool full_page = true;
  std::chrono::duration<double> min_wait = std::chrono::seconds(3);
  int viewport_expansion = -1;
  // Navigation captures only: let the AI accept a cookie banner, and wait
  // while it sees a loading page.
  bool accept_cookies = false;
  bool check_loading = false;
  const AiContext* ai = nullptr;  // the AI of either; required when one is set
};

// The traffic entries whose url contains none of the fragments.
std::vector<ordered_json> WithoutOwnTraffic(std::vector<ordered_json> entries,
                                            const std::vector<std::string>& fragments);

// "net::ERR_CONNECTION_REFUSED at <url>" from the browser as a person says
// it: "Could not open <url>: connection refused"; nothing for a failure
// the browser words otherwise.
std::optional<std::string> UnreachablePageMessage(const std::string& url,
                                                  const std::string& driver_message);

// Navigates to url (the page's page_timeout, waiting for network quiet), waits out
// min_wait, optionally waits while the AI sees a loading page (at most
// 300 s) and lets the AI accept a cookie banner, then captures the page.
// The PageData carries the navigation's action record fields too. A
// navigation that timed out and a main document answering 4xx or 5xx are
// captured all the same, each with a warning.
Task<PageData> ExtractContentWithTimingAndLogs(PageSession& page, const std::string& url,
                                               CaptureOptions options = {},
                                               Log& log = Log::Silent());

// Runs operation through TakeAction (the page's page_timeout, network quiet), waits out
// min_wait and captures the page the action left.
Task<PageData> ExtractActionWithTimingAndLogs(PageSession& page, const std::string& action_name,
                                              PageSession::Operation operation,
                                              CaptureOptions options = {},
                                              Log& log = Log::Silent());

}  // namespace vantrel
