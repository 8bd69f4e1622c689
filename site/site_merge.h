// Combines the site runs of the shards of one pages file (`sc --pages-file
// F --shard i/n` on several machines) into one new site run: its pages in
// the shards' order, each page folder copied (never moved) with a label
// made unique, and its site.json. The shards' folders are only read.
#pragma once

#include <filesystem>
#include <vector>

#include "site/site_run.h"

namespace vantrel {

// Checks every shard first, then makes `into` (which must not exist) and
// fills it. Raises ConfigError naming the folder for one that is no site
// run, that is given twice, or whose origin or version differs from the
// first one's, and Error for an unreadable site.json; nothing is written
// then. A copy that fails removes `into` again.
// Route groups keep the largest count of pages found (each shard names the
// one discovery's figure) and count the pages checked in the merged run.
SiteRun MergeSiteRuns(const std::vector<std::filesystem::path>& shards,
                      const std::filesystem::path& into);

}  // namespace vantrel
