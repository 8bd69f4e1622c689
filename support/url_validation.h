// Checks applied to target addresses and service endpoints.
#pragma once

#include <string>
#include <string_view>

namespace vantrel {

// True when url is acceptable as a target: a scheme and a host name with a
// top-level domain; localhost and IPv4 hosts (octets up to 255) are accepted
// too, single-label hosts are not. Never raises.
bool ValidateUrl(const std::string& url);

// True when url, with surrounding white space and control characters
// removed as browsers remove them, has the scheme http or https (in any
// case). Addresses the AI chooses must pass this before the browser sees
// them: file:, javascript:, data: and browser-internal schemes never do.
bool IsWebUrl(std::string_view url);

// True when url parses and its host ends with valid_domain (a suffix, with
// its leading dot where one is wanted).
bool ValidateUrlDomain(const std::string& url, const std::string& valid_domain);

}  // namespace vantrel
