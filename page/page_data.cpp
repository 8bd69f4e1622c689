/*
 * Converts PageData to and from its page_data.json form, and saves or loads a capture folder.
 * FromJson reads each known key into its typed field and keeps every other key, in order, in kept.
 * ToJson writes the set fields back in a fixed order, then the kept keys. Save strips the two
 * base64 screenshots from the JSON and writes them as PNG files beside it. Load reads the JSON,
 * then fills those screenshots from the files.
 */
#include "page/page_data.h"

#include <array>
#include <string_view>

#include "page/screenshot_file.h"
#include "support/errors.h"
#include "support/file_write.h"
#include "support/image.h"
#include "support/json_write.h"

namespace vantrel {

namespace fs = std::filesystem;

namespace {

// The file's keys that the record reads into its fields; the navigation's
// keys are told by start_time.
constexpr std::string_view NAVIGATION_KEY = "start_time";
// Must name every key FromJson consumes, the navigation timing keys included; a key missing here
// would also land in kept, and ToJson would then write the kept copy over the field's value.
constexpr std::array<std::string_view, 23> FIELD_KEYS = {"create_time",
                                                         "dom_content",
                                                         "full_imgB64",
                                                         "imgB64",
                                                         "small_imgB64",
                                                         "page_text",
                                                         "pixels_above",
                                                         "pixels_below",
                                                         "url",
                                                         "viewport",
                                                         "domcontentloaded_timing",
                                                         "final_time",
                                                         "load_timing",
                                                         "network_stable_timing",
                                                         "redirect_from",
                                                         "start_time",
                                                         "url_a",
                                                         "url_b",
                                                         "console",
                                                         "errors",
                                                         "network_traffic",
                                                         "elems",
                                                         "title"};

// A linear scan over the 23 keys, run once for each key of the object in FromJson.
bool IsFieldKey(std::string_view key) {
  for (std::string_view field : FIELD_KEYS) {
    if (field == key) return true;
  }
  return false;
}

void ReadNumber(const ordered_json& object, std::string_view key, std::optional<double>& out,
                const JsonPath& path) {
  const auto found = object.find(key);
  // The field is reset rather than left alone, so reading into a reused PageData never keeps an
  // old value; an explicit null reads back the same as a missing key.
  if (found == object.end() || found->is_null()) {
    out.reset();
    return;
  }
  out = NumberAt(*found, path.Key(key)).get<double>();
}

// [kind, message] pairs.
void ReadErrors(const ordered_json& object,
                std::optional<std::vector<std::pair<std::string, std::string>>>& out,
                const JsonPath& path) {
  std::optional<std::vector<std::vector<std::string>>> pairs;
  ReadField(object, "errors", pairs, path);
  if (!pairs) {
    out.reset();
    return;
  }
  // An empty array gives an empty vector, not nothing, so a present but empty errors list survives
  // and ToJson writes [] back.
  out.emplace();
  for (std::size_t i = 0; i < pairs->size(); ++i) {
    const auto& pair = (*pairs)[i];
    // Each entry must be a pair of strings; for example [["a","b"],["c"]] fails at errors[1].
    if (pair.size() != 2)
      throw JsonFieldError(path.Key("errors").Index(i), "expected a kind and a message");
    out->emplace_back(pair[0], pair[1]);
  }
}

// An unset field is left out entirely rather than written as null.
template <typename T>
void WriteIfSet(ordered_json& out, const char* key, const std::optional<T>& value) {
  if (value) out[key] = *value;
}

}  // namespace

void FromJson(const ordered_json& value, PageData& out, const JsonPath& path) {
  ObjectAt(value, path);
  ReadField(value, "create_time", out.create_time, path);
  ReadField(value, "dom_content", out.dom_content, path);
  ReadField(value, "full_imgB64", out.full_screenshot, path);
  ReadField(value, "imgB64", out.screenshot, path);
  ReadField(value, "small_imgB64", out.small_screenshot, path);
  ReadField(value, "page_text", out.page_text, path);
  ReadNumber(value, "pixels_above", out.pixels_above, path);
  ReadNumber(value, "pixels_below", out.pixels_below, path);
  ReadField(value, "url", out.url, path);
  ReadField(value, "viewport", out.viewport, path);
  // Reset first, so a reused PageData loses a stale navigation. Timing keys without start_time are
  // dropped: they are field keys, so they are not kept either.
  out.navigation.reset();
  if (value.contains(NAVIGATION_KEY)) TimingsFromJson(value, out.navigation.emplace(), path);
  ReadField(value, "console", out.console, path);
  ReadErrors(value, out.errors, path);
  ReadField(value, "network_traffic", out.network_traffic, path);
  ReadField(value, "elems", out.elems, path);
  ReadField(value, "title", out.title, path);
  // kept is rebuilt from scratch, taking the object's non-field keys in the order they appear.
  out.kept = KeptFields();
  for (const auto& [key, field] : value.items()) {
    if (!IsFieldKey(key)) out.kept.Set(key, field);
  }
}

ordered_json ToJson(const PageData& page_data) {
  ordered_json out = ordered_json::object();
  WriteIfSet(out, "create_time", page_data.create_time);
  WriteIfSet(out, "dom_content", page_data.dom_content);
  WriteIfSet(out, "full_imgB64", page_data.full_screenshot);
  WriteIfSet(out, "imgB64", page_data.screenshot);
  WriteIfSet(out, "small_imgB64", page_data.small_screenshot);
  WriteIfSet(out, "page_text", page_data.page_text);
  WriteIfSet(out, "pixels_above", page_data.pixels_above);
  WriteIfSet(out, "pixels_below", page_data.pixels_below);
  WriteIfSet(out, "url", page_data.url);
  WriteIfSet(out, "viewport", page_data.viewport);
  // The timing keys are merged at the top level, the same object FromJson reads them from.
  if (page_data.navigation) out.update(TimingsToJson(*page_data.navigation));
  WriteIfSet(out, "console", page_data.console);
  if (page_data.errors) {
    ordered_json errors = ordered_json::array();
    // Each pair goes back as a two-element array, the shape ReadErrors requires.
    for (const auto& [kind, message] : *page_data.errors) errors.push_back({kind, message});
    out["errors"] = std::move(errors);
  }
  WriteIfSet(out, "network_traffic", page_data.network_traffic);
  WriteIfSet(out, "elems", page_data.elems);
  WriteIfSet(out, "title", page_data.title);
  // Kept keys go last; a kept key with a field's name overwrites that value and keeps the field's
  // place in the order.
  const ordered_json kept = ToJson(page_data.kept);
  for (const auto& [key, field] : kept.items()) out[key] = field;
  return out;
}

std::optional<std::string> NonEmptyScreenshot(const std::optional<std::string>& screenshot) {
  if (!screenshot || screenshot->empty()) return std::nullopt;
  return screenshot;
}

// Gives null rather than 0 when there is no time, so a reader can tell a missing DOMContentLoaded
// from a zero one.
ordered_json DomContentLoadedSeconds(const PageData& page_data) {
  if (!page_data.navigation || !page_data.navigation->domcontentloaded_timing) return nullptr;
  return page_data.navigation->domcontentloaded_timing->count();
}

namespace page_data {

void Save(const PageData& page_data, const fs::path& out_dir) {
  // The copy without the two screenshots keeps the large base64 text out of the JSON;
  // small_screenshot is not reset and stays in the file.
  PageData rest = page_data;
  rest.screenshot.reset();
  rest.full_screenshot.reset();
  WriteJsonFile(out_dir / PAGE_DATA_FILE, ToJson(rest));

  // An empty text writes no file, so Load later leaves that screenshot as whatever the JSON held.
  if (page_data.screenshot && !page_data.screenshot->empty())
    WriteScreenshotFile(*page_data.screenshot, out_dir / SCREENSHOT_FILE);
  if (page_data.full_screenshot && !page_data.full_screenshot->empty())
    WriteScreenshotFile(*page_data.full_screenshot, out_dir / SCREENSHOT_FULL_FILE);
}

PageData Load(const fs::path& in_dir) {
  const fs::path file = in_dir / PAGE_DATA_FILE;
  // Anything other than a regular file, such as a directory or a missing path, raises before any
  // parsing.
  if (!fs::is_regular_file(file)) {
    throw Error("Failed to load page data as it does not exist or is not a file: " + file.string());
  }
  PageData page_data;
  // The path starts at the file name, so a JsonFieldError points into page_data.json.
  FromJson(ReadJsonFile(file), page_data, JsonPath(PAGE_DATA_FILE));
  // A PNG file overrides any imgB64 or full_imgB64 the JSON itself held; without the file, the
  // JSON's value stays.
  if (auto image = PngFileToBase64(in_dir / SCREENSHOT_FILE)) page_data.screenshot = *image;
  if (auto image = PngFileToBase64(in_dir / SCREENSHOT_FULL_FILE))
    page_data.full_screenshot = *image;
  return page_data;
}

}  // namespace page_data
}  // namespace vantrel
