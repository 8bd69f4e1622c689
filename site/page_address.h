// A page's identity within a site: its normalised address, so that two
// links to one page (another letter case in the host, a fragment, the
// query's parameters in another order, the scheme's own port) are one page.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

// url as one page: an http or https address with its scheme and host in
// lower case, no default port, no fragment, "/" for an empty path, the
// path's dot segments resolved and the query's parameters sorted by name
// (parameters of one name keep their order). Nothing when url is not an
// absolute http or https address.
std::optional<std::string> NormalisedAddress(std::string_view url);

// "scheme://host[:port]" of a normalised address.
std::string OriginOf(std::string_view normalised_url);

// The path of a normalised address ("/shop/item/7"), and the path with its
// query ("/shop/list?page=2"), as robots.txt rules are matched; "/" for an
// unreadable address.
std::string PathOf(std::string_view normalised_url);
std::string PathAndQueryOf(std::string_view normalised_url);

// href read on the page at base (a normalised address) as a normalised
// address; nothing for another scheme (javascript:, mailto:, tel:, data:,
// file:) or an unreadable link.
std::optional<std::string> ResolvedLink(std::string_view base, std::string_view href);

}  // namespace vantrel
