/*
 * Classifies failures by the driver's error name when they are DriverError, and otherwise by
 * searching their message text. The text checks therefore also match exceptions of any other type.
 * The two factories build the errors the client raises on its own.
 */
#include "browser/driver/driver_error.h"

namespace vantrel::driver {
namespace {

const DriverError* AsDriverError(const std::exception& failure) {
  // Null for any exception that is not a DriverError.
  return dynamic_cast<const DriverError*>(&failure);
}

bool Contains(const std::exception& failure, const char* text) {
  return std::string(failure.what()).find(text) != std::string::npos;
}

}  // namespace

DriverError::DriverError(std::string name, const std::string& message)
    : Error(message), name_(std::move(name)) {}

bool IsTimeoutError(const std::exception& failure) {
  const auto* error = AsDriverError(failure);
  return error != nullptr && error->name() == "TimeoutError";
}

bool IsTargetClosedError(const std::exception& failure) {
  const auto* error = AsDriverError(failure);
  // A DriverError with another name still falls through to the text checks.
  if (error != nullptr && error->name() == "TargetClosedError") return true;
  return Contains(failure, "Target closed") ||
         Contains(failure, "Target page, context or browser has been closed");
}

bool IsExecutionContextDestroyed(const std::exception& failure) {
  // Matched on text alone, with no name check.
  return Contains(failure, "Execution context was destroyed");
}

DriverError TimeoutFailure(const std::string& message) {
  return DriverError("TimeoutError", message);
}

DriverError TargetClosedFailure() {
  return DriverError("TargetClosedError", "Target page, context or browser has been closed");
}

}  // namespace vantrel::driver
