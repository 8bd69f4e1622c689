// The transport of a protocol connection to a remote browser server. The
// local driver holds the network connection (its LocalUtils "connect") and
// hands back a JsonPipe object: messages leave as the pipe's "send" calls
// and arrive as its "message" events, until its "closed" event or the end
// of the local driver.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "browser/driver/connection.h"
#include "browser/driver/transport.h"
#include "support/task.h"

namespace vantrel::driver {

class JsonPipeTransport : public Transport {
 public:
  // `host` is the local driver's connection, `pipe` the JsonPipe's guid.
  JsonPipeTransport(std::shared_ptr<Connection> host, std::string pipe);
  ~JsonPipeTransport() override;

  Task<std::optional<std::string>> Receive() override;
  void Send(std::string message) override;
  // Asks the local driver to drop the network connection, without waiting.
  void Close() override;
  // Like Close, but waits until the local driver has done it.
  Task<void> Shutdown();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace vantrel::driver
