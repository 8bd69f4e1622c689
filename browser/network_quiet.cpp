/*
 * Decides whether a request counts toward network quiet, judged first from its request event and
 * later from its response headers. IsTrackedRequest filters by resource type, URL fragment, URL
 * scheme and two request headers. KeepsTrackingResponse filters an already tracked request by
 * content type and declared length. Both compare against the lists in the header.
 */
#include "browser/network_quiet.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace vantrel {
namespace {

// Lowers byte by byte; the cast to unsigned char keeps tolower defined for bytes above 127.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return text;
}

template <std::size_t N>
bool IsOneOf(const std::array<std::string_view, N>& values, std::string_view text) {
  return std::find(values.begin(), values.end(), text) != values.end();
}

template <std::size_t N>
bool ContainsAny(const std::array<std::string_view, N>& fragments, std::string_view text) {
  return std::any_of(fragments.begin(), fragments.end(), [&](std::string_view fragment) {
    return text.find(fragment) != std::string_view::npos;
  });
}

}  // namespace

bool IsTrackedRequest(const std::string& resource_type, const std::string& url,
                      const std::optional<std::string>& purpose,
                      const std::optional<std::string>& sec_fetch_dest) {
  if (!IsOneOf(RELEVANT_RESOURCE_TYPES, resource_type) || IsOneOf(STREAMING_TYPES, resource_type))
    return false;
  // Patterns match anywhere in the lowered URL, so "Analytics" in a host or path matches
  // "analytics".
  const std::string lower_url = Lower(url);
  if (ContainsAny(IGNORED_URL_PATTERNS, lower_url)) return false;
  // rfind at position 0 is a prefix test on the scheme.
  if (lower_url.rfind("data:", 0) == 0 || lower_url.rfind("blob:", 0) == 0) return false;
  if (purpose && *purpose == "prefetch") return false;
  if (sec_fetch_dest && (*sec_fetch_dest == "video" || *sec_fetch_dest == "audio")) return false;
  return true;
}

bool KeepsTrackingResponse(const std::optional<std::string>& content_type,
                           const std::optional<std::string>& content_length) {
  // An absent content type lowers to an empty string, which contains no relevant fragment, so the
  // response untracks its request.
  const std::string type = Lower(content_type.value_or(""));
  if (ContainsAny(CONTENT_TYPE_STREAMING_KEYWORDS, type)) return false;
  if (!ContainsAny(RELEVANT_CONTENT_TYPES, type)) return false;
  if (content_length) {
    long long length = 0;
    const char* begin = content_length->data();
    const char* end = begin + content_length->size();
    // A length that does not parse leaves the request tracked; only a parsed value above the limit
    // untracks it.
    if (std::from_chars(begin, end, length).ec == std::errc() &&
        length > MAX_TRACKED_RESPONSE_BYTES)
      return false;
  }
  return true;
}

}  // namespace vantrel
