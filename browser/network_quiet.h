// The rule that decides which requests hold up "network quiet": only the
// resource types that shape the rendered page, minus streams, beacons,
// trackers and chat widgets by URL, minus responses whose content type is
// streaming, irrelevant or too big. Pure functions, shared by the page
// wrapper and its tests.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

inline constexpr std::array<std::string_view, 6> RELEVANT_RESOURCE_TYPES = {
    "font", "image", "iframe", "script", "document", "stylesheet"};
inline constexpr std::array<std::string_view, 5> STREAMING_TYPES = {"media", "other", "manifest",
                                                                    "websocket", "eventsource"};
inline constexpr std::array<std::string_view, 6> RELEVANT_CONTENT_TYPES = {
    "font/", "image/", "text/css", "text/html", "application/json", "application/javascript"};
inline constexpr std::array<std::string_view, 8> CONTENT_TYPE_STREAMING_KEYWORDS = {
    "audio", "event-stream", "mp4", "protobuf", "streaming", "video", "webm", "websocket"};
inline constexpr std::array<std::string_view, 28> IGNORED_URL_PATTERNS = {
    "ping", "alive", "beacon", "hotjar", "webrtc", "metrics", "zendesk", "adserver", "adsystem",
    "intercom", "livechat", "tracking", "analytics", "heartbeat", "onesignal", "pushwoosh",
    "telemetry", "advertising", "doubleclick", "wss://", "rtmp://", "push-notifications",
    // a live-chat service, two content-delivery networks, and the embed and
    // plug-in paths of three social networks
    "tawk.to", "cdn.jsdelivr.net", "cdnjs.cloudflare.com", "facebook.com/plugins",
    "platform.twitter.com/widgets", "linkedin.com/embed"};
inline constexpr long long MAX_TRACKED_RESPONSE_BYTES = 5242880;

// Whether a request is tracked, from what its request event shows.
// `purpose` and `sec_fetch_dest` are its request headers of those names.
bool IsTrackedRequest(const std::string& resource_type, const std::string& url,
                      const std::optional<std::string>& purpose,
                      const std::optional<std::string>& sec_fetch_dest);

// Whether a tracked request stays tracked once its response headers arrive.
bool KeepsTrackingResponse(const std::optional<std::string>& content_type,
                           const std::optional<std::string>& content_length);

}  // namespace vantrel
