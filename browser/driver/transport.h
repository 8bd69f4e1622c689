// The byte stream between the protocol client and the driver, one whole
// message at a time. The real one is the driver child's pipes; tests feed a
// scripted transcript and read back what the client sent.
#pragma once

#include <optional>
#include <string>

#include "support/task.h"

namespace vantrel::driver {

class Transport {
 public:
  virtual ~Transport() = default;
  // The next message from the driver; none once the stream has ended.
  virtual Task<std::optional<std::string>> Receive() = 0;
  // Queues one message for the driver; messages leave in call order.
  virtual void Send(std::string message) = 0;
  // Ends the stream towards the driver (the driver then shuts down).
  virtual void Close() = 0;
};

}  // namespace vantrel::driver
