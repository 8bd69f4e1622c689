// Sampling by route: addresses whose paths differ only in identifier
// segments (numbers, UUIDs, hex ids, hyphenated slugs) belong to one route
// group ("/products/:id"), and at most a few pages of each group are chosen,
// the first ones offered, so the choice is the same on every run of one site.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "site/site_pages.h"

namespace vantrel {

// The route of a path: each identifier segment replaced by ":id" (digits,
// a UUID, 8 or more hex digits with a digit among them) or ":slug" (lower-case
// words and numbers joined by hyphens); a segment's extension is kept
// ("/p/12.html" -> "/p/:id.html"). The query is no part of a route.
std::string RouteOf(std::string_view path);

// Counts addresses into their route groups and chooses pages of each;
// owned by one discovery.
class RouteSampler {
 public:
  explicit RouteSampler(int per_route) : per_route_(per_route) {}

  // Counts a normalised address in its group; again, it is not counted twice.
  void Count(const std::string& address);
  // Takes back the count of an address that turned out to be no page of
  // its own (it failed, or redirected); a chosen address stays.
  void Forget(const std::string& address);
  // Whether the address's group already has its pages chosen.
  bool IsFull(const std::string& address) const;
  // Chooses a counted address as a page to check; false when its group is full.
  bool Choose(const std::string& address);
  std::size_t counted() const { return counted_.size(); }

  // The groups in the order their first address came, each with the number
  // of pages it stands for; a group of one is named by its path. The pages
  // in the order they were chosen.
  SitePages Result(const std::string& origin) const;

 private:
  struct Group {
    std::size_t order = 0;
    std::int64_t found = 0;
    std::int64_t chosen = 0;
  };
  const Group* GroupOf(const std::string& address) const;

  int per_route_;
  std::size_t next_order_ = 0;
  std::map<std::string, Group, std::less<>> groups_;         // by route
  std::map<std::string, std::string, std::less<>> counted_;  // address -> route
  std::vector<std::string> chosen_;
};

// The whole sampling at once, for addresses in the order they were found.
SitePages SampleByRoute(const std::string& origin, const std::vector<std::string>& addresses,
                        int per_route);

}  // namespace vantrel
