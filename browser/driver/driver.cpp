/*
 * Builds a Driver in one of three ways: over a child process it starts, over a transport the
 * caller gives, or over a pipe to a browser server that a local driver opens. Each way creates a
 * Connection, starts its read loop and awaits Initialize, which fetches the Playwright root
 * object. For a server, the local driver stays in host_, and the second Connection runs over a
 * pipe carried by the host's connection. Stop tears things down in a fixed order: pipe,
 * connection, child, then host.
 */
#include "browser/driver/driver.h"

#include <boost/url/url.hpp>

#include "browser/driver/driver_error.h"
#include "browser/driver/driver_process.h"
#include "browser/driver/json_pipe_transport.h"
#include "support/cleanup.h"

namespace vantrel::driver {
namespace {

// The driver's first message line: its call log follows on the next lines.
std::string Reason(const std::exception& failure) {
  // Only the text before the first newline is kept; "A\nB" yields "A", and a message without a
  // newline is returned whole.
  std::string text = failure.what();
  if (auto end = text.find('\n'); end != std::string::npos) text.resize(end);
  return text;
}

// The endpoint as messages show it: grids often carry an access token in
// the user info or the query, which must not reach logs.
std::string Shown(const std::string& endpoint) {
  // The url constructor throws on an address it cannot parse, which is caught below.
  try {
    boost::urls::url url(endpoint);
    // Taken before the removals, after which both tests would be false; a fragment is stripped
    // without being flagged.
    const bool hidden = url.has_userinfo() || url.has_query();
    url.remove_userinfo();
    url.remove_query();
    url.remove_fragment();
    return std::string(url.buffer()) + (hidden ? " (credentials hidden)" : "");
  } catch (const std::exception&) {
    return "(an invalid address)";
  }
}

}  // namespace

Task<DriverHandle> Driver::Start() {
  auto executor = co_await asio::this_coro::executor;
  // The raw pointer is taken before ownership moves into the Connection, which then owns the
  // process as its transport.
  auto process = std::make_unique<DriverProcess>(executor);
  DriverHandle driver(new Driver());
  driver->process_ = process.get();
  driver->connection_ = Connection::Create(executor, std::move(process));
  driver->connection_->Start();
  // On failure the handle's destruction ends the child.
  co_await driver->Initialize();
  co_return driver;
}

Task<DriverHandle> Driver::Connect(std::unique_ptr<Transport> transport) {
  auto executor = co_await asio::this_coro::executor;
  DriverHandle driver(new Driver());
  driver->connection_ = Connection::Create(executor, std::move(transport));
  driver->connection_->Start();
  co_await driver->Initialize();
  co_return driver;
}

Task<DriverHandle> Driver::ConnectToServer(std::string endpoint,
                                           std::chrono::milliseconds timeout) {
  auto executor = co_await asio::this_coro::executor;
  DriverHandle driver(new Driver());
  driver->endpoint_ = Shown(endpoint);
  // The local driver comes first: its utils object opens the network connection to the server.
  driver->host_ = co_await Start();
  // The second task stops this driver, which also stops the host already started.
  co_await OnFailure(
      [&]() -> Task<void> {
        try {
          const std::string utils = RefGuid(driver->host_->playwright().initializer(), "utils");
          // `timeout` travels as the call's own time-out, so the call deadline only counts after
          // it.
          json connected = co_await driver->host_->connection()->Call(
              utils, "connect", {{"endpoint", endpoint}, {"headers", json::object()}}, timeout);
          auto pipe = std::make_unique<JsonPipeTransport>(driver->host_->connection(),
                                                          RefGuid(connected, "pipe"));
          driver->pipe_ = pipe.get();
          driver->connection_ = Connection::Create(executor, std::move(pipe));
          driver->connection_->Start();
          co_await driver->Initialize();
          if (!driver->playwright_.PreLaunchedBrowser()) {
            throw Error(
                "Cannot use the browser server at " + driver->endpoint_ +
                ": it offers no browser (start it with launchServer of the driver package).");
          }
        } catch (const DriverError& refused) {
          throw Error("Cannot connect to the browser server at " + driver->endpoint_ + ": " +
                      Reason(refused));
        }
      },
      [&]() -> Task<void> { co_await driver->Stop(); });
  co_return driver;
}

Task<DriverHandle> Driver::StartFor(const BrowserOptions& config) {
  // A configured endpoint always uses the default connect time-out.
  if (config.ws_endpoint) co_return co_await ConnectToServer(*config.ws_endpoint);
  co_return co_await Start();
}

Task<void> Driver::Initialize() {
  // The empty guid addresses the protocol's root.
  json result = co_await connection_->Call("", "initialize", {{"sdkLanguage", "python"}});
  playwright_ = Playwright(connection_, result.at("playwright").at("guid").get<std::string>());
}

json Driver::DeviceDescriptors() const {
  // Remote drivers read the descriptors from their local host.
  return host_ ? host_->DeviceDescriptors() : playwright_.DeviceDescriptors();
}

Driver::~Driver() {
  // Only the stream is closed here; the child ends when the connection's transport is destroyed.
  if (connection_) connection_->Close();
}

int Driver::pid() const {
  if (host_) return host_->pid();
  return process_ != nullptr ? process_->pid() : 0;
}

Task<void> Driver::Stop() {
  // The flag makes every later call return at once.
  if (stopped_) co_return;
  stopped_ = true;
  // The server drops what this client opened once the pipe closes.
  if (pipe_ != nullptr) co_await pipe_->Shutdown();
  if (connection_) connection_->Close();
  // The child stops only after its connection is closed, and the host stops last because the pipe
  // ran over its connection.
  if (process_ != nullptr) co_await process_->Stop();
  if (host_) co_await host_->Stop();
}

}  // namespace vantrel::driver
