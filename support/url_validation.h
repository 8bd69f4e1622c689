// Checks applied to target addresses and service endpoints.
#pragma once

#include <string>
#include <string_view>

namespace vantrel {

// True when url is acceptable as a target: a scheme and a host name with a
// top-level domain; localhost and IPv4 hosts (octets up to 255) are accepted
// too, single-label hosts are not. Never raises.
bool ValidateUrl(const std::string& url);

// The scheme of url in lower case ("https", "file", "javascript"), read after
// the leading white space and control characters that browsers strip; empty
// when url does not start with one. Addresses the AI chooses are opened only
// with "http" or "https": never local files or browser-internal pages.
std::string SchemeOf(std::string_view url);

// True when url parses and its host ends with valid_domain (a suffix, with
// its leading dot where one is wanted).
bool ValidateUrlDomain(const std::string& url, const std::string& valid_domain);

}  // namespace vantrel
