/*
 * Groups addresses by route and chooses a few pages of each route. RouteOf swaps identifier-like
 * segments for ":id" or ":slug". RouteSampler keeps counted_ (address to route) and groups_ (route
 * to counts) in step: Count adds an address once, Forget takes an unchosen one back, and Choose
 * accepts up to per_route addresses a group in the order offered. Result orders groups by first
 * count and names a group of one by its path.
 */
#include "site/route_sampler.h"

#include <algorithm>
#include <cctype>

#include "site/page_address.h"
#include "support/text.h"

namespace vantrel {
namespace {

// False on empty text, so an empty stem never becomes ":id".
bool AllOf(std::string_view text, int (*test)(int)) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [test](char c) {
    return test(static_cast<unsigned char>(c)) != 0;
  });
}

bool HasDigit(std::string_view text) { return text.find_first_of("0123456789") != text.npos; }

bool IsUuid(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The 8-4-4-4-12 layout: dashes at these positions, hex digits of either case elsewhere.
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

bool IsSlug(std::string_view text) {
  // A slug needs a hyphen, with none at either end and never two together: "blue-shirt-2" is one,
  // "about" and "Blue-Shirt" are not.
  if (text.find('-') == text.npos || text.front() == '-' || text.back() == '-') return false;
  if (text.find("--") != text.npos) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return c == '-' || std::islower(static_cast<unsigned char>(c)) ||
           std::isdigit(static_cast<unsigned char>(c));
  });
}

// ":id", ":slug" or the segment itself.
std::string SegmentRoute(std::string_view segment) {
  std::string_view stem = segment;
  std::string_view extension;
  // "dot > 0" keeps ".htaccess" whole; rfind makes ".gz" the extension of "a.tar.gz".
  if (const auto dot = segment.rfind('.'); dot != segment.npos && dot > 0) {
    stem = segment.substr(0, dot);
    extension = segment.substr(dot);
  }
  // The hex rule needs 8 or more characters and a digit: "3f2a9c1b" becomes ":id", while the word
  // "deadbeef" stays as it is.
  if (AllOf(stem, ::isdigit) || IsUuid(stem) ||
      (stem.size() >= 8 && AllOf(stem, ::isxdigit) && HasDigit(stem)))
    return ":id" + std::string(extension);
  if (IsSlug(stem)) return ":slug" + std::string(extension);
  return std::string(segment);
}

}  // namespace

std::string RouteOf(std::string_view path) {
  std::string route;
  const std::vector<std::string> segments = Split(path, '/');
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (i > 0) route += '/';
    // Empty segments stay empty, so the slashes keep their places.
    route += segments[i].empty() ? "" : SegmentRoute(segments[i]);
  }
  return route.empty() ? "/" : route;
}

const RouteSampler::Group* RouteSampler::GroupOf(const std::string& address) const {
  const auto counted = counted_.find(address);
  if (counted == counted_.end()) return nullptr;
  return &groups_.find(counted->second)->second;
}

void RouteSampler::Count(const std::string& address) {
  // A second Count of one address changes nothing.
  if (counted_.contains(address)) return;
  const std::string route = RouteOf(PathOf(address));
  counted_.emplace(address, route);
  auto [group, added] = groups_.try_emplace(route);
  // A group is numbered when created; one erased by Forget and made again gets a later number.
  if (added) group->second.order = next_order_++;
  ++group->second.found;
}

void RouteSampler::Forget(const std::string& address) {
  const auto counted = counted_.find(address);
  if (counted == counted_.end()) return;
  // A chosen address keeps its count, since Result lists it under its group.
  if (std::find(chosen_.begin(), chosen_.end(), address) != chosen_.end()) return;
  const auto group = groups_.find(counted->second);
  // A group left with no address is erased.
  if (--group->second.found == 0) groups_.erase(group);
  counted_.erase(counted);
}

bool RouteSampler::IsFull(const std::string& address) const {
  const Group* group = GroupOf(address);
  return group && group->chosen >= per_route_;
}

bool RouteSampler::Choose(const std::string& address) {
  // Counting first lets an address that was never counted still be chosen. With per_route 2, the
  // third address offered for "/p/:id" is refused.
  Count(address);
  auto& group = groups_.find(counted_.at(address))->second;
  if (group.chosen >= per_route_) return false;
  ++group.chosen;
  chosen_.push_back(address);
  return true;
}

SitePages RouteSampler::Result(const std::string& origin) const {
  std::vector<std::pair<const std::string*, const Group*>> ordered;
  for (const auto& [route, group] : groups_) ordered.emplace_back(&route, &group);
  // groups_ is sorted by route text; sorting by order gives the order of first counts.
  std::sort(ordered.begin(), ordered.end(),
            [](const auto& a, const auto& b) { return a.second->order < b.second->order; });
  // A group of one is named by its one path.
  std::map<std::string_view, std::string> alone;
  for (const auto& [address, route] : counted_)
    if (groups_.at(route).found == 1) alone.emplace(route, PathOf(address));
  auto named = [&alone](const std::string& route) {
    const auto path = alone.find(route);
    return path == alone.end() ? route : path->second;
  };
  SitePages pages{.origin = origin, .routes = {}, .pages = {}};
  for (const auto& [route, group] : ordered)
    pages.routes.push_back(
        {.route = named(*route), .pages_found = group->found, .pages_checked = group->chosen});
  for (const std::string& address : chosen_) {
    const std::string& route = counted_.at(address);
    pages.pages.push_back({.url = address, .route = named(route)});
  }
  return pages;
}

SitePages SampleByRoute(const std::string& origin, const std::vector<std::string>& addresses,
                        int per_route) {
  RouteSampler sampler(per_route);
  // Every address is counted before any is chosen, so each group's found total is final; choices
  // follow the list's order.
  for (const std::string& address : addresses) sampler.Count(address);
  for (const std::string& address : addresses) sampler.Choose(address);
  return sampler.Result(origin);
}

}  // namespace vantrel
