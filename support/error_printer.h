// The shared printer of fatal errors used by the entry point and commands.
// Errors go to standard error, where a terminal user and a pipe expect them.
#pragma once

#include <exception>
#include <optional>
#include <string>

#include "support/branding.h"

namespace vantrel {

// Prints msg; with debug, the failure's details and the trace; with a
// branding record, the support lines. Everything goes to standard error.
void OnError(const std::optional<std::string>& msg, bool debug, const Branding* branding_data,
             const std::exception* exp, const std::optional<std::string>& trace_info);

// A failure that ends what context names ("Executing command sc"). The
// program's own errors are expected outcomes (a page that does not open, a
// refused file): "ERROR: <message>", the trace only with debug. Anything
// else is a bug: "ERROR: <context>", its details, its trace and where to
// report it.
void PrintFailure(const std::string& context, const std::exception& failure, bool debug,
                  const Branding& branding);

}  // namespace vantrel
