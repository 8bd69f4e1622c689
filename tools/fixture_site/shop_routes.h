// The fixture shop under /shop/ (its pages in tests/fixtures/site/shop, see
// the README there): a small site for discovery and site runs. Its dynamic
// parts are here: /robots.txt and the sitemaps (with the address the request
// came to filled in, gzip for the products), the category and product pages
// of two route groups, a redirect to the sign-in page, a redirect off the
// site and a redirect loop, a page that fails with 500 and an endless
// calendar whose every month links the next.
#pragma once

#include <string>

namespace httplib {
class Server;
}

namespace fixture_site {

// The product pages that exist: /shop/products/1 to /shop/products/8.
inline constexpr int SHOP_PRODUCTS = 8;

// root: the fixture site's folder; the shop's templates are read from it.
void AddShopRoutes(httplib::Server& server, const std::string& root);

}  // namespace fixture_site
