#include "support/url_validation.h"

#include <algorithm>
#include <boost/url/parse.hpp>
#include <cctype>
#include <regex>
#include <string_view>

namespace vantrel {
namespace {

// The reserved example domain stands in for local hosts, so that the syntax
// check (which wants a top-level domain) judges the rest of the address.
constexpr std::string_view EXAMPLE_DOMAIN = "example.com";

// The network location as a URL splitter sees it: after "//", up to the
// first '/', '?' or '#'.
std::string NetworkLocation(const std::string& url) {
  std::size_t colon = url.find(':');
  if (colon == std::string::npos || url.compare(colon + 1, 2, "//") != 0) return {};
  std::size_t start = colon + 3;
  std::size_t end = url.find_first_of("/?#", start);
  return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string ReplaceAll(std::string text, const std::string& from, std::string_view to) {
  if (from.empty()) return text;
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

bool IsLabel(std::string_view label) {
  if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') {
    return false;
  }
  for (unsigned char c : label) {
    if (!(std::isalnum(c) || c == '-' || c >= 0x80)) return false;
  }
  return true;
}

// A registered name of at least two labels whose last label is a top-level
// domain: letters (or an IDN "xn--" label), two or more.
bool HasTopLevelDomain(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  std::size_t last_dot = host.rfind('.');
  if (last_dot == std::string_view::npos) return false;
  std::string_view rest = host;
  while (true) {
    std::size_t dot = rest.find('.');
    if (!IsLabel(rest.substr(0, dot))) return false;
    if (dot == std::string_view::npos) break;
    rest.remove_prefix(dot + 1);
  }
  std::string_view tld = host.substr(last_dot + 1);
  if (tld.size() < 2) return false;
  if (tld.starts_with("xn--")) return true;
  for (unsigned char c : tld) {
    if (!(std::isalpha(c) || c >= 0x80)) return false;
  }
  return true;
}

bool SyntaxCheck(const std::string& url) {
  auto parsed = boost::urls::parse_uri(url);
  if (!parsed) return false;
  if (!parsed->has_authority()) return false;
  if (parsed->host_type() != boost::urls::host_type::name) return false;
  return HasTopLevelDomain(parsed->encoded_host());
}

}  // namespace

bool ValidateUrl(const std::string& url) {
  static const std::regex kLocalhost(R"(^localhost(:\d+)?)");
  static const std::regex kIpv4(R"(^(\d{1,3})[.](\d{1,3})[.](\d{1,3})[.](\d{1,3})(:\d+)?)");
  try {
    std::string netloc = NetworkLocation(url);
    std::smatch match;
    if (std::regex_search(netloc, match, kLocalhost)) {
      return SyntaxCheck(ReplaceAll(url, match.str(0), EXAMPLE_DOMAIN));
    }
    if (std::regex_search(netloc, match, kIpv4)) {
      for (int group = 1; group <= 4; ++group) {
        if (std::stoi(match.str(group)) > 255) return false;
      }
      return SyntaxCheck(ReplaceAll(url, netloc, EXAMPLE_DOMAIN));
    }
    return SyntaxCheck(url);
  } catch (const std::exception&) {
    return false;
  }
}

std::string SchemeOf(std::string_view url) {
  while (!url.empty() && static_cast<unsigned char>(url.front()) <= 0x20) url.remove_prefix(1);
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0 ||
      !std::isalpha(static_cast<unsigned char>(url[0]))) {
    return "";
  }
  std::string scheme;
  for (unsigned char c : url.substr(0, colon)) {
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return "";
    scheme += static_cast<char>(std::tolower(c));
  }
  return scheme;
}

std::string WithDefaultScheme(const std::string& url) {
  const std::string scheme = SchemeOf(url);
  if (!scheme.empty()) {
    // "host:8080" reads like a scheme followed by a port number.
    const std::size_t colon = url.find(':');
    const std::size_t end = url.find_first_of("/?#", colon + 1);
    const std::string after =
        url.substr(colon + 1, end == std::string::npos ? end : end - colon - 1);
    const bool is_port =
        !after.empty() &&
        std::all_of(after.begin(), after.end(), [](unsigned char c) { return std::isdigit(c); });
    if (!is_port) return url;
  }
  return "https://" + url;
}

bool ValidateUrlDomain(const std::string& url, const std::string& valid_domain) {
  auto parsed = boost::urls::parse_uri(url);
  if (!parsed || !parsed->has_authority()) return false;
  std::string host = parsed->host();
  return !host.empty() && host.ends_with(valid_domain);
}

}  // namespace vantrel
