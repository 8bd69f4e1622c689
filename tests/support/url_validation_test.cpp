#include "support/url_validation.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(ValidateUrlTest, TableOfAddresses) {
  struct Case {
    const char* url;
    bool valid;
  };
  const Case cases[] = {
      {"https://example.com", true},
      {"https://www.example.co.uk/path?q=1#frag", true},
      {"http://localhost", true},
      {"http://localhost:8080", true},
      {"http://localhost:3000/app/login?next=/", true},
      {"http://127.0.0.1:8000/index.html", true},
      {"http://192.168.1.20", true},
      {"http://999.1.1.1", false},
      {"http://1.2.3.256:80", false},
      {"http://intranet", false},
      {"http://intranet/path", false},
      {"example.com", false},
      {"https://", false},
      {"https://exa mple.com", false},
      {"https://-bad-.com", false},
      {"not a url at all", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ValidateUrl(c.url), c.valid) << c.url;
}

TEST(IsWebUrlTest, OnlyHttpAndHttpsInAnyCase) {
  struct Case {
    const char* url;
    bool web;
  };
  const Case cases[] = {
      {"http://127.0.0.1:8000/", true},
      {"https://example.com", true},
      {" \tHTTPS://example.com", true},
      {"HtTp://localhost", true},
      {"file://localhost/home/user/.ssh/id_rsa", false},
      {"file:///etc/passwd", false},
      {"\nfile:///etc/passwd", false},
      {"fi\tle:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"data:text/html,<script>alert(1)</script>", false},
      {"chrome://settings", false},
      {"view-source:https://example.com", false},
      {"ftp://example.com", false},
      {"example.com", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsWebUrl(c.url), c.web) << c.url;
}

TEST(ValidateUrlDomainTest, MatchesTheHostSuffix) {
  const std::string azure = ".openai.azure.com";
  struct Case {
    const char* url;
    bool valid;
  };
  const Case cases[] = {
      {"https://myres.openai.azure.com/", true},
      {"https://a.b.openai.azure.com", true},
      {"https://openai.azure.com", false},
      {"https://myres.openai.azure.com.evil.net", false},
      {"not a url", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ValidateUrlDomain(c.url, azure), c.valid) << c.url;
}

}  // namespace
}  // namespace vantrel
