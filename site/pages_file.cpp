/*
 * Reads a pages file in one of three forms, chosen by its first non-blank character: '{' for
 * discover's object, '[' for a JSON list, anything else for one address a line. Each form feeds a
 * PageCollector, which normalises each address, fixes the origin (the object's own, else the first
 * normalised address's), drops duplicates and gathers refusals. Its Result then either throws one
 * ConfigError naming the refusals or returns the pages with route groups. ReadPagesFile reads a
 * file whole and passes its path as the name in messages.
 */
#include "site/pages_file.h"

#include <boost/url.hpp>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "site/page_address.h"
#include "support/errors.h"

namespace vantrel {
namespace {

// Refused lines named in the message; the rest are counted.
constexpr std::size_t MAX_NAMED_REFUSALS = 10;
// Shown of a refused line.
constexpr std::size_t MAX_SHOWN_TEXT = 80;

// An address as it was given, where it was ("line 3", "entry 2", "pages[4]").
struct GivenAddress {
  std::string where;
  std::string text;
};

// Quoted and cut so a long line cannot flood the message: a 100-character text shows its first 80
// characters and "...".
std::string Shown(const std::string& text) {
  return "\"" + (text.size() > MAX_SHOWN_TEXT ? text.substr(0, MAX_SHOWN_TEXT) + "..." : text) +
         "\"";
}

// Strips spaces, tabs and the '\r' of CRLF files; a line of blanks only gives "".
std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return "";
  return std::string(text.substr(first, text.find_last_not_of(" \t\r") - first + 1));
}

std::string PathOf(const std::string& normalised_url) {
  auto parsed = boost::urls::parse_uri(normalised_url);
  return parsed ? std::string(parsed->encoded_path()) : "/";
}

std::vector<GivenAddress> Lines(std::string_view text) {
  std::vector<GivenAddress> given;
  std::size_t number = 0;
  // "<=" reads a last line with no newline after it. Every line, blank or comment, raises the
  // number, so messages match an editor's line numbers.
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    ++number;
    const std::string line = Trimmed(text.substr(start, end - start));
    // Checked after trimming, so an indented "# note" is skipped too.
    if (!line.empty() && !line.starts_with('#'))
      given.push_back({"line " + std::to_string(number), line});
    start = end + 1;
  }
  return given;
}

// The pages and their checks shared by every form: normalised, one origin,
// duplicates dropped, refusals gathered.
class PageCollector {
 public:
  explicit PageCollector(std::optional<std::string> origin) : origin_(std::move(origin)) {}

  // An empty route means the page's path is its route.
  void Add(const GivenAddress& given, std::string route) {
    const std::optional<std::string> address = NormalisedAddress(given.text);
    if (!address) {
      Refuse(given.where + ": " + Shown(given.text) + " is not an http or https address");
      return;
    }
    // Set from the first address that normalises; a refused first line fixes no origin.
    if (!origin_) origin_ = OriginOf(*address);
    // Whole origins are compared, so http and https, or another port, count as another site.
    if (OriginOf(*address) != *origin_) {
      Refuse(given.where + ": " + *address + " is on another site than " + *origin_);
      return;
    }
    if (!seen_.insert(*address).second) {
      ++duplicates_;
      return;
    }
    if (route.empty()) route = PathOf(*address);
    pages_.push_back({.url = *address, .route = std::move(route)});
  }

  void Refuse(std::string why) { refusals_.push_back(std::move(why)); }

  PagesFile Result(const std::string& name, std::vector<RouteGroup> routes) {
    // Only when nothing else was refused: a list whose every line was refused reports those lines
    // instead.
    if (refusals_.empty() && pages_.empty()) Refuse("it names no page");
    if (!refusals_.empty()) {
      std::string message = name + " cannot be used as a pages file:";
      for (std::size_t i = 0; i < refusals_.size() && i < MAX_NAMED_REFUSALS; ++i)
        message += "\n  " + refusals_[i];
      // With 13 refusals, ten are named, then "and 3 more".
      if (refusals_.size() > MAX_NAMED_REFUSALS)
        message += "\n  and " + std::to_string(refusals_.size() - MAX_NAMED_REFUSALS) + " more";
      throw ConfigError(message);
    }
    // Discover's object keeps its own route groups; lists get one per route.
    if (routes.empty()) routes = GroupsByRoute();
    // origin_ holds a value here: it was given, or the first accepted page set it, since an empty
    // collector has already thrown.
    return {.pages = {.origin = *origin_, .routes = std::move(routes), .pages = std::move(pages_)},
            .duplicates_dropped = duplicates_};
  }

 private:
  // A given list's route groups: one per route, in the order of first use.
  std::vector<RouteGroup> GroupsByRoute() const {
    std::vector<RouteGroup> groups;
    std::map<std::string, std::size_t> index;
    for (const SitePage& page : pages_) {
      // try_emplace keeps a route's first index, so groups stay in first-use order; every page of
      // a list is checked, so found and checked stay equal.
      auto [at, added] = index.try_emplace(page.route, groups.size());
      if (added) groups.push_back({.route = page.route});
      ++groups[at->second].pages_found;
      ++groups[at->second].pages_checked;
    }
    return groups;
  }

  std::optional<std::string> origin_;
  std::vector<SitePage> pages_;
  std::set<std::string> seen_;
  std::vector<std::string> refusals_;
  int duplicates_ = 0;
};

PagesFile FromDiscovery(const ordered_json& value, const std::string& name) {
  SitePages discovered;
  try {
    FromJson(value, discovered, JsonPath(name));
  } catch (const JsonFieldError& error) {
    throw ConfigError(name + " cannot be used as a pages file: " + error.what());
  }
  // Reduced to its origin below, so an origin given with a path or an upper-case host still
  // compares equal to the pages' origins.
  const std::optional<std::string> origin = NormalisedAddress(discovered.origin);
  if (!origin) {
    throw ConfigError(name + " cannot be used as a pages file: its origin " +
                      Shown(discovered.origin) + " is not an http or https address");
  }
  PageCollector collector(OriginOf(*origin));
  for (std::size_t i = 0; i < discovered.pages.size(); ++i) {
    // A page's route comes from the file; an empty one falls back to the path.
    collector.Add({"pages[" + std::to_string(i) + "]", discovered.pages[i].url},
                  discovered.pages[i].route);
  }
  return collector.Result(name, std::move(discovered.routes));
}

PagesFile FromList(const ordered_json& value, const std::string& name) {
  PageCollector collector(std::nullopt);
  for (std::size_t i = 0; i < value.size(); ++i) {
    // Entries numbered from 1, as a person counts them.
    const std::string where = "entry " + std::to_string(i + 1);
    if (value[i].is_string()) {
      collector.Add({where, value[i].get<std::string>()}, "");
    } else {
      collector.Refuse(where + ": " + Shown(value[i].dump()) + " is not an address in quotes");
    }
  }
  return collector.Result(name, {});
}

}  // namespace

PagesFile ParsePagesFile(std::string_view text, const std::string& name) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  // Only text starting with '{' or '[' is read as JSON; invalid JSON is refused, never read again
  // as lines.
  if (first != std::string_view::npos && (text[first] == '{' || text[first] == '[')) {
    ordered_json value;
    try {
      value = ordered_json::parse(text);
    } catch (const ordered_json::parse_error& error) {
      throw ConfigError(name + " cannot be used as a pages file: it is not valid JSON (" +
                        error.what() + ")");
    }
    return value.is_object() ? FromDiscovery(value, name) : FromList(value, name);
  }
  PageCollector collector(std::nullopt);
  for (const GivenAddress& given : Lines(text)) collector.Add(given, "");
  return collector.Result(name, {});
}

PagesFile ReadPagesFile(const std::filesystem::path& file) {
  // Binary mode keeps the '\r' bytes for Trimmed to strip.
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ConfigError("The pages file cannot be read: " + file.string());
  std::ostringstream text;
  text << in.rdbuf();
  return ParsePagesFile(text.str(), file.string());
}

}  // namespace vantrel
