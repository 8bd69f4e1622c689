// A site's robots.txt as discovery reads it: the sitemaps it names and the
// Allow / Disallow rules of the group that applies to our crawler (the
// groups naming our product token, else the "*" groups), matched the
// standard way: the longest matching rule wins, Allow on a tie, "*" any
// characters and a final "$" the end of the path.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

// The token our crawler answers to in a robots.txt "User-agent:" line.
inline constexpr const char* ROBOTS_USER_AGENT = "vantrel";

struct RobotsRule {
  bool allow = false;
  std::string pattern;  // as written: starts with "/" or "*"
};

struct RobotsRules {
  std::vector<std::string> sitemaps;  // the Sitemap: lines, in their order
  std::vector<RobotsRule> rules;      // the group that applies to us

  // Whether a path (with its query) may be visited; everything is allowed
  // without rules.
  bool Allows(std::string_view path_and_query) const;
};

// Reads the text of a robots.txt; lines it does not understand are skipped,
// as crawlers do.
RobotsRules ParseRobots(std::string_view text);

}  // namespace vantrel
