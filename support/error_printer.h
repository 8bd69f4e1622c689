// The shared printer of fatal errors used by the entry point and commands.
#pragma once

#include <exception>
#include <optional>
#include <string>

#include "support/branding.h"

namespace vantrel {

// Prints msg; with debug, the failure's details and the trace; with a
// branding record, the support lines. Everything goes to standard output.
void OnError(const std::optional<std::string>& msg, bool debug, const Branding* branding_data,
             const std::exception* exp, const std::optional<std::string>& trace_info);

}  // namespace vantrel
