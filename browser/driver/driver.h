// A running driver: its child process, the protocol connection over it and
// the Playwright root object. Sessions share one through a DriverHandle;
// whoever started it stops it (Stop, or destruction as a last resort).
// A remote driver speaks to a browser server through a local one, whose
// network connection carries a second protocol connection; its Playwright
// object offers the server's browser instead of launching one.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "browser/browser_options.h"
#include "browser/driver/connection.h"
#include "browser/driver/objects.h"
#include "support/task.h"

namespace vantrel::driver {

class DriverProcess;
class JsonPipeTransport;

// How long the connection to a browser server may take to open.
inline constexpr std::chrono::milliseconds SERVER_CONNECT_TIMEOUT = std::chrono::seconds(30);

class Driver {
 public:
  // Starts the child and completes the protocol's initialize call.
  static Task<DriverHandle> Start();
  // Runs the protocol over an existing transport (tests use a scripted one).
  static Task<DriverHandle> Connect(std::unique_ptr<Transport> transport);
  // Starts a local driver and connects through it to the browser server at
  // `endpoint` (ws:// or wss://), once, without retrying. Raises Error
  // naming the endpoint and the reason when the server cannot be used.
  static Task<DriverHandle> ConnectToServer(
      std::string endpoint, std::chrono::milliseconds timeout = SERVER_CONNECT_TIMEOUT);
  // The driver a session with this configuration needs: connected to its
  // browser server, or a local one.
  static Task<DriverHandle> StartFor(const BrowserOptions& config);
  ~Driver();

  const Playwright& playwright() const { return playwright_; }
  // Device name -> context options; a browser server does not send them, the
  // local driver of a remote one has them.
  json DeviceDescriptors() const;
  const std::shared_ptr<Connection>& connection() const { return connection_; }
  // The local child's process id; 0 over a scripted transport.
  int pid() const;
  // Set when the browser lives in a browser server.
  bool remote() const { return host_ != nullptr; }
  // The browser server's address without its credentials; "" locally.
  const std::string& endpoint() const { return endpoint_; }
  // Ends the connection and the child; safe to call more than once.
  Task<void> Stop();

 private:
  Driver() = default;
  Task<void> Initialize();

  // Declared first so that it outlives the connection carried over it.
  DriverHandle host_;                  // the local driver of a remote one
  JsonPipeTransport* pipe_ = nullptr;  // owned by connection_ as its transport
  DriverProcess* process_ = nullptr;   // owned by connection_ as its transport
  std::shared_ptr<Connection> connection_;
  Playwright playwright_;
  std::string endpoint_;
  bool stopped_ = false;
};

}  // namespace vantrel::driver
