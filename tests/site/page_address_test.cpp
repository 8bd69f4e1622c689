#include "site/page_address.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

struct AddressCase {
  const char* url;
  const char* normalised;  // nullptr: not a page address
};

TEST(PageAddressTest, OneAddressPerPage) {
  const AddressCase cases[] = {
      {"HTTP://Example.COM", "http://example.com/"},
      {"http://example.com:80/a#top", "http://example.com/a"},
      {"https://example.com:443/a/./b/../c", "https://example.com/a/c"},
      {"http://127.0.0.1:8080/shop?b=2&a=1&b=1", "http://127.0.0.1:8080/shop?a=1&b=2&b=1"},
      {"http://example.com/a?", "http://example.com/a"},
      {"http://user:secret@example.com/", "http://example.com/"},
      {"http://example.com/%7euser", "http://example.com/~user"},
      {"mailto:someone@example.com", nullptr},
      {"file:///etc/passwd", nullptr},
      {"javascript:alert(1)", nullptr},
      {"/relative/only", nullptr},
      {"not a url", nullptr},
  };
  for (const AddressCase& c : cases) {
    const std::optional<std::string> got = NormalisedAddress(c.url);
    if (c.normalised == nullptr) {
      EXPECT_FALSE(got) << c.url << " read as " << *got;
    } else {
      EXPECT_EQ(got.value_or("(none)"), c.normalised) << c.url;
    }
  }
}

TEST(PageAddressTest, LinksResolveAgainstTheirPage) {
  const char* base = "http://127.0.0.1:8080/shop/list?page=2";
  EXPECT_EQ(ResolvedLink(base, "item/7#reviews").value_or(""), "http://127.0.0.1:8080/shop/item/7");
  EXPECT_EQ(ResolvedLink(base, "../about").value_or(""), "http://127.0.0.1:8080/about");
  EXPECT_EQ(ResolvedLink(base, "?page=3").value_or(""), "http://127.0.0.1:8080/shop/list?page=3");
  EXPECT_EQ(ResolvedLink(base, "//other.example/x").value_or(""), "http://other.example/x");
  EXPECT_FALSE(ResolvedLink(base, "tel:+123"));
  EXPECT_FALSE(ResolvedLink(base, "data:text/html,hi"));
  EXPECT_FALSE(ResolvedLink(base, "javascript:void(0)"));
  EXPECT_EQ(OriginOf("http://127.0.0.1:8080/shop/item/7"), "http://127.0.0.1:8080");
  EXPECT_EQ(OriginOf("https://example.com/"), "https://example.com");
}

TEST(PageAddressTest, PathsOfAnAddress) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"http://127.0.0.1:8080/shop/list?page=2", "/shop/list", "/shop/list?page=2"},
      {"https://example.com/", "/", "/"},
      {"http://example.com/a%20b?q=x%26y", "/a%20b", "/a%20b?q=x%26y"},
      {"not an address", "/", "/"},
  };
  for (const auto& [url, path, path_and_query] : cases) {
    EXPECT_EQ(PathOf(url), path) << url;
    EXPECT_EQ(PathAndQueryOf(url), path_and_query) << url;
  }
}

}  // namespace
}  // namespace vantrel
