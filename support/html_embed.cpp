/*
 * Rewrites an HTML document so that each local img source becomes a base64 data address.
 * EmbedLocalImages reads the document, has gumbo find every img src written in the text with its
 * byte range, sorts those ranges by position, and asks a Planner to decide each one: leave it,
 * refuse it (perhaps substituting the fallback image), or enqueue a conversion. Conversions are
 * keyed by resolved path, so a file named by many sources is read once; they then run on worker
 * threads, each filling only its own Conversion. Spliced walks the text once, copying unchanged
 * stretches and replacing each converted value, and the result is written atomically.
 */
#include "support/html_embed.h"

#include <gumbo.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "support/base64.h"
#include "support/errors.h"
#include "support/file_write.h"
#include "support/image.h"
#include "support/resolved_path.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// One img source written in the document: where its attribute value sits.
struct ImageSource {
  // Byte offsets in the parsed text of the attribute value as written, end one past it; Spliced
  // replaces this whole range with a quoted data address.
  std::size_t begin;
  std::size_t end;
  std::string src;
};

// The conversion of one distinct file into a data address.
struct Conversion {
  fs::path path;
  std::string media_type;
  // Set only when reading and encoding succeeded; otherwise failure holds the caught exception's
  // message.
  std::optional<std::string> address;
  std::string failure;
};

// Throws Error when the file cannot be opened; inside Convert that becomes one image's failure,
// not an abort of the whole document.
std::string ReadBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw Error("Cannot read file: " + path.string());
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// Maps the lower-cased extension to a media type, so PHOTO.JPG gives image/jpeg; an unlisted or
// missing extension gives nothing, which the Planner reports as an undeterminable type.
std::optional<std::string> ImageMediaType(const fs::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
  static const std::pair<const char*, const char*> TYPES[] = {
      {".png", "image/png"},   {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"}, {".gif", "image/gif"},
      {".webp", "image/webp"}, {".svg", "image/svg+xml"},
      {".bmp", "image/bmp"},   {".ico", "image/vnd.microsoft.icon"},
      {".tif", "image/tiff"},  {".tiff", "image/tiff"},
      {".avif", "image/avif"},
  };
  for (const auto& [known, type] : TYPES) {
    if (extension == known) return type;
  }
  return std::nullopt;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Each % followed by two hex digits becomes one byte, so "a%20b" gives "a b"; a % without two hex
// digits after it is copied unchanged.
std::string PercentDecoded(const std::string& text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
        HexValue(text[i + 2]) >= 0) {
      decoded += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<fs::path> LocalImagePath(const std::string& src, const fs::path& base_dir) {
  if (StartsWithNoCase(src, "http://") || StartsWithNoCase(src, "https://") ||
      StartsWithNoCase(src, "data:")) {
    return std::nullopt;
  }
  if (StartsWithNoCase(src, "file://")) {
    std::string rest = src.substr(7);
    // file://localhost/path and file:///path name a local file; the path
    // ends before a query or fragment.
    if (StartsWithNoCase(rest, "localhost/")) rest = rest.substr(9);
    rest = rest.substr(0, rest.find_first_of("?#"));
    fs::path path = PercentDecoded(rest);
    // file://server/share: a remote file, left as it is.
    if (!path.is_absolute()) return std::nullopt;
    return path;
  }
  fs::path path(src);
  return path.is_absolute() ? path : base_dir / path;
}

namespace {

// Decides which resolved paths may be read: without allowed_roots everything passes; otherwise a
// path must equal one of the resolved allowed files or pass IsInside for a resolved root.
class ReadPolicy {
 public:
  // restricted_ tests whether allowed_roots is set, so an empty root list still restricts: only
  // the allowed_files pass then.
  explicit ReadPolicy(const EmbedOptions& options) : restricted_(options.allowed_roots) {
    if (!restricted_) return;
    for (const auto& root : *options.allowed_roots) roots_.push_back(ResolvedPath(root));
    for (const auto& file : options.allowed_files) files_.push_back(ResolvedPath(file));
  }

  bool Allows(const fs::path& resolved) const {
    if (!restricted_) return true;
    if (std::find(files_.begin(), files_.end(), resolved) != files_.end()) return true;
    return std::any_of(roots_.begin(), roots_.end(),
                       [&](const fs::path& root) { return IsInside(resolved, root); });
  }

 private:
  bool restricted_;
  std::vector<fs::path> roots_;
  std::vector<fs::path> files_;
};

// source is the parsed buffer: gumbo's original texts point into it.
void CollectImageSources(const GumboNode* node, const char* source,
                         std::vector<ImageSource>& sources) {
  // Only document, element and template nodes have children to visit; text, comment and other
  // nodes end this branch of the walk.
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
    const GumboAttribute* src = gumbo_get_attribute(&element.attributes, "src");
    // Only sources written in the document have a place to splice into.
    if (src && src->original_value.length > 0) {
      // original_value.data points into the parsed buffer, so its distance from source is the
      // value's byte offset in html.
      auto begin = static_cast<std::size_t>(src->original_value.data - source);
      sources.push_back({begin, begin + src->original_value.length, src->value});
    }
  }
  for (unsigned i = 0; i < children->length; ++i) {
    CollectImageSources(static_cast<const GumboNode*>(children->data[i]), source, sources);
  }
}

// PNG files are decoded and re-encoded as JPEG and labelled image/jpeg; every other type is
// embedded byte for byte under its own media type. Every std::exception is caught and kept as
// failure, so one bad image stops neither the others nor a worker thread.
void Convert(Conversion& conversion) {
  try {
    if (conversion.media_type == "image/png") {
      conversion.address =
          "data:image/jpeg;base64," + Base64Encode(EncodeJpeg(ReadImageFile(conversion.path)));
    } else {
      conversion.address =
          "data:" + conversion.media_type + ";base64," + Base64Encode(ReadBytes(conversion.path));
    }
  } catch (const std::exception& failure) {
    conversion.failure = failure.what();
  }
}

// The conversions are independent: each worker takes the next one left.
void ConvertAll(std::vector<Conversion>& conversions, unsigned threads) {
  // Zero asks for one thread per core, at least one when the count is unknown; capping at the
  // number of conversions means none of them gives 0 threads, and the calling thread's loop finds
  // nothing to do.
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  threads = std::min<unsigned>(threads, static_cast<unsigned>(conversions.size()));
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    // next++ hands each index to exactly one worker, and each writes only its own Conversion, so
    // no lock is needed; the caller works too, and the joins finish every conversion before any is
    // read.
    for (std::size_t i = next++; i < conversions.size(); i = next++) Convert(conversions[i]);
  };
  std::vector<std::thread> workers;
  for (unsigned i = 1; i < threads; ++i) workers.emplace_back(work);
  work();
  for (auto& worker : workers) worker.join();
}

// What becomes of one img source.
struct Plan {
  std::optional<std::size_t> conversion;  // index into the conversions
  std::string message;                    // printed when the source stays
};

// The img sources of html in text order: the parser may move misplaced
// elements (in tables, say), but the splice walks the text.
std::vector<ImageSource> SourcesInTextOrder(const std::string& html) {
  // The parse only locates attributes; the tree is freed before returning, and the offsets stay
  // valid because they index html itself.
  GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size());
  std::vector<ImageSource> sources;
  CollectImageSources(output->document, html.data(), sources);
  gumbo_destroy_output(&kGumboDefaultOptions, output);
  std::stable_sort(sources.begin(), sources.end(),
                   [](const ImageSource& a, const ImageSource& b) { return a.begin < b.begin; });
  return sources;
}

// Decides each source's fate and collects one conversion per distinct file.
class Planner {
 public:
  // The fallback is enqueued first without the read policy or an existence check; with no known
  // media type for it there is no fallback, and refused sources simply keep their text.
  Planner(const fs::path& base_dir, const EmbedOptions& options)
      : base_dir_(base_dir), policy_(options) {
    if (!options.fallback_image) return;
    if (auto media_type = ImageMediaType(*options.fallback_image)) {
      fallback_ = Enqueue(ResolvedPath(*options.fallback_image), *media_type);
    }
  }

  // Non-local sources stay silently. A refused path is checked before anything touches the file
  // and gets the fallback conversion, if any, plus a message; a missing or non-regular file and an
  // unknown extension stay with a message; only then is the resolved file enqueued.
  Plan PlanFor(const ImageSource& source) {
    Plan plan;
    std::optional<fs::path> path = LocalImagePath(source.src, base_dir_);
    if (!path) return plan;
    const fs::path resolved = ResolvedPath(*path);
    std::error_code error;
    if (!policy_.Allows(resolved)) {
      plan.conversion = fallback_;
      plan.message = "Image outside the run folder, not read: " + path->string();
    } else if (!fs::is_regular_file(resolved, error)) {
      plan.message = "Image not found: " + path->string();
    } else if (auto media_type = ImageMediaType(resolved)) {
      plan.conversion = Enqueue(resolved, *media_type);
    } else {
      plan.message = "Cannot determine valid image MIME type for: " + path->string();
    }
    return plan;
  }

  std::vector<Conversion>& conversions() { return conversions_; }

 private:
  // try_emplace stores the next index only for a resolved path not yet seen, so two sources
  // resolving to the same file share one conversion and one read.
  std::size_t Enqueue(const fs::path& resolved, const std::string& media_type) {
    auto [at, added] = conversion_of_.try_emplace(resolved, conversions_.size());
    if (added) conversions_.push_back({resolved, media_type, std::nullopt, ""});
    return at->second;
  }

  fs::path base_dir_;
  ReadPolicy policy_;
  std::vector<Conversion> conversions_;
  std::map<fs::path, std::size_t> conversion_of_;
  std::optional<std::size_t> fallback_;
};

// html with each planned source replaced by its data address; prints the
// message of every source that stays as it was.
std::string Spliced(const std::string& html, const std::vector<ImageSource>& sources,
                    const std::vector<Plan>& plans, const std::vector<Conversion>& conversions) {
  // at is the offset up to which html has been copied; a source whose conversion failed keeps its
  // original text because at is not advanced past it.
  std::string result;
  std::size_t at = 0;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const Plan& plan = plans[i];
    if (!plan.message.empty()) std::cout << plan.message << std::endl;
    if (!plan.conversion) continue;
    const Conversion& conversion = conversions[*plan.conversion];
    if (!conversion.address) {
      // For a PNG the failure may come from decoding or JPEG encoding, so its reason is printed;
      // for other types reading is the only step.
      if (conversion.media_type == "image/png") {
        std::cout << "Failed to convert PNG to JPEG: " << conversion.path.string() << " ("
                  << conversion.failure << ")" << std::endl;
      } else {
        std::cout << "Image not found: " << conversion.path.string() << std::endl;
      }
      continue;
    }
    result.append(html, at, sources[i].begin - at);
    result += "\"" + *conversion.address + "\"";
    at = sources[i].end;
  }
  // Copies the tail after the last replaced value, or the whole document when nothing was
  // replaced.
  result.append(html, at, std::string::npos);
  return result;
}

}  // namespace

// base_dir is the document's absolute folder, so relative sources resolve the same whatever the
// working directory. Every plan is made before any conversion runs, and messages print in text
// order during the splice.
void EmbedLocalImages(const fs::path& html_path, const fs::path& output_path,
                      const EmbedOptions& options) {
  const std::string html = ReadBytes(html_path);
  const std::vector<ImageSource> sources = SourcesInTextOrder(html);
  Planner planner(fs::absolute(html_path).parent_path(), options);
  std::vector<Plan> plans;
  for (const auto& source : sources) plans.push_back(planner.PlanFor(source));
  ConvertAll(planner.conversions(), options.threads);
  WriteFileAtomically(output_path, Spliced(html, sources, plans, planner.conversions()));
}

}  // namespace vantrel
