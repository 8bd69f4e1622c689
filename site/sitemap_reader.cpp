/*
 * Turns one fetched sitemap body into its list of addresses. A gzip body is inflated and a plain
 * one is truncated, both to max_bytes, and the text goes to expat in one call. The start, end and
 * text handlers share one Reading record. Its depth tracks nesting, the root element sets the
 * kind, and only loc elements at depth 3 are collected, until max_entries stops the parser.
 * ReadSitemap then either raises SitemapError or returns a partial list marked cut. A wrong root
 * always raises; a parse fault raises only when no root was seen or no entry was read.
 */
#include "site/sitemap_reader.h"

#include <expat.h>
#include <zlib.h>

#include <memory>
#include <optional>

#include "support/text.h"

namespace vantrel {
namespace {

bool IsGzip(std::string_view bytes) {
  return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1f &&
         static_cast<unsigned char>(bytes[1]) == 0x8b;
}

struct Inflated {
  std::string text;
  bool cut = false;  // stopped at max_bytes, or the compressed data ended early
};

// Inflates with zlib's gzip wrapper (16 + MAX_WBITS makes zlib expect a gzip header and trailer),
// one 64 KiB buffer per round, keeping at most max_bytes of output.
Inflated Gunzip(std::string_view bytes, std::size_t max_bytes) {
  z_stream stream{};
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
    throw SitemapError("the gzip reader could not start");
  // inflateEnd runs on every exit from here on, including the throws below.
  const std::unique_ptr<z_stream, int (*)(z_stream*)> end(&stream, inflateEnd);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  Inflated out;
  char buffer[64 * 1024];
  while (true) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    const int result = inflate(&stream, Z_NO_FLUSH);
    // Z_BUF_ERROR only means no progress was possible this round, so it is let through and handled
    // by the produced check below.
    if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
      throw SitemapError("its gzip data is damaged");
    const std::size_t produced = sizeof buffer - stream.avail_out;
    // Example: with max_bytes 100000 and 98304 bytes held, a full 65536-byte round adds only 1696
    // bytes and marks the text cut.
    if (out.text.size() + produced > max_bytes) {
      out.text.append(buffer, max_bytes - out.text.size());
      out.cut = true;
      return out;
    }
    out.text.append(buffer, produced);
    if (result == Z_STREAM_END) return out;
    if (produced == 0) {  // no progress: the compressed data ended early
      out.cut = true;
      return out;
    }
  }
}

// Drops any namespace prefix, so "sm:loc" and "loc" match alike. The parser is created without
// namespace processing, so names arrive with their prefixes.
std::string_view LocalName(const XML_Char* name) {
  std::string_view text(name);
  if (const auto colon = text.rfind(':'); colon != std::string_view::npos)
    return text.substr(colon + 1);
  return text;
}

// The expat handlers' state.
struct Reading {
  XML_Parser parser;
  std::size_t max_entries;
  Sitemap sitemap;
  std::optional<std::string> root;
  int depth = 0;
  bool in_loc = false;
  std::string text;
};

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char**) {
  auto& reading = *static_cast<Reading*>(data);
  const std::string_view local = LocalName(name);
  // The post-increment makes depth count the open elements including this one: 1 for the root, 2
  // for url or sitemap, 3 for their children.
  if (reading.depth++ == 0) {
    reading.root = std::string(local);
    if (local == "sitemapindex") reading.sitemap.kind = Sitemap::Kind::kIndex;
    // Any other root stops parsing at once, and ReadSitemap then raises with the recorded name.
    if (local != "urlset" && local != "sitemapindex") XML_StopParser(reading.parser, XML_FALSE);
    return;
  }
  // <loc> directly inside <url> or <sitemap>: other elements (images,
  // alternates) carry addresses that are no pages of this list.
  if (reading.depth == 3 && local == "loc") {
    reading.in_loc = true;
    reading.text.clear();
  }
}

void XMLCALL OnEnd(void* data, const XML_Char*) {
  auto& reading = *static_cast<Reading*>(data);
  // The post-decrement compares the depth of the element now closing. Elements nested in a loc
  // close at depth 4, so the first element to close at depth 3 after a loc opened is that loc.
  if (reading.depth-- == 3 && reading.in_loc) {
    reading.in_loc = false;
    std::string location = Trim(reading.text);
    // A blank loc is dropped and does not count toward max_entries.
    if (!location.empty()) reading.sitemap.locations.push_back(std::move(location));
    // The stop shows up as XML_ERROR_ABORTED, which ReadSitemap does not treat as a fault.
    if (reading.sitemap.locations.size() >= reading.max_entries) {
      reading.sitemap.cut = true;
      XML_StopParser(reading.parser, XML_FALSE);
    }
  }
}

// expat may deliver one loc's text in several pieces, so they are appended here and trimmed in
// OnEnd. Appending stops once 8192 bytes are held.
void XMLCALL OnText(void* data, const XML_Char* text, int length) {
  auto& reading = *static_cast<Reading*>(data);
  // A <loc> is one address: a text longer than any address is not one.
  if (reading.in_loc && reading.text.size() < 8192) reading.text.append(text, length);
}

}  // namespace

Sitemap ReadSitemap(std::string_view bytes, bool body_cut, const SitemapLimits& limits) {
  Inflated inflated;
  if (IsGzip(bytes)) {
    inflated = Gunzip(bytes, limits.max_bytes);
  } else {
    // A plain body is cut at max_bytes the same way an inflated one is.
    inflated.text = std::string(bytes.substr(0, limits.max_bytes));
    inflated.cut = bytes.size() > limits.max_bytes;
  }
  // Either kind of cut means the XML has no end, which decides the final flag passed to XML_Parse.
  const bool cut = body_cut || inflated.cut;

  const std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> parser(XML_ParserCreate(nullptr),
                                                                       XML_ParserFree);
  if (!parser) throw SitemapError("the XML reader could not start");
  Reading reading{.parser = parser.get(), .max_entries = limits.max_entries, .sitemap = {}};
  XML_SetUserData(parser.get(), &reading);
  XML_SetElementHandler(parser.get(), OnStart, OnEnd);
  XML_SetCharacterDataHandler(parser.get(), OnText);
  // A cut file has no end: the part before the cut is read as unfinished.
  const XML_Status status =
      XML_Parse(parser.get(), inflated.text.data(), static_cast<int>(inflated.text.size()),
                cut ? XML_FALSE : XML_TRUE);
  // Checked before the error status, since the parse stopped for a wrong root also reports an
  // error.
  if (reading.root && *reading.root != "urlset" && *reading.root != "sitemapindex")
    throw SitemapError("it is no sitemap: its root element is <" + *reading.root + ">");
  // XML_ERROR_ABORTED comes only from the handlers' own XML_StopParser calls, so it does not count
  // as a fault.
  if (status == XML_STATUS_ERROR && XML_GetErrorCode(parser.get()) != XML_ERROR_ABORTED) {
    // A fault before any root or entry means the body is not a sitemap. When entries were already
    // read, they are returned as a cut list instead.
    if (!reading.root || reading.sitemap.locations.empty()) {
      throw SitemapError(std::string("it is not XML (") +
                         XML_ErrorString(XML_GetErrorCode(parser.get())) + " at line " +
                         std::to_string(XML_GetCurrentLineNumber(parser.get())) + ")");
    }
    reading.sitemap.cut = true;  // the entries before the fault are kept
  }
  // Reached when no start tag was seen and no fault was raised, as for a cut body that ends before
  // its root.
  if (!reading.root) throw SitemapError("it is empty");
  // A cut of the fetched body or of the byte cap is added to any cut from the entry cap or a
  // fault.
  reading.sitemap.cut = reading.sitemap.cut || cut;
  return std::move(reading.sitemap);
}

}  // namespace vantrel
