// PageData: one snapshot of a page as the agents see it (DOM map, page text,
// screenshots in base64, scroll offsets, and for timed captures the timings,
// console messages, errors and traffic of the capture window). It is a JSON
// map whose keys every consumer reads by name:
//   create_time, dom_content {rootId, map, counters, snapshot_meta, ...},
//   full_imgB64, imgB64, page_text, pixels_above, pixels_below, url, viewport,
//   domcontentloaded_timing, load_timing, network_stable_timing, start_time,
//   final_time, redirect_from, url_a, url_b, console, errors, network_traffic,
//   and the run's meta fields copied in by the scrape phase.
// The DOM map is keyed by decimal id strings; every entry carries its integer
// `node_id`.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "support/json.h"

namespace vantrel {

using PageData = ordered_json;

namespace page_data {

inline constexpr const char* PAGE_DATA_FILE = "page_data.json";
inline constexpr const char* SCREENSHOT_FILE = "screenshot.png";
inline constexpr const char* SCREENSHOT_FULL_FILE = "screenshot_full.png";

// The screenshot keys, spelled here only: PNGs as base64 text.
inline constexpr const char* SCREENSHOT_KEY = "imgB64";              // the viewport
inline constexpr const char* FULL_SCREENSHOT_KEY = "full_imgB64";    // the whole page
inline constexpr const char* SMALL_SCREENSHOT_KEY = "small_imgB64";  // a phone-sized viewport

// Typed reading of a snapshot's common fields; the snapshot stays the JSON
// it is. Each accessor gives the stored text (possibly empty), or nothing
// when the key is absent or holds another type. Borrows the snapshot.
class Snapshot {
 public:
  explicit Snapshot(const PageData& page_data) : page_data_(page_data) {}
  std::optional<std::string> Screenshot() const { return Text(SCREENSHOT_KEY); }
  std::optional<std::string> FullScreenshot() const { return Text(FULL_SCREENSHOT_KEY); }

 private:
  std::optional<std::string> Text(const char* key) const;
  const PageData& page_data_;
};

// Writes page_data.json (without the screenshots) and the non-empty
// screenshots as screenshot.png / screenshot_full.png into out_dir, which
// must exist.
void Save(const PageData& page_data, const std::filesystem::path& out_dir);

// Reads a folder written by Save. imgB64 / full_imgB64 are the re-encoded
// PNG files, absent when the file is. Raises Error when page_data.json is
// missing or not a file.
PageData Load(const std::filesystem::path& in_dir);

}  // namespace page_data
}  // namespace vantrel
