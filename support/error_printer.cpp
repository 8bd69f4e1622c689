#include "support/error_printer.h"

#include <iostream>

namespace vantrel {

void OnError(const std::optional<std::string>& msg, bool debug, const Branding* branding_data,
             const std::exception* exp, const std::optional<std::string>& trace_info) {
  std::ostream& out = std::cout;
  if (msg) out << *msg << '\n';
  if (debug && exp) out << "\nError details: " << exp->what() << '\n';
  if (debug && trace_info) out << "\nStack trace:\n" << *trace_info << '\n';
  if (branding_data) {
    out << "\nFor assistance, please email " << branding_data->support_email << '\n'
        << "For additional information, visit " << branding_data->vendor_url << '\n';
  }
  out.flush();
}

}  // namespace vantrel
