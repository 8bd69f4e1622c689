// The driver child process (`node <playwright-core>/cli.js run-driver`) and
// the transport over its standard input and output. The child is never left
// running: Stop() ends it gracefully (its stdin is closed, then SIGTERM,
// then kill), and destruction does the same synchronously.
#pragma once

#include <deque>
#include <filesystem>
#include <memory>
#include <string>

#include "browser/driver/framing.h"
#include "browser/driver/transport.h"
#include "support/event_loop.h"

namespace vantrel::driver {

// <WORKING_PATH>/driver/node_modules/playwright-core/cli.js
std::filesystem::path DriverScriptPath();

class DriverProcess : public Transport {
 public:
  // Starts the child; raises Error when node or the driver is missing.
  explicit DriverProcess(asio::any_io_executor executor);
  ~DriverProcess() override;

  Task<std::optional<std::string>> Receive() override;
  void Send(std::string message) override;
  void Close() override;

  // Closes stdin and waits for the child to end, escalating after a grace period.
  Task<void> Stop();
  int pid() const;
  bool running();

 private:
  struct State;
  Task<void> WriteLoop();
  std::shared_ptr<State> state_;
};

}  // namespace vantrel::driver
