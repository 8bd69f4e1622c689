// PageData: one snapshot of a page as the agents see it (DOM map, page text,
// screenshots in base64, scroll offsets, and for timed captures the timings,
// console messages, errors and traffic of the capture window), with the
// run's meta fields the scrape phase copies in. page_data.json is its file
// form, read and written only here.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "browser/timed_action.h"
#include "records/kept_fields.h"
#include "support/json.h"
#include "support/json_fields.h"

namespace vantrel {

// A fresh capture sets every field but small_screenshot, elems and (outside
// the step loop) title; navigation only for navigation captures, the window
// records only for timed ones. A saved folder may lack any of them.
struct PageData {
  // The capture's UTC stamp, "YYYYMMDD_HHMMSS": the agents are shown it as
  // written, and a saved capture gives it back as written.
  std::optional<std::string> create_time;
  // The page script's answer (rootId, map, counters, snapshot_meta): the
  // DOM map is read through NodeMap (page/dom_node.h) and handed to the
  // prompts as it came, so a typed copy would only repeat it.
  std::optional<ordered_json> dom_content;
  // PNGs as base64 text. The full-page and viewport ones are never part of
  // page_data.json but the files beside it (screenshot_full.png,
  // screenshot.png); the phone-sized one, which no capture takes, stays in
  // the file of a folder that has it.
  std::optional<std::string> full_screenshot;
  std::optional<std::string> screenshot;
  std::optional<std::string> small_screenshot;
  std::optional<std::string> page_text;
  std::optional<double> pixels_above;
  std::optional<double> pixels_below;
  std::optional<std::string> url;
  // The page script's view of the window (width, height, scroll and page
  // sizes, device pixel ratio), kept with the number forms it gave.
  std::optional<ordered_json> viewport;
  // The navigation that opened the page (its action name is not kept).
  std::optional<TimedAction> navigation;
  // What the page wrapper saw during the capture window.
  std::optional<std::vector<std::string>> console;
  std::optional<std::vector<std::pair<std::string, std::string>>> errors;  // kind, message
  // The wrapper's entries (request, finished, failed) with the numbers the
  // driver's timing gave, kept in their number forms.
  std::optional<std::vector<ordered_json>> network_traffic;
  // Element texts some saved captures carry for the audits; entries that
  // are no text are passed over by their reader.
  std::optional<std::vector<ordered_json>> elems;
  std::optional<std::string> title;  // the document title, for the replay's page fingerprint
  // Every other key, in the order it came: the run's meta fields.
  KeptFields kept;
};

// Every key is optional; a known key of the wrong type raises JsonFieldError.
void FromJson(const ordered_json& value, PageData& out, const JsonPath& path);
// The keys in the order the captures have always written them, the kept
// ones last (a kept key that names a field replaces it in place).
ordered_json ToJson(const PageData& page_data);

// screenshot when it holds a picture: an empty text is none.
std::optional<std::string> NonEmptyScreenshot(const std::optional<std::string>& screenshot);

// The navigation's DOMContentLoaded time in seconds, as the summary and the
// report show it; null when it was not reached or there was no navigation.
ordered_json DomContentLoadedSeconds(const PageData& page_data);

namespace page_data {

inline constexpr const char* PAGE_DATA_FILE = "page_data.json";
inline constexpr const char* SCREENSHOT_FILE = "screenshot.png";
inline constexpr const char* SCREENSHOT_FULL_FILE = "screenshot_full.png";

// Writes page_data.json (without the screenshots) and the non-empty
// screenshots as screenshot.png / screenshot_full.png into out_dir, which
// must exist.
void Save(const PageData& page_data, const std::filesystem::path& out_dir);

// Reads a folder written by Save. The screenshots are the re-encoded PNG
// files, absent when the file is. Raises Error when page_data.json is
// missing or not a file, JsonFieldError when a field has the wrong type.
PageData Load(const std::filesystem::path& in_dir);

}  // namespace page_data
}  // namespace vantrel
