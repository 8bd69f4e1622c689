// Makes a rendered page self-contained by embedding its local images as data
// addresses, so a report can be opened and passed around as one file.
#pragma once

#include <filesystem>

namespace vantrel {

// Writes a copy of the HTML document with every local img source embedded:
// PNG files as JPEG data, other images byte for byte. Remote (http/https)
// and missing images keep their reference; problems with single images are
// printed, never raised. Raises Error when the document cannot be read or
// written.
void EmbedImagesInHtmlConvertPng(const std::filesystem::path& html_path,
                                 const std::filesystem::path& output_path);

}  // namespace vantrel
