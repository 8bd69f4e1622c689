/*
 * Implements the typed wrappers. Each action is one driver call on the object's guid through
 * RemoteRef::Call. An object that a reply names as {"guid": ...} is wrapped again from that guid
 * by way of RefGuid. Plain reads (URLs, headers, load states, open pages, device descriptors) come
 * from the initializer records the connection holds, without a call. Evaluations send their
 * argument through SerializeArgument and decode the reply through ParseSerializedValue. Downloads
 * read a stream object chunk by chunk, and load states are awaited through the connection's
 * events.
 */
#include "browser/driver/objects.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "browser/driver/driver_error.h"
#include "browser/driver/serialization.h"
#include "support/base64.h"
#include "support/cleanup.h"

namespace vantrel::driver {
namespace {

// Works byte by byte; the cast to unsigned char keeps bytes above 127 from reaching std::tolower
// as negative values.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Headers arrive as an array of {name, value} objects. Names are compared lowercased, so
// "Content-Type" matches "content-type", and the first match wins. A non-array gives none, and a
// matching entry without a value gives "".
std::optional<std::string> FindHeader(const json& headers, const std::string& name) {
  const std::string wanted = Lower(name);
  if (!headers.is_array()) return std::nullopt;
  for (const auto& header : headers) {
    if (Lower(header.value("name", "")) == wanted) return header.value("value", "");
  }
  return std::nullopt;
}

// The "arg" member is always sent; SerializeArgument also encodes an absent argument.
json Evaluation(const std::string& expression, const std::optional<json>& argument) {
  return {{"expression", expression}, {"arg", SerializeArgument(argument)}};
}

}  // namespace

// The wrapper keeps the connection's record for the guid, so initializer() reads need no call.
RemoteRef::RemoteRef(std::shared_ptr<Connection> connection, const std::string& guid)
    : connection_(std::move(connection)), object_(connection_->Get(guid)) {}

Task<json> RemoteRef::Call(const std::string& method, json params,
                           std::chrono::milliseconds timeout) const {
  return connection_->Call(object_->guid, method, std::move(params), timeout);
}

// Gives "" both when the key is missing and when its value is not an object; for example,
// {"response": null} gives "".
std::string RefGuid(const json& holder, const char* key) {
  auto found = holder.find(key);
  if (found == holder.end() || !found->is_object()) return "";
  return found->value("guid", "");
}

std::optional<std::string> Response::Header(const std::string& name) const {
  return FindHeader(initializer().value("headers", json::array()), name);
}

// Asks the driver for its "sizes" of this response; at() throws if the reply lacks
// responseBodySize.
Task<long long> Response::BodySize() const {
  const json result = co_await Call("sizes");
  co_return result.at("sizes").at("responseBodySize").get<long long>();
}

std::optional<std::string> Request::Header(const std::string& name) const {
  return FindHeader(initializer().value("headers", json::array()), name);
}

// Type and location fall back to "" and {}, but a missing "text" makes at() throw.
ConsoleMessage ConsoleMessage::FromEvent(const json& params) {
  return ConsoleMessage{params.value("type", ""), params.at("text").get<std::string>(),
                        params.value("location", json::object())};
}

Task<json> JsHandle::Evaluate(const std::string& expression,
                              const std::optional<json>& argument) const {
  // The reply's "value" is in the driver's serialized form and is decoded into plain JSON.
  json result = co_await Call("evaluateExpression", Evaluation(expression, argument));
  co_return ParseSerializedValue(result.at("value"));
}

Task<void> JsHandle::Dispose() const { co_await Call("dispose"); }

std::string Dialog::PageGuid() const { return RefGuid(initializer(), "page"); }

Task<void> Dialog::Dismiss() const { co_await Call("dismiss"); }

Task<void> Dialog::Accept(const std::string& prompt_text) const {
  co_await Call("accept", {{"promptText", prompt_text}});
}

Task<void> Artifact::Download(const std::filesystem::path& target) const {
  // The size of the chunks the clients read a stream in.
  constexpr int CHUNK_BYTES = 1024 * 1024;
  json opened = co_await Call("saveAsStream");
  const std::string stream = RefGuid(opened, "stream");
  // The lambdas capture by reference; they are only awaited within this coroutine, so the captured
  // locals outlive them.
  const auto close_stream = [&]() -> Task<void> {
    try {
      co_await connection_->Call(stream, "close");
    } catch (const std::exception&) {
      // The stream ends with its file either way.
    }
  };
  // Errors are ignored, which covers a target that was never created.
  const auto remove_partial = [&] {
    std::error_code ignored;
    std::filesystem::remove(target, ignored);
  };
  const auto save = [&]() -> Task<void> {
    std::ofstream file(target, std::ios::binary | std::ios::trunc);
    // A target that cannot be opened fails before any chunk is read.
    if (!file) throw Error("Cannot write " + target.string());
    while (true) {
      json chunk = co_await connection_->Call(stream, "read", {{"size", CHUNK_BYTES}});
      const std::string bytes = Base64Decode(chunk.value("binary", ""));
      // A reply without "binary" decodes to an empty string, and an empty chunk ends the stream.
      if (bytes.empty()) break;
      file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // The stream state is checked after close, so a failed final flush is reported as well.
    file.close();
    if (!file) throw Error("Cannot write " + target.string());
  };
  // The header's promise depends on this wiring: the stream is closed after save whether or not
  // save succeeds, and remove_partial deletes the file when the copy fails.
  co_await OnFailure([&] { return Finally(save, close_stream); }, remove_partial);
}

Task<void> Artifact::Delete() const { co_await Call("delete"); }

bool Frame::HasLoadState(const std::string& state) const {
  const json states = initializer().value("loadStates", json::array());
  // Compares each JSON element of the "loadStates" array with the state string.
  return std::find(states.begin(), states.end(), state) != states.end();
}

Task<void> Frame::WaitForLoadState(const std::string& state, std::chrono::milliseconds timeout,
                                   const std::string& page_guid) const {
  // If the initializer already records the state, the call returns without waiting.
  if (HasLoadState(state)) co_return;
  auto page = connection_->Find(page_guid);
  // An unknown page, or one already marked closed, fails at once instead of waiting for a close
  // event that will not come.
  if (!page || page->initializer.value("isClosed", false)) throw TargetClosedFailure();
  // Waits for a "loadstate" event whose "add" equals the state; the page's "close" event ends the
  // wait early. A 30000 ms timeout gives the message "Timeout 30000ms exceeded."
  co_await connection_->WaitForEvent(
      guid(), "loadstate", [state](const json& params) { return params.value("add", "") == state; },
      timeout, "Timeout " + std::to_string(timeout.count()) + "ms exceeded.",
      Connection::CloseEvent{page_guid, "close"});
}

Task<std::optional<Response>> Frame::Goto(const std::string& url, const std::string& wait_until,
                                          std::chrono::milliseconds timeout) const {
  json result = co_await Call("goto", {{"url", url}, {"waitUntil", wait_until}}, timeout);
  const std::string response = RefGuid(result, "response");
  // A reply that names no response gives none instead of an empty wrapper.
  if (response.empty()) co_return std::nullopt;
  co_return Response(connection_, response);
}

Task<json> Frame::Evaluate(const std::string& expression,
                           const std::optional<json>& argument) const {
  json result = co_await Call("evaluateExpression", Evaluation(expression, argument));
  co_return ParseSerializedValue(result.at("value"));
}

Task<JsHandle> Frame::EvaluateHandle(const std::string& expression,
                                     const std::optional<json>& argument) const {
  json result = co_await Call("evaluateExpressionHandle", Evaluation(expression, argument));
  co_return JsHandle(connection_, RefGuid(result, "handle"));
}

Task<void> Frame::Click(const std::string& selector, std::chrono::milliseconds timeout) const {
  co_await Call("click", {{"selector", selector}}, timeout);
}

Task<json> CdpSession::Send(const std::string& method, json params,
                            std::chrono::milliseconds timeout) const {
  // The "result" member of the reply is returned; when there is none, an empty object is returned.
  json reply = co_await Call("send", {{"method", method}, {"params", std::move(params)}}, timeout);
  auto result = reply.find("result");
  co_return result == reply.end() ? json::object() : std::move(*result);
}

Task<void> CdpSession::Detach() const { co_await Call("detach"); }

// The main frame's guid is read from the page's initializer; no call is made.
Frame Page::MainFrame() const { return Frame(connection_, RefGuid(initializer(), "mainFrame")); }

std::optional<std::pair<int, int>> Page::ViewportSize() const {
  auto size = initializer().find("viewportSize");
  // A missing or null "viewportSize" gives none; a missing width or height reads as 0.
  if (size == initializer().end() || !size->is_object()) return std::nullopt;
  return std::pair<int, int>{size->value("width", 0), size->value("height", 0)};
}

std::optional<Artifact> Page::Video() const {
  const std::string video = RefGuid(initializer(), "video");
  // Also none when the connection holds no record for that guid.
  if (video.empty() || !connection_->Find(video)) return std::nullopt;
  return Artifact(connection_, video);
}

Task<std::string> Page::Screenshot(bool full_page, std::chrono::milliseconds timeout,
                                   const std::optional<ScreenshotClip>& clip) const {
  // Animations are allowed; only PNG is requested, and a reply without "binary" gives "".
  json params = {{"type", "png"}, {"fullPage", full_page}, {"animations", "allow"}};
  if (clip) {
    params["clip"] = {
        {"x", clip->x}, {"y", clip->y}, {"width", clip->width}, {"height", clip->height}};
  }
  json result = co_await Call("screenshot", std::move(params), timeout);
  co_return result.value("binary", "");
}

Task<void> Page::KeyboardPress(const std::string& key, std::chrono::milliseconds timeout) const {
  co_await Call("keyboardPress", {{"key", key}}, timeout);
}

Task<std::optional<Response>> Page::GoBack(const std::string& wait_until,
                                           std::chrono::milliseconds timeout) const {
  json result = co_await Call("goBack", {{"waitUntil", wait_until}}, timeout);
  const std::string response = RefGuid(result, "response");
  if (response.empty()) co_return std::nullopt;
  co_return Response(connection_, response);
}

Task<std::optional<Response>> Page::GoForward(const std::string& wait_until,
                                              std::chrono::milliseconds timeout) const {
  json result = co_await Call("goForward", {{"waitUntil", wait_until}}, timeout);
  const std::string response = RefGuid(result, "response");
  if (response.empty()) co_return std::nullopt;
  co_return Response(connection_, response);
}

Task<void> Page::Close() const { co_await Call("close"); }

Task<Page> BrowserContext::NewPage() const {
  json result = co_await Call("newPage");
  co_return Page(connection_, RefGuid(result, "page"));
}

std::vector<Page> BrowserContext::Pages() const {
  std::vector<Page> pages;
  // The pages are the context's children of type "Page", minus any whose initializer has isClosed
  // set.
  for (const auto& object : connection_->Children(guid(), "Page")) {
    if (!object->initializer.value("isClosed", false))
      pages.emplace_back(connection_, object->guid);
  }
  return pages;
}

Task<void> BrowserContext::AddCookies(const json& cookies) const {
  co_await Call("addCookies", {{"cookies", cookies}});
}

Task<CdpSession> BrowserContext::NewCdpSession(const Page& page) const {
  // The page is passed as a {"guid": ...} reference.
  json result = co_await Call("newCDPSession", {{"page", {{"guid", page.guid()}}}});
  co_return CdpSession(connection_, RefGuid(result, "session"));
}

Task<void> BrowserContext::UpdateSubscription(const std::string& event, bool enabled) const {
  co_await Call("updateSubscription", {{"event", event}, {"enabled", enabled}});
}

Task<void> BrowserContext::Close() const { co_await Call("close"); }

Task<BrowserContext> Browser::NewContext(json options) const {
  json result = co_await Call("newContext", std::move(options));
  co_return BrowserContext(connection_, RefGuid(result, "context"));
}

Task<void> Browser::Close() const { co_await Call("close"); }

Task<Browser> BrowserType::Launch(json options, std::chrono::milliseconds timeout) const {
  json result = co_await Call("launch", std::move(options), timeout);
  co_return Browser(connection_, RefGuid(result, "browser"));
}

Task<BrowserContext> BrowserType::LaunchPersistentContext(const std::string& user_data_dir,
                                                          json options,
                                                          std::chrono::milliseconds timeout) const {
  // Overwrites any userDataDir already present in the options.
  options["userDataDir"] = user_data_dir;
  json result = co_await Call("launchPersistentContext", std::move(options), timeout);
  co_return BrowserContext(connection_, RefGuid(result, "context"));
}

BrowserType Playwright::Engine(const std::string& name) const {
  // The engine's guid sits in the root initializer under its own name, for example "chromium".
  return BrowserType(connection_, RefGuid(initializer(), name.c_str()));
}

std::optional<Browser> Playwright::PreLaunchedBrowser() const {
  const std::string browser = RefGuid(initializer(), "preLaunchedBrowser");
  if (browser.empty() || !connection_->Find(browser)) return std::nullopt;
  return Browser(connection_, browser);
}

json Playwright::DeviceDescriptors() const {
  json devices = json::object();
  // A browser server's root object has no utilities, hence no devices.
  const std::string utils = RefGuid(initializer(), "utils");
  auto object = utils.empty() ? nullptr : connection_->Find(utils);
  if (!object) return devices;
  // The descriptors arrive as an array of {name, descriptor}; if a name appears twice, the later
  // entry wins.
  for (const auto& entry : object->initializer.value("deviceDescriptors", json::array())) {
    devices[entry.value("name", "")] = entry.value("descriptor", json::object());
  }
  return devices;
}

}  // namespace vantrel::driver
