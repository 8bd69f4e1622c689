/*
 * Reads and writes site.json, converting page states, run pages and the whole run to and from JSON
 * at site_dir/site.json. States travel as the three names in STATE_NAMES. Every page label that is
 * read must pass CheckLabel before the run can be used, since the label becomes a folder path
 * under pages/.
 */
#include "site/site_run.h"

#include <algorithm>
#include <array>
#include <utility>

#include "support/errors.h"
#include "support/json_write.h"

namespace vantrel {
namespace {

constexpr std::array<std::pair<SitePageState, const char*>, 3> STATE_NAMES = {{
    {SitePageState::kPending, "pending"},
    {SitePageState::kDone, "done"},
    {SitePageState::kFailed, "failed"},
}};

// A label names one folder under pages/: a site.json from elsewhere (a CI
// artefact given to merge) must not reach outside the run folder through it.
void CheckLabel(const std::string& label, const JsonPath& path) {
  // Rejects an empty label, "." and "..", any slash or backslash, and control bytes below 0x20 or
  // 0x7f. So "../x" and "a/b" fail, while "home-2" passes.
  const bool plain = !label.empty() && label != "." && label != ".." &&
                     label.find_first_of("/\\") == std::string::npos &&
                     std::none_of(label.begin(), label.end(),
                                  [](unsigned char c) { return c < 0x20 || c == 0x7f; });
  if (!plain) throw JsonFieldError(path, "not a folder name under pages/");
}

}  // namespace

void FromJson(const ordered_json& value, SitePageState& out, const JsonPath& path) {
  std::string name;
  FromJson(value, name, path);
  for (const auto& [state, state_name] : STATE_NAMES) {
    if (name != state_name) continue;
    out = state;
    return;
  }
  // Any other text fails with this error at the given path, including a name in another case such
  // as "Done".
  throw JsonFieldError(path, "not one of pending, done, failed");
}

void FromJson(const ordered_json& value, SiteRunPage& out, const JsonPath& path) {
  const ordered_json& object = ObjectAt(value, path);
  // A run page is one flat object: the page's url and route sit beside label, state and failure,
  // which mirrors ToJson below.
  FromJson(object, out.page, path);
  ReadField(object, "label", out.label, path);
  CheckLabel(out.label, path.Key("label"));
  ReadField(object, "state", out.state, path);
  ReadField(object, "failure", out.failure, path);
}

void FromJson(const ordered_json& value, SiteRun& out, const JsonPath& path) {
  const ordered_json& object = ObjectAt(value, path);
  ReadField(object, "version", out.version, path);
  ReadField(object, "origin", out.origin, path);
  ReadField(object, "shard", out.shard, path);
  ReadField(object, "routes", out.routes, path);
  ReadField(object, "pages", out.pages, path);
}

ordered_json ToJson(SitePageState state) {
  for (const auto& [known, name] : STATE_NAMES)
    if (known == state) return name;
  // A state value missing from the table is written as "pending".
  return "pending";
}

ordered_json ToJson(const SiteRunPage& page) {
  // Starts from the SitePage's own object and adds keys to it, so the flat shape that FromJson
  // above expects is kept.
  ordered_json json = ToJson(page.page);
  json["label"] = page.label;
  json["state"] = ToJson(page.state);
  if (page.failure) json["failure"] = *page.failure;
  return json;
}

ordered_json ToJson(const SiteRun& run) {
  ordered_json json = ordered_json::object();
  json["version"] = run.version;
  json["origin"] = run.origin;
  if (run.shard) json["shard"] = *run.shard;
  json["routes"] = ToJson(run.routes);
  json["pages"] = ToJson(run.pages);
  return json;
}

void WriteSiteRun(const std::filesystem::path& site_dir, const SiteRun& run) {
  WriteJsonFile(site_dir / SITE_RUN_FILE, ToJson(run));
}

SiteRun ReadSiteRun(const std::filesystem::path& site_dir) {
  const std::filesystem::path file = site_dir / SITE_RUN_FILE;
  std::error_code error;
  // The error_code overload makes an unreadable path count as "no site.json" instead of throwing a
  // filesystem error.
  if (!std::filesystem::is_regular_file(file, error)) {
    throw ConfigError(site_dir.string() + " is not a site run: it has no " + SITE_RUN_FILE + ".");
  }
  SiteRun run;
  // The path is named after the file, so any field error names site.json's full path.
  FromJson(ReadJsonFile(file), run, JsonPath(file.string()));
  return run;
}

}  // namespace vantrel
