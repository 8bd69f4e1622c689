// Thin typed wrappers over the driver's remote objects: only the calls the
// program needs. A wrapper is a cheap value (connection + object record);
// it stays readable after the driver has disposed of its object.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "browser/driver/connection.h"
#include "support/json.h"
#include "support/task.h"

namespace vantrel::driver {

// The guid of the object that a member {"guid": ...} of `holder` names; ""
// when there is none.
std::string RefGuid(const json& holder, const char* key);

// How long the driver may take over a page call, and over starting a browser.
inline constexpr std::chrono::milliseconds DEFAULT_PAGE_CALL_TIMEOUT = std::chrono::seconds(30);
inline constexpr std::chrono::milliseconds DEFAULT_LAUNCH_TIMEOUT = std::chrono::minutes(3);

class RemoteRef {
 public:
  RemoteRef() = default;
  RemoteRef(std::shared_ptr<Connection> connection, const std::string& guid);
  const std::string& guid() const { return object_->guid; }
  const json& initializer() const { return object_->initializer; }
  const std::shared_ptr<Connection>& connection() const { return connection_; }
  explicit operator bool() const { return object_ != nullptr; }

 protected:
  Task<json> Call(const std::string& method, json params = json::object(),
                  std::chrono::milliseconds timeout = std::chrono::milliseconds::zero()) const;

  std::shared_ptr<Connection> connection_;
  std::shared_ptr<RemoteObject> object_;
};

class Response : public RemoteRef {
 public:
  using RemoteRef::RemoteRef;
  std::string Url() const { return initializer().value("url", ""); }
  int Status() const { return initializer().value("status", 0); }
  // The first header of that name (case-insensitive), or none.
  std::optional<std::string> Header(const std::string& name) const;
  // {startTime (epoch ms), requestStart, responseStart, ...} (ms from start, -1 unknown).
  const json& Timing() const { return initializer().at("timing"); }
  // The body's length in bytes as it came over the network, from the
  // driver's size information: the body itself is not fetched.
  Task<long long> BodySize() const;
};

class Request : public RemoteRef {
 public:
  using RemoteRef::RemoteRef;
  std::string Url() const { return initializer().value("url", ""); }
  std::string Method() const { return initializer().value("method", ""); }
  std::string ResourceType() const { return initializer().value("resourceType", ""); }
  std::optional<std::string> Header(const std::string& name) const;
};

// A console message of a page. The driver sends it as the data of a
// context "console" event, not as an object of its own.
struct ConsoleMessage {
  std::string type;  // "log", "error", "warning", ...
  std::string text;
  json location;  // {url, lineNumber, columnNumber}
  // Raises when the event lacks the message text.
  static ConsoleMessage FromEvent(const json& params);
};

class JsHandle : public RemoteRef {
 public:
  using RemoteRef::RemoteRef;
  Task<json> Evaluate(const std::string& expression,
                      const std::optional<json>& argument = std::nullopt) const;
  Task<void> Dispose() const;
};

class Dialog : public RemoteRef {
 public:
  using RemoteRef::RemoteRef;
  std::string Type() const { return initializer().value("type", ""); }
  std::string Message() const { return initializer().value("message", ""); }
  std::string PageGuid() const;
  Task<void> Dismiss() const;
  Task<void> Accept(const std::string& prompt_text = "") const;
};

class Artifact : public RemoteRef {
 public:
  using RemoteRef::RemoteRef;
  // Where the file lives on the driver's machine (a browser server's, for
  // a remote browser).
  std::string AbsolutePath() const { return initializer().value("absolutePath", ""); }
  // Streams the finished file over the connection into `target` (waits for
  // it to finish first); a failed copy leaves no partial file.
  Task<void> Download(const std::filesystem::path& target) const;
  // Removes the file on the driver's machine.
  Task<void> Delete() const;
};

class Frame : public RemoteRef {
 public:
  using RemoteRef::RemoteRef;
  std::string Url() const { return initializer().value("url", ""); }
  bool HasLoadState(const std::string& state) const;
  // Waits client-side for a lifecycle state ("load", "domcontentloaded",
  // "networkidle"); TimeoutError after timeout (zero: no limit),
  // TargetClosedError when `page_guid`'s page closes first.
  Task<void> WaitForLoadState(const std::string& state, std::chrono::milliseconds timeout,
                              const std::string& page_guid) const;
  Task<std::optional<Response>> Goto(const std::string& url, const std::string& wait_until,
                                     std::chrono::milliseconds timeout) const;
  Task<json> Evaluate(const std::string& expression,
                      const std::optional<json>& argument = std::nullopt) const;
  Task<JsHandle> EvaluateHandle(const std::string& expression,
                                const std::optional<json>& argument = std::nullopt) const;
  Task<void> Click(const std::string& selector,
                   std::chrono::milliseconds timeout = DEFAULT_PAGE_CALL_TIMEOUT) const;
};

// A session of the browser's own debugging protocol (Chromium only), for the
// few things the driver protocol does not offer.
class CdpSession : public RemoteRef {
 public:
  using RemoteRef::RemoteRef;
  // The command's result; a refused command raises DriverError with the
  // browser's words.
  Task<json> Send(const std::string& method, json params = json::object(),
                  std::chrono::milliseconds timeout = std::chrono::milliseconds::zero()) const;
  Task<void> Detach() const;
};

// A rectangle of a screenshot, in CSS pixels.
struct ScreenshotClip {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

class Page : public RemoteRef {
 public:
  using RemoteRef::RemoteRef;
  Frame MainFrame() const;
  std::string Url() const { return MainFrame().Url(); }
  bool IsClosed() const { return initializer().value("isClosed", false); }
  std::optional<std::pair<int, int>> ViewportSize() const;
  std::optional<Artifact> Video() const;
  // A PNG of the viewport or the full page, as base64 text; a clip keeps
  // that rectangle of it (of the page, with full_page).
  Task<std::string> Screenshot(bool full_page,
                               std::chrono::milliseconds timeout = DEFAULT_PAGE_CALL_TIMEOUT,
                               const std::optional<ScreenshotClip>& clip = std::nullopt) const;
  Task<void> KeyboardPress(const std::string& key,
                           std::chrono::milliseconds timeout = DEFAULT_PAGE_CALL_TIMEOUT) const;
  Task<std::optional<Response>> GoBack(const std::string& wait_until,
                                       std::chrono::milliseconds timeout) const;
  Task<std::optional<Response>> GoForward(const std::string& wait_until,
                                          std::chrono::milliseconds timeout) const;
  Task<void> Close() const;
};

class BrowserContext : public RemoteRef {
 public:
  using RemoteRef::RemoteRef;
  Task<Page> NewPage() const;
  // The open pages, in the order they were created.
  std::vector<Page> Pages() const;
  Task<void> AddCookies(const json& cookies) const;
  // A debugging-protocol session attached to one of the context's pages.
  Task<CdpSession> NewCdpSession(const Page& page) const;
  // Turns on a context event that the driver sends only on request
  // (console, dialog, request, response, requestFinished, requestFailed).
  Task<void> UpdateSubscription(const std::string& event, bool enabled) const;
  Task<void> Close() const;
};

class Browser : public RemoteRef {
 public:
  using RemoteRef::RemoteRef;
  // "chromium", "firefox" or "webkit".
  std::string Name() const { return initializer().value("name", ""); }
  Task<BrowserContext> NewContext(json options) const;
  Task<void> Close() const;
};

class BrowserType : public RemoteRef {
 public:
  using RemoteRef::RemoteRef;
  std::string Name() const { return initializer().value("name", ""); }
  Task<Browser> Launch(json options,
                       std::chrono::milliseconds timeout = DEFAULT_LAUNCH_TIMEOUT) const;
  Task<BrowserContext> LaunchPersistentContext(
      const std::string& user_data_dir, json options,
      std::chrono::milliseconds timeout = DEFAULT_LAUNCH_TIMEOUT) const;
};

class Playwright : public RemoteRef {
 public:
  using RemoteRef::RemoteRef;
  // "chromium", "firefox" or "webkit".
  BrowserType Engine(const std::string& name) const;
  // Device name -> context options {userAgent, viewport, screen?,
  // deviceScaleFactor, isMobile, hasTouch, defaultBrowserType}.
  json DeviceDescriptors() const;
  // The browser that a browser server offers its clients; none locally.
  std::optional<Browser> PreLaunchedBrowser() const;
};

}  // namespace vantrel::driver
