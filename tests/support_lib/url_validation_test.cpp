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

TEST(SchemeOfTest, LowerCasedAfterWhatBrowsersStrip) {
  struct Case {
    const char* url;
    const char* scheme;
  };
  const Case cases[] = {
      {"http://127.0.0.1:8000/", "http"},
      {" \tHTTPS://example.com", "https"},
      {"HtTp://localhost", "http"},
      {"file://localhost/home/user/.ssh/id_rsa", "file"},
      {"\nFILE:///etc/passwd", "file"},
      {"javascript:alert(1)", "javascript"},
      {"data:text/html,<script>alert(1)</script>", "data"},
      {"chrome://settings", "chrome"},
      {"view-source:https://example.com", "view-source"},
      {"example.com", ""},
      {"not a url", ""},
      {"fi le:///etc/passwd", ""},
      {"1http://x", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(SchemeOf(c.url), c.scheme) << c.url;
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
