#include "browser/driver/isolated_world.h"

#include "browser/driver/driver_error.h"

namespace vantrel::driver {
namespace {

constexpr const char* WORLD_NAME = "vantrel";

bool Contains(const std::exception& failure, const char* text) {
  return std::string(failure.what()).find(text) != std::string::npos;
}

// The engine of the browser that the page's context belongs to.
std::string EngineOf(const Page& page) {
  const auto& connection = page.connection();
  auto context = connection->Find(connection->Get(page.guid())->parent);
  auto browser = context ? connection->Find(context->parent) : nullptr;
  return browser && browser->type == "Browser" ? browser->initializer.value("name", "") : "";
}

// The protocol's by-value result as JSON (see the header for what has none),
// moved out of the reply: the DOM map's text is megabytes.
json ResultValue(json reply) {
  if (auto details = reply.find("exceptionDetails"); details != reply.end()) {
    const json& exception = details->value("exception", json::object());
    const std::string text = exception.value("description", details->value("text", "Error"));
    throw DriverError("Error", text);
  }
  auto result = reply.find("result");
  if (result == reply.end() || !result->is_object()) return nullptr;
  if (auto value = result->find("value"); value != result->end()) return std::move(*value);
  // "-0" is the one unserialisable value JSON can hold.
  if (result->value("unserializableValue", "") == "-0") return -0.0;
  return nullptr;
}

}  // namespace

IsolatedWorld::IsolatedWorld(Page page)
    : page_(std::move(page)), isolated_(EngineOf(page_) == "chromium") {}

Task<json> IsolatedWorld::Call(const std::string& function, const std::optional<json>& argument) {
  if (!isolated_) co_return co_await page_.MainFrame().Evaluate(function, argument);
  json arguments = json::array();
  if (argument) arguments.push_back({{"value", *argument}});
  // As a user's gesture, as the driver's own evaluate calls run: a click
  // that opens a window is then not taken for a pop-up.
  co_return ResultValue(co_await SendInWorld("Runtime.callFunctionOn",
                                             {{"functionDeclaration", function},
                                              {"arguments", std::move(arguments)},
                                              {"returnByValue", true},
                                              {"awaitPromise", true},
                                              {"userGesture", true}},
                                             "executionContextId"));
}

Task<json> IsolatedWorld::Run(const std::string& script) {
  if (!isolated_) co_return co_await page_.MainFrame().Evaluate(script);
  co_return ResultValue(co_await SendInWorld(
      "Runtime.evaluate", {{"expression", script}, {"returnByValue", true}, {"userGesture", true}},
      "contextId"));
}

Task<json> IsolatedWorld::SendInWorld(const std::string& method, json params,
                                      const char* context_key) {
  // The world is asked for before every command: the browser answers the
  // current document's (made on first use), so a command never runs in the
  // world of a document that was left, even one kept for going back. A
  // navigation between the two calls removes the world before the command
  // ran there; it is then sent once more.
  for (int attempt = 1;; ++attempt) {
    params[context_key] = co_await CurrentWorld();
    try {
      co_return co_await session_->Send(method, params);
    } catch (const DriverError& failure) {
      if (Contains(failure, "Inspected target navigated or closed")) {
        // The document went while the script ran, as the driver's own
        // evaluate reports it.
        throw DriverError(failure.name(), std::string("Execution context was destroyed, most "
                                                      "likely because of a navigation (") +
                                              failure.what() + ")");
      }
      if (attempt == 2 || !Contains(failure, "Cannot find context with specified id")) throw;
    }
  }
}

Task<long long> IsolatedWorld::CurrentWorld() {
  if (!session_) {
    const BrowserContext context(page_.connection(), page_.connection()->Get(page_.guid())->parent);
    session_ = co_await context.NewCdpSession(page_);
  }
  if (frame_id_.empty()) {
    const json tree = co_await session_->Send("Page.getFrameTree");
    frame_id_ = tree.at("frameTree").at("frame").at("id").get<std::string>();
  }
  const json world = co_await session_->Send("Page.createIsolatedWorld",
                                             {{"frameId", frame_id_}, {"worldName", WORLD_NAME}});
  co_return world.at("executionContextId").get<long long>();
}

}  // namespace vantrel::driver
