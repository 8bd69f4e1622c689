/*
 * Captures a snapshot of a live page. ExtractContent calls ExtractDom, which runs the DOM script
 * wrapped to return one JSON string and tries it up to DOM_EVALUATE_ATTEMPTS times, waiting on the
 * page between tries. It then parses and normalises the result, or logs the failure and returns
 * FailedDomResult. ExtractContent moves page_text and viewport out of that result, takes the URL
 * from snapshot_meta or the live page, takes the screenshots and derives the scroll offsets.
 * BlankPageData builds the same record for an empty page without any browser call.
 */
#include "page/dom_extraction.h"

#include <chrono>
#include <cstdio>

#include "page/dom_result.h"
#include "page/full_page_screenshot.h"
#include "page/page_data.h"
#include "page/page_script.h"
#include "support/base64.h"
#include "support/errors.h"
#include "support/image.h"
#include "support/stringified_json.h"
#include "support/surrogate_escapes.h"
#include "support/time_util.h"

namespace vantrel {
namespace {

constexpr int DOM_EVALUATE_ATTEMPTS = 4;

// Seconds since start as text with three decimals for the failure log line, e.g. 2.5 s gives
// "2.500".
std::string ElapsedSeconds(std::chrono::steady_clock::time_point start) {
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", seconds);
  return text;
}

// Evaluates the script, waiting for the page to settle between attempts.
Task<json> EvaluateDomScript(PageSession& page, const std::string& script, int viewport_expansion) {
  const json argument = {{"viewportExpansion", viewport_expansion}};
  // Attempts run from 1 to DOM_EVALUATE_ATTEMPTS; the loop ends only by returning a result or by
  // rethrowing on the last attempt.
  for (int attempt = 1;; ++attempt) {
    bool failed = false;
    try {
      co_return co_await page.scripts_world().Call(script, argument);
    } catch (const std::exception&) {
      if (attempt == DOM_EVALUATE_ATTEMPTS) throw;
      failed = true;
    }
    // The waits sit outside the catch block because C++ forbids co_await inside an exception
    // handler, so the flag carries the failure out of it; a failed attempt waits for the "load"
    // state and then for the network before the next try.
    if (failed) {
      co_await page.WaitForLoadState("load");
      co_await page.WaitNetwork(std::chrono::seconds(0), std::chrono::seconds(5));
    }
  }
}

// The DOM script, its result sent back as one JSON text: a map of thousands
// of entries crosses the driver many times faster as a string than as a
// serialised object graph.
const std::string& DomScriptAsJsonText() {
  static const std::string wrapped =
      "(args) => JSON.stringify((" + PageScript(DOM_TREE_SCRIPT) + ")(args))";
  return wrapped;
}

ordered_json ParseDomResult(const json& text) {
  // JSON.stringify gives no string for a value with no JSON form, such as undefined, so a
  // non-string means the script returned nothing usable.
  if (!text.is_string()) throw Error("DOM scrape failed; the script returned no result.");
  // Lone surrogate escapes are replaced in the raw text before parsing, so the parser never meets
  // them.
  return ParseStringifiedJson<ordered_json>(
      ReplaceLoneSurrogateEscapes(text.get_ref<const std::string&>()));
}

double NumberIn(const ordered_json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_number() ? found->get<double>() : 0;
}

// The pixels above and below the viewport, from the window the DOM script
// saw; a page whose script failed counts as unscrolled.
void SetScrollOffsets(const ordered_json& viewport, PageData& page_data) {
  // Example: scroll_y 300, height 800 and page_height 3000 give 300 pixels above and 1900 below;
  // an empty viewport gives 0 and 0.
  const double scroll_y = NumberIn(viewport, "scroll_y");
  page_data.pixels_above = scroll_y;
  page_data.pixels_below =
      NumberIn(viewport, "page_height") - (scroll_y + NumberIn(viewport, "height"));
}

}  // namespace

Task<ordered_json> ExtractDom(PageSession& page, int viewport_expansion, Log& log) {
  const auto start = std::chrono::steady_clock::now();
  // Fetched before the try, so an error loading the script reaches the caller instead of becoming
  // a failure result.
  const std::string& script = DomScriptAsJsonText();
  std::string reason;
  try {
    json result = co_await EvaluateDomScript(page, script, viewport_expansion);
    co_return NormalizeDomResult(ParseDomResult(result));
  } catch (const std::exception& failure) {
    log.OnError(
        {.msg = "ExtractDom: JavaScript evaluate failed after " + ElapsedSeconds(start) + "s",
         .exp = &failure,
         .trace_info = TraceOf(failure)});
    reason = failure.what();
  }
  co_return FailedDomResult(reason);
}

PageData BlankPageData(int width, int height) {
  // One byte per RGB channel, all 255 for white; the cast makes the product size_t so width *
  // height is not computed in int.
  const Image white{width, height, 3,
                    std::vector<unsigned char>(static_cast<std::size_t>(width) * height * 3, 255)};
  PageData page_data;
  page_data.create_time = UtcFileTimestamp();
  page_data.dom_content = {{"rootId", nullptr}, {"map", ordered_json::object()}};
  page_data.page_text = "";
  page_data.viewport = {{"width", width},         {"height", height},    {"scroll_x", 0},
                        {"scroll_y", 0},          {"page_width", width}, {"page_height", height},
                        {"device_pixel_ratio", 1}};
  page_data.screenshot = Base64Encode(EncodePng(white));
  page_data.pixels_above = 0;
  page_data.pixels_below = 0;
  page_data.url = "about:blank";
  return page_data;
}

Task<PageData> ExtractContent(PageSession& page, bool full_page, int viewport_expansion, Log& log) {
  PageData page_data;
  page_data.create_time = UtcFileTimestamp();

  ordered_json dom_content = co_await ExtractDom(page, viewport_expansion, log);
  page_data.page_text = "";
  if (auto text = dom_content.find("page_text"); text != dom_content.end()) {
    if (text->is_string()) page_data.page_text = text->get<std::string>();
    // page_text and viewport are removed here, so the stored dom_content no longer carries them.
    dom_content.erase(text);
  }
  page_data.viewport = ordered_json::object();
  if (auto found = dom_content.find("viewport"); found != dom_content.end()) {
    // A null or absent viewport leaves the empty object, which makes FullPageScreenshot measure
    // the page and SetScrollOffsets give 0 and 0.
    if (!found->is_null()) page_data.viewport = *found;
    dom_content.erase(found);
  }
  std::string url;
  if (auto meta = dom_content.find("snapshot_meta");
      meta != dom_content.end() && meta->is_object()) {
    auto meta_url = meta->find("url");
    if (meta_url != meta->end() && meta_url->is_string()) url = meta_url->get<std::string>();
  }
  // The URL recorded by the script is preferred; an empty or absent one falls back to the
  // session's current URL.
  if (url.empty()) url = page.Url();

  page_data.screenshot = co_await page.Screenshot(false);
  if (full_page)
    page_data.full_screenshot = co_await FullPageScreenshot(page, *page_data.viewport, log);

  SetScrollOffsets(*page_data.viewport, page_data);
  page_data.dom_content = std::move(dom_content);
  page_data.url = url;
  co_return page_data;
}

}  // namespace vantrel
