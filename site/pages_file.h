// The pages file of `sc --pages-file`: the object `discover --out` writes
// (site_pages.h), a JSON list of addresses, or one address a line (blank
// lines and lines starting with '#' skipped). Every address is normalised
// (page_address.h); all must be on one site.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "site/site_pages.h"

namespace vantrel {

struct PagesFile {
  SitePages pages;
  int duplicates_dropped = 0;  // addresses that named a page listed before
};

// The pages of text, the content of a file called name in messages. Raises
// ConfigError naming every refused line (or entry of a JSON list): one that
// is no http or https address, or one on another origin than the first
// page's (the object's own origin for discover's object). A list without
// any page is refused too. Pages of a plain list form a route group per
// path.
PagesFile ParsePagesFile(std::string_view text, const std::string& name);

// ParsePagesFile of the file's content; a file that cannot be read raises
// ConfigError.
PagesFile ReadPagesFile(const std::filesystem::path& file);

}  // namespace vantrel
