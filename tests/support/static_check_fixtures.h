// Shared pieces of the static-checks tests: small distinguishable
// screenshots, a log that keeps its lines, scenario rules for the fake AI
// service, and readers of the fake's request log.
#pragma once

#include <string>
#include <vector>

#include "audit/audit_catalogue.h"
#include "support/base64.h"
#include "support/image.h"
#include "support/json.h"
#include "tests/support/recording_log.h"

namespace vantrel::testing {

// A detection answer in which every page kind that launches an audit is
// present, so that all page-type audits run.
inline ordered_json AllPageTypesDetected() {
  ordered_json detection = ordered_json::object();
  for (std::string_view key : PAGE_TYPE_LAUNCH_ORDER) detection[std::string(key)] = true;
  return detection;
}

// A base64 PNG whose width tells it apart from the other screenshots.
inline std::string PngBase64(int width, int height = 20) {
  Image image{width, height, 3,
              std::vector<unsigned char>(static_cast<size_t>(width) * height * 3, 200)};
  return Base64Encode(EncodePng(image));
}

// Prompt fragments that tell the checker's requests apart.
inline constexpr const char* DETECTION_PROMPT = "You are an expert at classifying web pages";
inline constexpr const char* AUDIT_PROMPT =
    "IMPORTANT: Return any issues you find in this exact JSON format:";
inline constexpr const char* DEDUP_PROMPT = "You are an expert at finding duplicate issues";
inline constexpr const char* SUMMARY_PROMPT = "You are a senior software quality assurance manager";
inline constexpr const char* REVIEW_PROMPT = "You are a SKEPTICAL QA tester";

inline ordered_json Rule(ordered_json match, ordered_json answer, int delay_ms = 0) {
  ordered_json rule = {{"match", std::move(match)}, {"answer", std::move(answer)}};
  if (delay_ms > 0) rule["delay_ms"] = delay_ms;
  return rule;
}

// The widths of the images an Anthropic request carried, in order.
inline std::vector<int> ImageWidths(const ordered_json& request) {
  std::vector<int> widths;
  for (const auto& message : request["body"]["messages"]) {
    for (const auto& part : message["content"]) {
      if (part.value("type", "") == "image") {
        widths.push_back(Base64ToImage(part["source"]["data"].get<std::string>()).width);
      }
    }
  }
  return widths;
}

inline bool PromptHas(const ordered_json& request, const std::string& fragment) {
  return request.value("prompt", "").find(fragment) != std::string::npos;
}

}  // namespace vantrel::testing
