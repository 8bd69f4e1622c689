// Makes a rendered page self-contained by embedding its local images as data
// addresses, so a report can be opened and passed around as one file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

struct EmbedOptions {
  // When set, only files inside these folders (after resolving ".." and
  // links) and the allowed_files are read; any other local source is
  // refused: the page may name paths chosen by the AI or the page under test.
  std::optional<std::vector<std::filesystem::path>> allowed_roots;
  std::vector<std::filesystem::path> allowed_files;
  // Embedded in place of a refused source, so its element keeps a picture.
  std::optional<std::filesystem::path> fallback_image;
  // Images are converted on this many threads; 0: one per core.
  unsigned threads = 0;
};

// The local file an img source names (relative sources against base_dir,
// file:// addresses decoded), or nothing for remote and data sources.
std::optional<std::filesystem::path> LocalImagePath(const std::string& src,
                                                    const std::filesystem::path& base_dir);

// Writes a copy of the HTML document with every local img source embedded:
// PNG files as JPEG data, other images byte for byte; file:// addresses are
// local files. Remote (http/https) and data sources stay as they are; missing
// images keep their reference; problems with single images are printed,
// never raised. Raises Error when the document cannot be read or written.
void EmbedLocalImages(const std::filesystem::path& html_path,
                      const std::filesystem::path& output_path, const EmbedOptions& options = {});

}  // namespace vantrel
