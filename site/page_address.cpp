/*
 * Gives addresses a single string form so that the same page compares equal as text. An accepted
 * address is http or https with a host; an empty path becomes "/", Boost.URL normalisation is
 * applied, and the fragment, the userinfo and any default port are dropped. Query parameters are
 * sorted by name. The other helpers parse an address already in this form to get its origin, path,
 * or path and query, and ResolvedLink resolves a link against a base before normalising it.
 */
#include "site/page_address.h"

#include <algorithm>
#include <boost/url.hpp>
#include <utility>
#include <vector>

namespace vantrel {
namespace {

bool IsWebScheme(const boost::urls::url_view& url) {
  return url.scheme_id() == boost::urls::scheme::http ||
         url.scheme_id() == boost::urls::scheme::https;
}

// Compares the port text, so "80" counts as default only under http and "443" only under https.
bool IsDefaultPort(const boost::urls::url_view& url) {
  return (url.scheme_id() == boost::urls::scheme::http && url.port() == "80") ||
         (url.scheme_id() == boost::urls::scheme::https && url.port() == "443");
}

// The query's parameters by name; a stable sort keeps the order of one name's values.
void SortQuery(boost::urls::url& url) {
  // For example, "?b=2&a=1&b=1" becomes "?a=1&b=2&b=1"; empty parameters are dropped, and the
  // query is removed when none is left.
  if (!url.has_query()) return;
  std::vector<std::pair<std::string, std::string>> params;
  for (const auto& param : url.encoded_params()) {
    if (param.key.empty() && !param.has_value) continue;  // "a?" and "a?&b"
    params.emplace_back(std::string(param.key), param.has_value ? std::string(param.value) : "");
  }
  if (params.empty()) {
    url.remove_query();
    return;
  }
  std::stable_sort(params.begin(), params.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  url.encoded_params().clear();
  for (const auto& [key, value] : params)
    url.encoded_params().append(
        {boost::urls::pct_string_view(key), boost::urls::pct_string_view(value)});
}

std::optional<std::string> Normalised(boost::urls::url url) {
  if (!IsWebScheme(url) || !url.has_authority() || url.host().empty()) return std::nullopt;
  if (url.encoded_path().empty()) url.set_encoded_path("/");
  url.normalize();
  url.remove_fragment();
  url.remove_userinfo();
  if (IsDefaultPort(url)) url.remove_port();
  SortQuery(url);
  return std::string(url.buffer());
}

}  // namespace

std::optional<std::string> NormalisedAddress(std::string_view url) {
  const auto parsed = boost::urls::parse_uri(url);
  if (!parsed) return std::nullopt;
  return Normalised(boost::urls::url(*parsed));
}

std::string OriginOf(std::string_view normalised_url) {
  const auto parsed = boost::urls::parse_uri(normalised_url);
  if (!parsed) return "";
  std::string origin = std::string(parsed->scheme()) + "://" + std::string(parsed->encoded_host());
  if (parsed->has_port()) origin += ":" + std::string(parsed->port());
  return origin;
}

std::string PathOf(std::string_view normalised_url) {
  const auto parsed = boost::urls::parse_uri(normalised_url);
  // An unparseable address gives "/".
  return parsed ? std::string(parsed->encoded_path()) : "/";
}

std::string PathAndQueryOf(std::string_view normalised_url) {
  const auto parsed = boost::urls::parse_uri(normalised_url);
  if (!parsed) return "/";
  std::string path(parsed->encoded_path());
  if (parsed->has_query()) path += "?" + std::string(parsed->encoded_query());
  return path;
}

std::optional<std::string> ResolvedLink(std::string_view base, std::string_view href) {
  const auto base_url = boost::urls::parse_uri(base);
  const auto reference = boost::urls::parse_uri_reference(href);
  if (!base_url || !reference) return std::nullopt;
  boost::urls::url resolved;
  // Absolute references replace the base; the result is then normalised, so links of other schemes
  // such as mailto: come back empty.
  if (!boost::urls::resolve(*base_url, *reference, resolved)) return std::nullopt;
  return Normalised(std::move(resolved));
}

}  // namespace vantrel
