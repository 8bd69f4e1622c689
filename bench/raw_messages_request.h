// The "HTTP client alone" floor of the AI benchmarks: one Messages request
// sent straight through the HTTP client, for the model the benchmark's own
// client ended up using, so that the fake service answers it as it answers
// the client (a model it does not offer is refused, and a floor of
// refusals is none).
#pragma once

#include <string>

#include "support/http_client.h"

namespace vantrel::bench {

inline constexpr const char* BENCH_KEY = "bench-key";

inline HttpRequest RawMessagesRequest(const std::string& base_url, const std::string& model) {
  HttpRequest request;
  request.url = base_url + "/v1/messages";
  request.headers = {{"x-api-key", BENCH_KEY},
                     {"anthropic-version", "2023-06-01"},
                     {"content-type", "application/json"}};
  request.body = R"({"model": ")" + model +
                 R"(", "max_tokens": 10, "messages": [{"role": "user", "content": "Raw."}]})";
  return request;
}

}  // namespace vantrel::bench
