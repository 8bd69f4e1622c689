/*
 * Checks RouteOf and sampling by route. RouteOf turns a path into a route by replacing id-like
 * segments with :id and lower-case hyphenated words with :slug; id-like means numbers, UUIDs or
 * long hex strings. SampleByRoute groups a list of addresses by route and keeps each group's first
 * pages up to a bound. RouteSampler does the same step by step: Count adds an address, Choose
 * takes it if its group has room and IsFull says when there is none. Forget drops a counted
 * address that was not chosen, and Result builds the SitePages.
 */
#include "site/route_sampler.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(RouteSamplerTest, IdentifierSegmentsFormOneRoute) {
  // Digits become :id even before an extension, as in /p/12.html. Here only lower-case hyphenated
  // words become :slug, so Summer-Shirts and about stay.
  const std::pair<const char*, const char*> cases[] = {
      {"/", "/"},
      {"/shop/", "/shop/"},
      {"/shop/about.html", "/shop/about.html"},
      {"/products/42", "/products/:id"},
      {"/products/42/reviews", "/products/:id/reviews"},
      {"/p/12.html", "/p/:id.html"},
      {"/orders/3f2504e0-4f89-11d3-9a0c-0305e82c3301", "/orders/:id"},
      {"/items/5f8d0d55b54764421b7156c3", "/items/:id"},
      {"/items/deadbeef", "/items/deadbeef"},  // a word of hex letters, no id
      {"/category/summer-shirts", "/category/:slug"},
      {"/blog/2026/01/hello-world", "/blog/:id/:id/:slug"},
      {"/category/Summer-Shirts", "/category/Summer-Shirts"},
      {"/about", "/about"},
  };
  for (const auto& [path, route] : cases) EXPECT_EQ(RouteOf(path), route) << path;
}

TEST(RouteSamplerTest, SamplesEachGroupInTheOrderFound) {
  const std::string o = "http://127.0.0.1:8080";
  std::vector<std::string> addresses = {o + "/", o + "/category/summer-shirts",
                                        o + "/category/winter-coats"};
  // 4000 product pages make one big group, and the bound of two keeps only the first two.
  for (int i = 1; i <= 4000; ++i) addresses.push_back(o + "/products/" + std::to_string(i));
  addresses.push_back(o + "/category/rain-boots");
  addresses.push_back(o + "/about");
  addresses.push_back(o + "/products/7?colour=red");  // another page of a known route

  const SitePages pages = SampleByRoute(o, addresses, 2);
  EXPECT_EQ(pages.origin, o);
  ASSERT_EQ(pages.routes.size(), 4u);
  // Groups keep the order of their first page. The late rain-boots and colour=red addresses still
  // count in pages_found, making 3 and 4001.
  const std::tuple<const char*, int, int> routes[] = {
      {"/", 1, 1}, {"/category/:slug", 3, 2}, {"/products/:id", 4001, 2}, {"/about", 1, 1}};
  for (std::size_t i = 0; i < pages.routes.size(); ++i) {
    EXPECT_EQ(pages.routes[i].route, std::get<0>(routes[i]));
    EXPECT_EQ(pages.routes[i].pages_found, std::get<1>(routes[i])) << pages.routes[i].route;
    EXPECT_EQ(pages.routes[i].pages_checked, std::get<2>(routes[i])) << pages.routes[i].route;
  }
  std::vector<std::string> chosen;
  for (const SitePage& page : pages.pages) chosen.push_back(page.url + " " + page.route);
  EXPECT_EQ(chosen, (std::vector<std::string>{
                        o + "/ /",
                        o + "/category/summer-shirts /category/:slug",
                        o + "/category/winter-coats /category/:slug",
                        o + "/products/1 /products/:id",
                        o + "/products/2 /products/:id",
                        o + "/about /about",
                    }));
  // The same addresses give the same choice.
  EXPECT_EQ(ToJson(SampleByRoute(o, addresses, 2)), ToJson(pages));
}

TEST(RouteSamplerTest, AForgottenAddressLeavesItsGroup) {
  const std::string o = "http://127.0.0.1";
  // A bound of one page per route group.
  RouteSampler sampler(1);
  sampler.Count(o + "/products/1");
  sampler.Count(o + "/products/2");
  sampler.Count(o + "/account");
  // /products/2 is counted but nothing is chosen yet, so its group has room.
  EXPECT_FALSE(sampler.IsFull(o + "/products/2"));
  EXPECT_TRUE(sampler.Choose(o + "/products/1"));
  // Choosing /products/1 fills the group, so /products/2 is refused.
  EXPECT_TRUE(sampler.IsFull(o + "/products/2"));
  EXPECT_FALSE(sampler.Choose(o + "/products/2"));
  sampler.Forget(o + "/products/2");
  sampler.Forget(o + "/products/1");  // chosen: stays
  sampler.Forget(o + "/account");     // a redirect: its group goes
  const SitePages pages = sampler.Result(o);
  ASSERT_EQ(pages.routes.size(), 1u);
  // A group of one is named by its path.
  EXPECT_EQ(pages.routes[0].route, "/products/1");
  // The forgotten /products/2 no longer counts, so the group found one page.
  EXPECT_EQ(pages.routes[0].pages_found, 1);
  ASSERT_EQ(pages.pages.size(), 1u);
  EXPECT_EQ(pages.pages[0].route, "/products/1");
}

}  // namespace
}  // namespace vantrel
