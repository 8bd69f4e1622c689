#include "support/html_embed.h"

#include <gumbo.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <vector>

#include "support/base64.h"
#include "support/errors.h"
#include "support/image.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// A replacement of the source text [begin, end) of one attribute value.
struct Splice {
  std::size_t begin;
  std::size_t end;
  std::string text;
};

std::string ReadBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw Error("Cannot read file: " + path.string());
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

std::optional<std::string> ImageMediaType(const fs::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
  static const std::pair<const char*, const char*> kTypes[] = {
      {".png", "image/png"},   {".jpg", "image/jpeg"},     {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},   {".webp", "image/webp"},    {".svg", "image/svg+xml"},
      {".bmp", "image/bmp"},   {".ico", "image/vnd.microsoft.icon"},
      {".tif", "image/tiff"},  {".tiff", "image/tiff"},    {".avif", "image/avif"},
  };
  for (const auto& [known, type] : kTypes) {
    if (extension == known) return type;
  }
  return std::nullopt;
}

// The data address for one img source, or nothing when it stays as it is.
std::optional<std::string> DataAddress(const std::string& src, const fs::path& base_dir) {
  if (src.starts_with("http://") || src.starts_with("https://")) return std::nullopt;
  fs::path path = fs::path(src).is_absolute() ? fs::path(src) : base_dir / src;
  std::error_code error;
  if (!fs::is_regular_file(path, error)) {
    std::cout << "Image not found: " << path.string() << std::endl;
    return std::nullopt;
  }
  auto media_type = ImageMediaType(path);
  if (!media_type) {
    std::cout << "Cannot determine valid image MIME type for: " << path.string() << std::endl;
    return std::nullopt;
  }
  if (*media_type == "image/png") {
    try {
      return "data:image/jpeg;base64," + Base64Encode(EncodeJpeg(ReadImageFile(path)));
    } catch (const std::exception& failure) {
      std::cout << "Failed to convert PNG to JPEG: " << path.string() << " (" << failure.what()
                << ")" << std::endl;
      return std::nullopt;
    }
  }
  try {
    return "data:" + *media_type + ";base64," + Base64Encode(ReadBytes(path));
  } catch (const std::exception&) {
    std::cout << "Image not found: " << path.string() << std::endl;
    return std::nullopt;
  }
}

// source is the parsed buffer: gumbo's original texts point into it.
void CollectImageSplices(const GumboNode* node, const char* source, const fs::path& base_dir,
                         std::vector<Splice>& splices) {
  const GumboVector* children = nullptr;
  if (node->type == GUMBO_NODE_DOCUMENT) {
    children = &node->v.document.children;
  } else if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) {
    children = &node->v.element.children;
  } else {
    return;
  }
  if (node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == GUMBO_TAG_IMG) {
    const GumboElement& element = node->v.element;
    if (const GumboAttribute* src = gumbo_get_attribute(&element.attributes, "src")) {
      // Only sources written in the document have a place to splice into.
      if (src->original_value.length > 0) {
        if (auto address = DataAddress(src->value, base_dir)) {
          auto begin = static_cast<std::size_t>(src->original_value.data - source);
          splices.push_back({begin, begin + src->original_value.length,
                             "\"" + *address + "\""});
        }
      }
    }
  }
  for (unsigned i = 0; i < children->length; ++i) {
    CollectImageSplices(static_cast<const GumboNode*>(children->data[i]), source,
                        base_dir, splices);
  }
}

}  // namespace

void EmbedImagesInHtmlConvertPng(const fs::path& html_path, const fs::path& output_path) {
  std::string html = ReadBytes(html_path);
  GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size());
  std::vector<Splice> splices;
  CollectImageSplices(output->document, html.data(), fs::absolute(html_path).parent_path(),
                      splices);
  gumbo_destroy_output(&kGumboDefaultOptions, output);

  std::sort(splices.begin(), splices.end(),
            [](const Splice& a, const Splice& b) { return a.begin < b.begin; });
  std::string result;
  std::size_t at = 0;
  for (const auto& splice : splices) {
    result.append(html, at, splice.begin - at);
    result += splice.text;
    at = splice.end;
  }
  result.append(html, at, std::string::npos);

  std::ofstream out(output_path, std::ios::binary | std::ios::trunc);
  out << result;
  out.close();
  if (!out) throw Error("Failed to write HTML document: " + output_path.string());
}

}  // namespace vantrel
