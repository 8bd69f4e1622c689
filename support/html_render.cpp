/*
 * Renders a mustache template file with JSON data converted into the template library's data tree.
 * RenderTemplate finds and reads the template, checks that it parsed, renders it, checks again for
 * errors raised during rendering, and writes the result atomically only when an output path is
 * given, returning the HTML either way.
 */
#include "support/html_render.h"

#include <fstream>
#include <kainjow/mustache.hpp>
#include <sstream>

#include "support/errors.h"
#include "support/file_write.h"
#include "support/paths.h"

namespace vantrel {
namespace {

namespace mustache = kainjow::mustache;

// Objects and arrays convert recursively, keeping key order; strings and booleans pass through;
// null becomes false so its section is skipped; numbers become their JSON text, so 3.5 prints as
// 3.5.
mustache::data ToTemplateData(const ordered_json& value) {
  switch (value.type()) {
    case ordered_json::value_t::object: {
      mustache::data object{mustache::data::type::object};
      for (const auto& [key, item] : value.items()) object.set(key, ToTemplateData(item));
      return object;
    }
    case ordered_json::value_t::array: {
      mustache::data list{mustache::data::type::list};
      for (const auto& item : value) list.push_back(ToTemplateData(item));
      return list;
    }
    case ordered_json::value_t::string:
      return value.get<std::string>();
    case ordered_json::value_t::boolean:
      return value.get<bool>();
    case ordered_json::value_t::null:
    case ordered_json::value_t::discarded:
      return false;
    default:
      return value.dump();
  }
}

std::string ReadTemplate(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw Error("Template not found: " + path.string());
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

std::string RenderTemplate(const std::filesystem::path& in_path,
                           const std::optional<std::filesystem::path>& out_path,
                           const ordered_json& data) {
  std::filesystem::path path = in_path.is_absolute() ? in_path : TemplatesPath() / in_path;
  mustache::mustache tmpl{ReadTemplate(path)};
  if (!tmpl.is_valid()) {
    throw Error("Invalid template " + path.string() + ": " + tmpl.error_message());
  }
  std::string html = tmpl.render(ToTemplateData(data));
  if (!tmpl.is_valid()) {
    throw Error("Failed to render template " + path.string() + ": " + tmpl.error_message());
  }
  if (out_path) {
    WriteFileAtomically(*out_path, html);
  }
  return html;
}

}  // namespace vantrel
