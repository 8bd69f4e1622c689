// A site run folder's own record, site.json: the pages the run checks (in
// their order), each with its pages/<label> folder and how far it got.
// Written by the site run as pages start and end, so that an interrupted
// run can be resumed, and read by the site layer (report, CI files, merge)
// together with the page folders.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "site/site_pages.h"
#include "support/json.h"
#include "support/json_fields.h"

namespace vantrel {

inline constexpr const char* SITE_RUN_FILE = "site.json";
inline constexpr const char* SITE_PAGES_DIR = "pages";

enum class SitePageState {
  kPending,  // not started, or started and not finished (checked again on resume)
  kDone,     // its folder is a finished one-page run
  kFailed,   // ended with `failure`; its folder keeps what was done
};

struct SiteRunPage {
  SitePage page;
  std::string label;  // the folder under pages/, unique within the run
  SitePageState state = SitePageState::kPending;
  std::optional<std::string> failure;  // why a failed page failed
};

struct SiteRun {
  std::string version;  // the program version that made the run
  std::string origin;
  std::optional<std::string> shard;  // "i/n" when the run is one shard of a pages file
  std::vector<RouteGroup> routes;
  std::vector<SiteRunPage> pages;
};

void FromJson(const ordered_json& value, SitePageState& out, const JsonPath& path);
void FromJson(const ordered_json& value, SiteRunPage& out, const JsonPath& path);
void FromJson(const ordered_json& value, SiteRun& out, const JsonPath& path);

ordered_json ToJson(SitePageState state);
ordered_json ToJson(const SiteRunPage& page);
ordered_json ToJson(const SiteRun& run);

// Writes <site_dir>/site.json whole: a run killed at any moment leaves the
// last complete record.
void WriteSiteRun(const std::filesystem::path& site_dir, const SiteRun& run);

// Reads <site_dir>/site.json. A folder without one raises a ConfigError
// saying it is no site run; an unreadable one names the file and what is wrong.
SiteRun ReadSiteRun(const std::filesystem::path& site_dir);

}  // namespace vantrel
