/*
 * Converts the pages file's three record types to and from ordered JSON under fixed key names, so
 * a SitePages written by ToJson reads back through FromJson into the same members. Each FromJson
 * first requires an object through ObjectAt and then reads every key through ReadField with the
 * caller's path, so a bad field is reported against that path.
 */
#include "site/site_pages.h"

namespace vantrel {

void FromJson(const ordered_json& value, RouteGroup& out, const JsonPath& path) {
  const ordered_json& object = ObjectAt(value, path);
  ReadField(object, "route", out.route, path);
  ReadField(object, "pages_found", out.pages_found, path);
  ReadField(object, "pages_checked", out.pages_checked, path);
}

void FromJson(const ordered_json& value, SitePage& out, const JsonPath& path) {
  const ordered_json& object = ObjectAt(value, path);
  ReadField(object, "url", out.url, path);
  ReadField(object, "route", out.route, path);
}

void FromJson(const ordered_json& value, SitePages& out, const JsonPath& path) {
  const ordered_json& object = ObjectAt(value, path);
  ReadField(object, "origin", out.origin, path);
  // Route groups and pages are two separate lists: a page refers to its group only by its route
  // text, and nothing here checks that such a group exists.
  ReadField(object, "routes", out.routes, path);
  ReadField(object, "pages", out.pages, path);
}

ordered_json ToJson(const RouteGroup& group) {
  ordered_json json = ordered_json::object();
  json["route"] = group.route;
  json["pages_found"] = group.pages_found;
  json["pages_checked"] = group.pages_checked;
  return json;
}

ordered_json ToJson(const SitePage& page) {
  ordered_json json = ordered_json::object();
  json["url"] = page.url;
  json["route"] = page.route;
  return json;
}

ordered_json ToJson(const SitePages& pages) {
  ordered_json json = ordered_json::object();
  json["origin"] = pages.origin;
  json["routes"] = ToJson(pages.routes);
  json["pages"] = ToJson(pages.pages);
  return json;
}

}  // namespace vantrel
