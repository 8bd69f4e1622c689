/*
 * Registers the shop's routes: files built from templates, generated pages, and fixed redirects.
 * The template routes read their file on every request and fill in the origin from the Host
 * header, so each host name sees its own addresses. The pages are built from the fixed category
 * table and SHOP_PRODUCTS inside one shared page shell. Nothing is kept between requests.
 */
#include "tools/fixture_site/shop_routes.h"

#include <httplib.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/common/gzip_text.h"

namespace fixture_site {
namespace {

using vantrel::tools::Gzipped;

// The shop's categories and the products each lists.
const std::map<std::string, std::vector<int>> CATEGORIES = {
    {"summer-shirts", {1, 2, 3}}, {"winter-coats", {4, 5, 6}}, {"rain-boots", {7, 8}}};

// A file that cannot be opened yields an empty text, not an error, so a missing template is served
// as an empty body.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string OriginOf(const httplib::Request& req) {
  return "http://" + req.get_header_value("Host");
}

// A template with every ORIGIN replaced by the origin the request came to.
std::string Filled(const std::string& text, const std::string& origin) {
  std::string filled;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find("ORIGIN", start)) != std::string::npos; start = at + 6)
    filled += text.substr(start, at - start) + origin;
  return filled + text.substr(start);
}

// Every shop page has the same header, and with it the same fault: a
// search field without a label.
std::string ShopPage(const std::string& title, const std::string& main) {
  return "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>" + title +
         "</title></head><body><header><a href=\"/shop/\">Fixture Shop</a> "
         "<input type=\"text\" name=\"q\"></header><main><h1>" +
         title + "</h1>" + main + "</main></body></html>";
}

std::string ProductLink(int product) {
  const std::string n = std::to_string(product);
  return "<li><a href=\"/shop/products/" + n + "\">Product " + n + "</a></li>";
}

// "2026-02" after "2026-01"; "" for a text that is no month.
std::string NextMonth(const std::string& month) {
  int year = 0, number = 0;
  // Up to four year digits and two month digits are read, and characters after them are not
  // checked. A month outside 1 to 12 gives an empty answer.
  if (std::sscanf(month.c_str(), "%4d-%2d", &year, &number) != 2 || number < 1 || number > 12)
    return "";
  // December rolls over: "2026-12" gives "2027-01".
  if (++number > 12) {
    number = 1;
    ++year;
  }
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d", year, number);
  return text;
}

void AddSources(httplib::Server& server, const std::string& templates) {
  auto serve = [templates](const std::string& file, const std::string& type, bool gzip) {
    return [templates, file, type, gzip](const httplib::Request& req, httplib::Response& res) {
      const std::string text = Filled(ReadFile(templates + "/" + file), OriginOf(req));
      res.set_content(gzip ? Gzipped(text) : text, type);
    };
  };
  server.Get("/robots.txt", serve("robots.txt", "text/plain", false));
  server.Get("/sitemap.xml", serve("sitemap_index.xml", "application/xml", false));
  server.Get("/shop/sitemaps/pages.xml", serve("sitemap_pages.xml", "application/xml", false));
  // The body itself is the gzip data, sent with type application/gzip.
  server.Get("/shop/sitemaps/products.xml.gz",
             serve("sitemap_products.xml", "application/gzip", true));
}

void AddPages(httplib::Server& server) {
  server.Get(
      R"(/shop/category/([a-z-]+))", [](const httplib::Request& req, httplib::Response& res) {
        // The pattern admits only lowercase letters and hyphens. A name that matches it but is not
        // in the table gets the 404 page.
        const auto category = CATEGORIES.find(req.matches[1]);
        if (category == CATEGORIES.end()) {
          res.status = 404;
          return res.set_content(ShopPage("No such category", ""), "text/html");
        }
        std::string list = "<ul>";
        for (int product : category->second) list += ProductLink(product);
        res.set_content(ShopPage("Category " + category->first, list + "</ul>"), "text/html");
      });
  server.Get(R"(/shop/products/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
    // Only the first six digits are parsed, which keeps stoi in range: "99999999999" reads as
    // 999999 and gets the 404. Leading zeros pass, so /shop/products/007 shows product 7.
    const int product = std::stoi(req.matches[1].str().substr(0, 6));
    if (product < 1 || product > SHOP_PRODUCTS) {
      res.status = 404;
      return res.set_content(ShopPage("No such product", ""), "text/html");
    }
    // Related links form a cycle: product 3 links to 4, and 8 wraps to 1.
    const int related = product % SHOP_PRODUCTS + 1;
    res.set_content(ShopPage("Product " + std::to_string(product),
                             "<p>Related:</p><ul>" + ProductLink(related) + "</ul>"),
                    "text/html");
  });
  // A thousand times more links than a page needs: discovery reads the first ones.
  server.Get("/shop/many-links", [](const httplib::Request&, httplib::Response& res) {
    std::string list = "<ul>";
    // Only products 1 to SHOP_PRODUCTS exist, so every link past the eighth leads to the 404 page.
    for (int product = 1; product <= 10000; ++product) list += ProductLink(product);
    res.set_content(ShopPage("Every product", list + "</ul>"), "text/html");
  });
  server.Get("/shop/calendar", [](const httplib::Request& req, httplib::Response& res) {
    // The calendar starts at 2026-01 when no month is given. A month NextMonth cannot read still
    // titles the page but gets no next link, which ends the chain.
    const std::string month = req.has_param("month") ? req.get_param_value("month") : "2026-01";
    const std::string next = NextMonth(month);
    res.set_content(
        ShopPage(
            "Events in " + month,
            next.empty() ? "" : "<a href=\"/shop/calendar?month=" + next + "\">Next month</a>"),
        "text/html");
  });
  server.Get("/shop/broken", [](const httplib::Request&, httplib::Response& res) {
    res.status = 500;
    res.set_content(ShopPage("Something went wrong", "<p>Please try again later.</p>"),
                    "text/html");
  });
}

void AddRedirects(httplib::Server& server) {
  auto redirect = [](const std::string& to) {
    return [to](const httplib::Request&, httplib::Response& res) {
      res.status = 302;
      res.set_header("Location", to);
    };
  };
  // Signed out, the account sends the visitor to the sign-in page.
  server.Get("/shop/account", redirect("/shop/login.html?next=/shop/account"));
  // The two paths redirect to each other without end, so a client that follows redirects never
  // reaches a page.
  server.Get("/shop/loop-a", redirect("/shop/loop-b"));
  server.Get("/shop/loop-b", redirect("/shop/loop-a"));
  // The same server under its other host name: another origin.
  server.Get("/shop/elsewhere", [](const httplib::Request& req, httplib::Response& res) {
    res.status = 302;
    // local_port is the port the request arrived on, so the target is this same server under the
    // localhost name, whatever port was picked.
    res.set_header("Location", "http://localhost:" + std::to_string(req.local_port) + "/shop/");
  });
}

}  // namespace

void AddShopRoutes(httplib::Server& server, const std::string& root) {
  AddSources(server, root + "/shop/templates");
  AddPages(server);
  AddRedirects(server);
}

}  // namespace fixture_site
