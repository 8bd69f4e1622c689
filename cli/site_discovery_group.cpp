#include "cli/site_discovery_group.h"

#include <limits>

#include "support/errors.h"
#include "support/json_fields.h"

namespace vantrel::site_discovery_group {
namespace {

// A count setting of at least minimum; null gives fallback.
int Count(const ordered_json& value, int fallback, int minimum, const std::string& name) {
  if (value.is_null()) return fallback;
  const std::optional<std::int64_t> number = WholeNumberOf(value, NumberLeniency::kTrimmed);
  const std::string shown = value.is_string() ? value.get<std::string>() : value.dump();
  if (!number) throw ConfigError("Invalid " + name + " (" + shown + "); must be an integer.");
  if (*number < minimum)
    throw ConfigError("Invalid " + name + " (" + shown + "); must be at least " +
                      std::to_string(minimum) + ".");
  return static_cast<int>(std::min<std::int64_t>(*number, std::numeric_limits<int>::max()));
}

std::vector<std::string> Patterns(const ordered_json& value) {
  std::vector<std::string> patterns;
  if (value.is_array())
    for (const auto& item : value) patterns.push_back(item.get<std::string>());
  return patterns;
}

}  // namespace

void GetParser(CLI::App& command, CommandLine& line) {
  OptionBinder options(command, line.known, "Site discovery");
  DiscoveryArgs& discovery = line.discovery;
  options
      .Value(discovery.max_pages,
             "Most pages the crawl opens, and so most pages checked (default: " +
                 std::to_string(DEFAULT_MAX_PAGES) + ")")
      ->default_str(std::to_string(DEFAULT_MAX_PAGES));
  options
      .Value(discovery.max_depth, "Most links followed from the start page (default: " +
                                      std::to_string(DEFAULT_MAX_DEPTH) + ")")
      ->default_str(std::to_string(DEFAULT_MAX_DEPTH));
  options.List(discovery.include,
               "Only pages whose path matches this glob (\"*\" within a segment, \"**\" across "
               "segments); repeatable");
  options.List(discovery.exclude, "Leave out pages whose path matches this glob; repeatable");
  options.Flag(
      discovery.ignore_robots,
      "Open pages that the site's robots.txt disallows (its sitemaps are read either way)");
  options
      .Value(discovery.per_route,
             "Pages checked of each route group, pages whose addresses differ only in an id or "
             "slug such as /products/:id (default: " +
                 std::to_string(DEFAULT_PER_ROUTE) + ")")
      ->default_str(std::to_string(DEFAULT_PER_ROUTE));
}

DiscoveryOptions Extract(const DiscoveryArgs& given, const Configuration& config, std::string url) {
  return {.url = std::move(url),
          .max_pages = Count(Choose(given.max_pages, config), DEFAULT_MAX_PAGES, 1, "max pages"),
          .max_depth = Count(Choose(given.max_depth, config), DEFAULT_MAX_DEPTH, 0, "max depth"),
          .include = Patterns(Choose(given.include, config)),
          .exclude = Patterns(Choose(given.exclude, config)),
          .ignore_robots = IsTrue(Choose(given.ignore_robots, config)),
          .per_route = Count(Choose(given.per_route, config), DEFAULT_PER_ROUTE, 1, "per route")};
}

}  // namespace vantrel::site_discovery_group
