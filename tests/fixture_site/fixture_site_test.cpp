// The fixture website behaves as the browser tests rely on: both host names,
// the login session, redirects limited to loopback, slow and failing answers.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>

#include "tests/support/fixture_site_process.h"

namespace vantrel {
namespace {

TEST(FixtureSiteTest, ServesTheSamePagesOnBothHostNames) {
  testing::FixtureSiteProcess site;
  for (const std::string& base : {site.Url127(), site.UrlLocalhost()}) {
    httplib::Client client(base);
    auto res = client.Get("/login.html");
    ASSERT_TRUE(res) << base;
    EXPECT_EQ(res->status, 200);
    EXPECT_NE(res->body.find("Sign in"), std::string::npos);
    EXPECT_EQ(res->get_header_value("Cache-Control"), "no-store");
    EXPECT_EQ(client.Get("/no-such-page.html")->status, 404);
  }
}

TEST(FixtureSiteTest, TheAccountPageNeedsTheSessionCookieOfASignIn) {
  testing::FixtureSiteProcess site;
  httplib::Client client(site.Url127());
  EXPECT_EQ(client.Get("/account")->get_header_value("Location"), "/login.html");

  auto wrong =
      client.Post("/login", "username=tester&password=nope", "application/x-www-form-urlencoded");
  EXPECT_EQ(wrong->get_header_value("Location"), "/login.html?error=1");
  EXPECT_FALSE(wrong->has_header("Set-Cookie"));

  auto signed_in =
      client.Post("/login", "username=tester&password=secret", "application/x-www-form-urlencoded");
  EXPECT_EQ(signed_in->status, 303);
  EXPECT_EQ(signed_in->get_header_value("Location"), "/account");
  std::string cookie = signed_in->get_header_value("Set-Cookie");
  cookie = cookie.substr(0, cookie.find(';'));
  ASSERT_EQ(cookie.rfind("fixture_session=", 0), 0u);

  auto account = client.Get("/account", {{"Cookie", cookie}});
  EXPECT_EQ(account->status, 200);
  EXPECT_NE(account->body.find("Welcome, tester"), std::string::npos);
  client.Get("/logout", {{"Cookie", cookie}});
  EXPECT_EQ(client.Get("/account", {{"Cookie", cookie}})->status, 303);
}

TEST(FixtureSiteTest, RedirectsOnlyToThisSiteOrLoopback) {
  testing::FixtureSiteProcess site;
  httplib::Client client(site.Url127());
  struct Case {
    std::string to;
    int status;
  };
  for (const Case& c : std::vector<Case>{{"/target.html", 302},
                                         {"http://localhost:1/x", 302},
                                         {"http://127.0.0.1:1/x", 302},
                                         {"//example.com/", 400},
                                         {"http://example.com/", 400},
                                         {"", 400}}) {
    auto res = client.Get("/redirect?to=" + httplib::detail::encode_query_param(c.to));
    ASSERT_TRUE(res) << c.to;
    EXPECT_EQ(res->status, c.status) << c.to;
    if (c.status == 302) EXPECT_EQ(res->get_header_value("Location"), c.to);
  }
}

TEST(FixtureSiteTest, SlowWaitsAndAbortDropsTheConnectionMidBody) {
  testing::FixtureSiteProcess site;
  httplib::Client client(site.Url127());
  auto start = std::chrono::steady_clock::now();
  auto slow = client.Get("/slow?ms=300");
  ASSERT_TRUE(slow);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  EXPECT_EQ(slow->body, "{\"waited_ms\": 300}");
  EXPECT_EQ(client.Get("/slow?ms=soon")->status, 400);

  EXPECT_FALSE(client.Get("/abort"));
  EXPECT_EQ(client.Get("/scripts/plain-text.js")->get_header_value("Content-Type"), "text/plain");
  EXPECT_EQ(client.Get("/analytics/collect?event=x")->status, 204);
  EXPECT_EQ(client.Get("/favicon.ico")->status, 204);
}

TEST(FixtureSiteTest, EchoesTheRequestHeadersAsJson) {
  testing::FixtureSiteProcess site;
  httplib::Client client(site.UrlLocalhost());
  auto res = client.Get("/echo", {{"X-Test", "quote \" and \\ slash"}, {"User-Agent", "UA/1"}});
  ASSERT_TRUE(res);
  EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
  EXPECT_NE(res->body.find("\"X-Test\": \"quote \\\" and \\\\ slash\""), std::string::npos)
      << res->body;
  EXPECT_NE(res->body.find("\"User-Agent\": \"UA/1\""), std::string::npos) << res->body;
  EXPECT_EQ(res->body.find("REMOTE_ADDR"), std::string::npos);
}

}  // namespace
}  // namespace vantrel
