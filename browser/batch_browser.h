// The browser of a batch of test sessions that may run at the same time: one
// driver (the caller's, or one started here) and, unless the sessions use a
// browser profile or a browser server, one browser launched on it, in which
// each session opens a context of its own (its own cookies, storage and
// video). A browser that died is launched again for the next session; a
// driver that died is started again, once. Used on the command's event loop;
// sessions may ask for their configuration concurrently.
#pragma once

#include <optional>
#include <string>

#include "browser/browser_options.h"
#include "support/async_semaphore.h"
#include "support/log.h"
#include "support/task.h"

namespace vantrel {

class BatchBrowser {
 public:
  // config: the batch's settings; its shared_driver and shared_browser,
  // when set, are the caller's and are never stopped or closed here (a
  // browser of the caller's that is gone is replaced by one of the batch's).
  BatchBrowser(BrowserOptions config, Log& log);
  BatchBrowser(const BatchBrowser&) = delete;
  BatchBrowser& operator=(const BatchBrowser&) = delete;

  // The configuration of the next session: the batch's, with the live
  // driver and shared browser. Raises when the browser cannot be launched,
  // or the driver died a second time.
  Task<BrowserOptions> SessionOptions();
  // What happened to the driver or browser a session ran on, when it is
  // gone: to put beside the session's own error. None while both live.
  static std::optional<std::string> LossOf(const BrowserOptions& session_config);
  // Closes a browser launched here and stops a driver started here.
  Task<void> Close();

 private:
  Task<void> ReplaceDriver();
  bool SharesBrowser() const;

  BrowserOptions config_;
  Log& log_;
  DriverHandle own_driver_;
  bool driver_replaced_ = false;
  bool own_browser_ = false;   // config_.shared_browser was launched here
  AsyncSemaphore opening_{1};  // one launch at a time
};

}  // namespace vantrel
