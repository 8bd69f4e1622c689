/*
 * Writes fatal errors to standard error in two shapes, chosen by whether the failure is the
 * program's own Error: its message alone, or the caller's context with details, trace and support
 * lines.
 */
#include "support/error_printer.h"

#include <iostream>

#include "support/errors.h"

namespace vantrel {

void OnError(const std::optional<std::string>& msg, bool debug, const Branding* branding_data,
             const std::exception* exp, const std::optional<std::string>& trace_info) {
  std::ostream& out = std::cerr;
  if (msg) out << *msg << '\n';
  if (debug && exp) out << "\nError details: " << exp->what() << '\n';
  if (debug && trace_info) out << "\nStack trace:\n" << *trace_info << '\n';
  if (branding_data) {
    out << "\nFor assistance, please email " << branding_data->support_email << '\n'
        << "For additional information, visit " << branding_data->vendor_url << '\n';
  }
  out.flush();
}

void PrintFailure(const std::string& context, const std::exception& failure, bool debug,
                  const Branding& branding) {
  // Own errors pass no branding record, so no support lines, and their trace is formatted only
  // with debug.
  if (dynamic_cast<const Error*>(&failure) != nullptr) {
    OnError("ERROR: " + std::string(failure.what()), debug, nullptr, nullptr,
            debug ? std::optional<std::string>(TraceOf(failure)) : std::nullopt);
    return;
  }
  // debug is passed as true, so details and trace appear for every foreign exception.
  OnError("ERROR: " + context, true, &branding, &failure, TraceOf(failure));
}

}  // namespace vantrel
