/*
 * Merges several site run folders into a new one. CheckedShards validates all inputs before
 * anything is created. MergeSiteRuns then copies each page folder under a label made unique across
 * shards, rebuilds the route groups from the shards and the merged pages, and writes the new
 * site.json. It deletes the new folder if any of those steps throws.
 */
#include "site/site_merge.h"

#include <algorithm>
#include <set>

#include "site/site_summary.h"
#include "support/errors.h"
#include "support/json_write.h"
#include "support/run_directory.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

struct Shard {
  fs::path folder;
  SiteRun run;
};

std::vector<Shard> CheckedShards(const std::vector<fs::path>& folders) {
  std::vector<Shard> shards;
  std::set<fs::path> seen;
  for (const fs::path& folder : folders) {
    if (!IsSiteRunFolder(folder)) {
      throw ConfigError("Cannot merge " + ShownPath(folder) + ": it is not a site run folder (no " +
                        SITE_RUN_FILE + ").");
    }
    Shard shard{folder, ReadSiteRun(folder)};
    // Canonical paths catch the same folder given in two spellings, such as "a" and "./a". The run
    // is read before this check, so an unreadable site.json is reported first.
    if (!seen.insert(fs::weakly_canonical(folder)).second) {
      throw ConfigError("Cannot merge " + ShownPath(folder) + ": the folder is given twice.");
    }
    if (!shards.empty()) {
      const Shard& first = shards.front();
      // Every shard is compared with the first one, which also sets the origin and version the
      // merged run keeps.
      if (shard.run.origin != first.run.origin) {
        throw ConfigError("Cannot merge " + ShownPath(folder) + ": its site is " +
                          shard.run.origin + ", not " + first.run.origin + " as in " +
                          ShownPath(first.folder) + ".");
      }
      if (shard.run.version != first.run.version) {
        throw ConfigError("Cannot merge " + ShownPath(folder) + ": it was made by version " +
                          shard.run.version + ", " + ShownPath(first.folder) + " by version " +
                          first.run.version + ".");
      }
    }
    shards.push_back(std::move(shard));
  }
  return shards;
}

// label, or label-2, label-3 ... when another shard's page has it already.
std::string UniqueLabel(const std::string& label, std::set<std::string>& taken) {
  std::string unique = label;
  // Example: with "home" and "home-2" taken, "home" becomes "home-3". The returned label is itself
  // marked taken.
  for (int n = 2; !taken.insert(unique).second; ++n) unique = label + "-" + std::to_string(n);
  return unique;
}

std::vector<RouteGroup> MergedRoutes(const std::vector<Shard>& shards,
                                     const std::vector<SiteRunPage>& pages) {
  std::vector<RouteGroup> routes;
  for (const Shard& shard : shards) {
    for (const RouteGroup& group : shard.run.routes) {
      auto known = std::find_if(routes.begin(), routes.end(), [&](const RouteGroup& route) {
        return route.route == group.route;
      });
      if (known == routes.end()) {
        routes.push_back({.route = group.route, .pages_found = group.pages_found});
      } else {
        // pages_found keeps the largest shard figure rather than a sum. pages_checked is then
        // recounted from the merged pages, not taken from any shard.
        known->pages_found = std::max(known->pages_found, group.pages_found);
      }
    }
  }
  for (RouteGroup& group : routes) {
    group.pages_checked = std::count_if(pages.begin(), pages.end(), [&](const SiteRunPage& page) {
      return page.page.route == group.route;
    });
  }
  return routes;
}

}  // namespace

SiteRun MergeSiteRuns(const std::vector<fs::path>& folders, const fs::path& into) {
  const std::vector<Shard> shards = CheckedShards(folders);
  if (shards.empty()) throw Error("No site run folders to merge.");
  CreateNewRunDirectory(into);
  SiteRun merged{.version = shards.front().run.version, .origin = shards.front().run.origin};
  try {
    std::set<std::string> taken;
    fs::create_directories(into / SITE_PAGES_DIR);
    for (const Shard& shard : shards) {
      for (SiteRunPage page : shard.run.pages) {
        // The source folder is resolved with the shard's own label before the label is renamed,
        // and the copy goes to the folder of the new label. A page whose folder is missing is
        // still listed, with nothing copied.
        const fs::path source = PageFolder(shard.folder, page);
        page.label = UniqueLabel(page.label, taken);
        if (fs::is_directory(source)) {
          fs::copy(source, PageFolder(into, page), fs::copy_options::recursive);
        }
        merged.pages.push_back(std::move(page));
      }
    }
    merged.routes = MergedRoutes(shards, merged.pages);
    WriteJsonFile(into / SITE_RUN_FILE, ToJson(merged));
  } catch (...) {
    std::error_code ignored;
    // Cleanup errors go to an ignored error_code so that the original exception is the one
    // rethrown.
    fs::remove_all(into, ignored);
    throw;
  }
  return merged;
}

}  // namespace vantrel
