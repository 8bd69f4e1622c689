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

// url with "https://" in front when it has no scheme of its own: a host
// with or without a port ("example.com", "localhost:8080/a") gets one,
// "http://x" and "htp:/x" keep theirs, so that a mistyped scheme is refused
// by ValidateUrl rather than turned into a host name.
std::string WithDefaultScheme(const std::string& url);

// True when url parses and its host ends with valid_domain (a suffix, with
// its leading dot where one is wanted).
bool ValidateUrlDomain(const std::string& url, const std::string& valid_domain);

}  // namespace vantrel
