// A running driver: its child process, the protocol connection over it and
// the Playwright root object. Sessions share one through a DriverHandle;
// whoever started it stops it (Stop, or destruction as a last resort).
#pragma once

#include <memory>

#include "browser/browser_config.h"
#include "browser/driver/connection.h"
#include "browser/driver/objects.h"
#include "support/event_loop.h"

namespace vantrel::driver {

class DriverProcess;

class Driver {
 public:
  // Starts the child and completes the protocol's initialize call.
  static Task<DriverHandle> Start();
  // Runs the protocol over an existing transport (tests use a scripted one).
  static Task<DriverHandle> Connect(std::unique_ptr<Transport> transport);
  ~Driver();

  const Playwright& playwright() const { return playwright_; }
  const std::shared_ptr<Connection>& connection() const { return connection_; }
  // The child's process id; 0 over a scripted transport.
  int pid() const;
  // Ends the connection and the child; safe to call more than once.
  Task<void> Stop();

 private:
  Driver() = default;
  Task<void> Initialize();

  DriverProcess* process_ = nullptr;  // owned by connection_ as its transport
  std::shared_ptr<Connection> connection_;
  Playwright playwright_;
  bool stopped_ = false;
};

}  // namespace vantrel::driver
