/*
 * Builds the starting meta.json contents of a run and writes them into the run folder.
 */
#include "pipeline/run_meta.h"

#include "support/json_write.h"
#include "support/time_util.h"
#include "support/version.h"

namespace vantrel {

ordered_json NewRunMeta(const RunOptions& run_cfg, const std::string& team) {
  const double now = UtcNowSeconds();
  ordered_json meta = ordered_json::object();
  meta["app_name"] = run_cfg.app_name;
  meta["label"] = run_cfg.label;
  // run_id is JSON null when the options carry none.
  meta["run_id"] = run_cfg.run_id ? ordered_json(*run_cfg.run_id) : ordered_json(nullptr);
  meta["team"] = team;
  meta["version"] = VERSION;
  // created and last_updated share one timestamp; scrape_time starts out null.
  meta["created"] = now;
  meta["last_updated"] = now;
  meta["scrape_time"] = nullptr;
  return meta;
}

void WriteRunMeta(const std::filesystem::path& out_dir, const ordered_json& meta) {
  WriteJsonFile(out_dir / META_FILE, meta);
}

}  // namespace vantrel
