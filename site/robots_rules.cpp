#include "site/robots_rules.h"

#include <optional>

#include "support/text.h"

namespace vantrel {
namespace {

// Whether pattern matches path from its start: "*" any run of characters,
// "$" at the end of the pattern the end of the path. Iterative, with one
// back-tracking point, so a pattern of many stars stays linear.
bool Matches(std::string_view pattern, std::string_view path) {
  const bool anchored = !pattern.empty() && pattern.back() == '$';
  if (anchored) pattern.remove_suffix(1);
  std::size_t p = 0, s = 0;
  std::optional<std::size_t> star_p, star_s;
  while (s < path.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star_p = ++p;
      star_s = s;
    } else if (p < pattern.size() && pattern[p] == path[s]) {
      ++p;
      ++s;
    } else if (p == pattern.size() && !anchored) {
      return true;  // a prefix of the path matched
    } else if (star_p) {
      p = *star_p;
      s = ++*star_s;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

struct Line {
  std::string field;  // lower case
  std::string value;
};

std::optional<Line> ParsedLine(std::string_view raw) {
  if (const auto hash = raw.find('#'); hash != std::string_view::npos) raw = raw.substr(0, hash);
  const auto colon = raw.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  return Line{AsciiLower(Trim(raw.substr(0, colon))), Trim(raw.substr(colon + 1))};
}

}  // namespace

bool RobotsRules::Allows(std::string_view path_and_query) const {
  const RobotsRule* best = nullptr;
  for (const RobotsRule& rule : rules) {
    if (!Matches(rule.pattern, path_and_query)) continue;
    if (!best || rule.pattern.size() > best->pattern.size() ||
        (rule.pattern.size() == best->pattern.size() && rule.allow))
      best = &rule;
  }
  return !best || best->allow;
}

RobotsRules ParseRobots(std::string_view text) {
  RobotsRules robots;
  std::vector<RobotsRule> ours, anyone;
  bool names_us = false;  // some group names our token: the "*" groups do not apply
  // The group being read: the agents of its User-agent lines, until a rule
  // line; a User-agent line after rules starts the next group.
  bool group_is_ours = false, group_is_anyone = false, in_rules = false;
  for (const std::string& raw : Split(text, '\n')) {
    const std::optional<Line> line = ParsedLine(raw);
    if (!line) continue;
    if (line->field == "sitemap") {
      if (!line->value.empty()) robots.sitemaps.push_back(line->value);
    } else if (line->field == "user-agent") {
      if (in_rules) group_is_ours = group_is_anyone = in_rules = false;
      const std::string agent = AsciiLower(line->value);
      if (agent == "*")
        group_is_anyone = true;
      else if (agent == ROBOTS_USER_AGENT)
        group_is_ours = names_us = true;
    } else if (line->field == "allow" || line->field == "disallow") {
      in_rules = true;
      // "Disallow:" with no path allows everything: it adds no rule.
      if (line->value.empty()) continue;
      const RobotsRule rule{line->field == "allow", line->value};
      if (group_is_ours) ours.push_back(rule);
      if (group_is_anyone) anyone.push_back(rule);
    }
  }
  robots.rules = names_us ? std::move(ours) : std::move(anyone);
  return robots;
}

}  // namespace vantrel
