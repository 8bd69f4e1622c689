// The world our page scripts (the DOM map, interaction, rule targets, the
// rule engine) run in: a JavaScript world of the page's main frame of their
// own, which sees the page's DOM but none of the page's globals, so a page
// that replaces JSON.stringify, Map, querySelectorAll or getBoundingClientRect
// cannot break them.
//
// The pinned driver's evaluate calls take no world (they always run in the
// page's own one), so the world comes from Chromium's debugging protocol
// (Page.createIsolatedWorld) through a session the driver opens for the
// page. The browser keeps one such world per document and name, made on
// first use in each document. Firefox and WebKit offer
// no such protocol here: on them the scripts run in the page's own world.
//
// Owned by the page's PageSession; used on its event loop, one call at a time.
#pragma once

#include <optional>
#include <string>

#include "browser/driver/objects.h"
#include "support/json.h"
#include "support/task.h"

namespace vantrel::driver {

class IsolatedWorld {
 public:
  IsolatedWorld() = default;
  explicit IsolatedWorld(Page page);

  // Calls `function` (the text of a function expression) with the argument
  // and awaits a promise it returns. The result as JSON: undefined, NaN and
  // the infinities as null. A script that throws raises DriverError with the
  // error's text; a navigation while it runs raises the driver's "Execution
  // context was destroyed" error.
  Task<json> Call(const std::string& function, const std::optional<json>& argument = std::nullopt);
  // Runs a classic script (statements, such as a library's source) and
  // answers its completion value, as Call does.
  Task<json> Run(const std::string& script);

 private:
  // The command's result in the world of the current document.
  Task<json> SendInWorld(const std::string& method, json params, const char* context_key);
  // The execution context of the current document's world.
  Task<long long> CurrentWorld();

  Page page_;
  bool isolated_ = false;  // false: the engine has no debugging protocol
  std::optional<CdpSession> session_;
  std::string frame_id_;  // the main frame's, which stays across navigations
};

}  // namespace vantrel::driver
