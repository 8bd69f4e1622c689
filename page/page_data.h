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

#include "support/json.h"

namespace vantrel {

using PageData = ordered_json;

namespace page_data {

inline constexpr const char* PAGE_DATA_FILE = "page_data.json";
inline constexpr const char* SCREENSHOT_FILE = "screenshot.png";
inline constexpr const char* SCREENSHOT_FULL_FILE = "screenshot_full.png";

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
