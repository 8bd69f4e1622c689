/*
 * Navigates a page session to an address and reads where it ended. ReadPageLinks runs its steps in
 * a fixed order: GoTo, then a small script for the content type and canonical link, then, for HTML
 * or XHTML documents only, a DOM extraction whose map AnchorHrefs turns into href values. A
 * navigation failure becomes an Error carrying UnreachablePageMessage's text, or the driver's own
 * text when that gives nothing.
 */
#include "site/page_links.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "browser/driver/driver_error.h"
#include "page/dom_extraction.h"
#include "page/dom_result.h"
#include "page/timed_capture.h"
#include "support/errors.h"

namespace vantrel {
namespace {

// A crawl reads many pages: a page that is slow to load is read as it is by then.
constexpr std::chrono::milliseconds NAVIGATION_TIMEOUT = std::chrono::seconds(30);

// The "~=" selector with the "i" flag matches "canonical" among several rel tokens in any letter
// case; link.href is the browser's absolute address, not the attribute as written.
constexpr const char* DOCUMENT_SCRIPT =
    "() => { const link = document.querySelector('link[rel~=\"canonical\" i][href]');"
    " return {type: document.contentType, canonical: link ? link.href : null}; }";

// The map's ids number the elements in document order, whatever order its keys come in.
std::vector<std::string> AnchorHrefs(const ordered_json& dom_content) {
  // Pairs of numeric element id and href, sorted by id below.
  std::vector<std::pair<long long, std::string>> anchors;
  const auto map = dom_content.find("map");
  if (map == dom_content.end() || !map->is_object()) return {};
  for (const auto& [id, entry] : map->items()) {
    if (!entry.is_object()) continue;
    const std::string tag = entry.value("tagName", "");
    if (tag != "a" && tag != "area") continue;
    const auto attributes = entry.find("attributes");
    if (attributes == entry.end() || !attributes->is_object()) continue;
    const auto href = attributes->find("href");
    if (href == attributes->end() || !href->is_string()) continue;
    anchors.emplace_back(std::strtoll(id.c_str(), nullptr, 10), href->get<std::string>());
  }
  // Sorted as numbers, not as the map's string keys, where "10" would come before "9".
  std::sort(anchors.begin(), anchors.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> hrefs;
  hrefs.reserve(anchors.size());
  for (auto& [id, href] : anchors) hrefs.push_back(std::move(href));
  return hrefs;
}

}  // namespace

Task<PageLinks> ReadPageLinks(PageSession& page, const std::string& url, Log& log) {
  std::pair<WallTime, TimedAction> opened;
  try {
    opened = co_await page.GoTo(url, NAVIGATION_TIMEOUT, true);
  } catch (const driver::DriverError& failure) {
    throw Error(UnreachablePageMessage(url, failure.what()).value_or(failure.what()));
  }
  // Read after navigation, so the address reflects any redirects.
  PageLinks links{.final_url = page.Url(),
                  .status = opened.second.status,
                  .content_type = "",
                  .canonical = std::nullopt,
                  .hrefs = {}};
  const json document = co_await page.Evaluate(DOCUMENT_SCRIPT);
  links.content_type = document.value("type", "");
  if (document.contains("canonical") && document["canonical"].is_string())
    links.canonical = document["canonical"].get<std::string>();
  // Other documents (a PDF, an image, JSON) return without DOM extraction and with no hrefs.
  if (links.content_type != "text/html" && links.content_type != "application/xhtml+xml")
    co_return links;
  const ordered_json dom = co_await ExtractDom(page, -1, log);
  // Extraction reports its failure in the result rather than by throwing; such a page becomes an
  // Error.
  if (auto why = DomExtractionFailure(dom))
    throw Error("its links could not be read (" + *why + ")");
  links.hrefs = AnchorHrefs(dom);
  co_return links;
}

}  // namespace vantrel
