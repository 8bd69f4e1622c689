// Failures reported by the driver, keeping its error name (TimeoutError,
// TargetClosedError, Error, ...) and its message text unchanged.
#pragma once

#include <exception>
#include <string>

#include "support/errors.h"

namespace vantrel::driver {

class DriverError : public Error {
 public:
  DriverError(std::string name, const std::string& message);
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

// A call's or a wait's time-out (driver name "TimeoutError").
bool IsTimeoutError(const std::exception& failure);
// The page, context or browser is gone: today's name and wording, and the
// older "Target closed" text.
bool IsTargetClosedError(const std::exception& failure);
// A navigation replaced the document while a script ran in it.
bool IsExecutionContextDestroyed(const std::exception& failure);

// Raised by waits and calls when the client gives up or the driver is gone.
DriverError TimeoutFailure(const std::string& message);
DriverError TargetClosedFailure();

}  // namespace vantrel::driver
