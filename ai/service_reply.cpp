#include "ai/service_reply.h"

#include "support/errors.h"

namespace vantrel {
namespace {

void Scrub(std::string& text, const std::string& secret) {
  if (secret.empty()) return;
  for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret, at)) {
    text.replace(at, secret.size(), "***");
  }
}

}  // namespace

bool IsSuccess(const HttpResponse& response) {
  return response.status >= 200 && response.status < 300;
}

ordered_json ParseAnswerBody(const HttpResponse& response, const std::string& service) {
  ordered_json body = ordered_json::parse(response.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) {
    throw Error(service + " answered with a body that is not JSON.");
  }
  return body;
}

std::string DescribeErrorStatus(const HttpResponse& response, const std::string& service,
                                const std::string& secret) {
  std::string text = service + " error " + std::to_string(response.status);
  ordered_json body = ordered_json::parse(response.body, nullptr, false);
  if (body.is_object() && body.contains("error")) {
    const ordered_json& error = body["error"];
    if (error.is_object() && error.contains("message") && error["message"].is_string()) {
      text += ": " + error["message"].get<std::string>();
    } else if (error.is_string()) {
      text += ": " + error.get<std::string>();
    }
  }
  Scrub(text, secret);
  return text;
}

void RaiseCallFailure(const HttpResponse& response, const std::string& service,
                      const std::string& secret) {
  throw Error(DescribeErrorStatus(response, service, secret));
}

}  // namespace vantrel
