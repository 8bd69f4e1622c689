// The pages a site run checks: what discovery and sampling chose. Written
// by `discover` as a pages file and read back by `sc --pages-file`, and
// kept in a site run's site.json with each page's progress (site_run.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/json.h"
#include "support/json_fields.h"

namespace vantrel {

// The pages whose addresses differ only in an identifier segment
// ("/products/:id"): how many were found and how many of them are checked.
struct RouteGroup {
  std::string route;
  std::int64_t pages_found = 0;
  std::int64_t pages_checked = 0;
};

struct SitePage {
  std::string url;    // the normalised address
  std::string route;  // its route group's route; the path itself for a group of one
};

struct SitePages {
  std::string origin;  // scheme://host[:port] of every page
  std::vector<RouteGroup> routes;
  std::vector<SitePage> pages;  // in the order they are checked and sharded
};

void FromJson(const ordered_json& value, RouteGroup& out, const JsonPath& path);
void FromJson(const ordered_json& value, SitePage& out, const JsonPath& path);
void FromJson(const ordered_json& value, SitePages& out, const JsonPath& path);

ordered_json ToJson(const RouteGroup& group);
ordered_json ToJson(const SitePage& page);
ordered_json ToJson(const SitePages& pages);

}  // namespace vantrel
