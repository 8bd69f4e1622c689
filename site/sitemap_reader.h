// Reads one sitemap file as discovery fetched it: a urlset (page
// addresses) or a sitemapindex (addresses of further sitemaps), plain or
// gzip-compressed, parsed as a stream with expat. Bounded: the file's
// (uncompressed) bytes and its entries are capped, and a file cut at a cap
// still gives the entries read before it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "support/errors.h"

namespace vantrel {

struct SitemapLimits {
  std::size_t max_bytes = 10 * 1024 * 1024;  // of the XML text, after gunzip
  std::size_t max_entries = 50000;           // the sitemap format's own limit per file
};

struct Sitemap {
  enum class Kind { kUrlSet, kIndex };
  Kind kind = Kind::kUrlSet;
  std::vector<std::string> locations;  // the <loc> texts, trimmed, in file order
  bool cut = false;                    // a limit stopped the reading
};

// A file that is no sitemap: not XML, damaged gzip, another root element.
class SitemapError : public Error {
 public:
  using Error::Error;
};

// bytes: the body as fetched (gzip is recognised by its magic bytes);
// body_cut: the fetch stopped at its byte limit, so the end is missing.
Sitemap ReadSitemap(std::string_view bytes, bool body_cut, const SitemapLimits& limits = {});

}  // namespace vantrel
