// OAuth2 access tokens for a Google service account: a JWT signed RS256 with
// the account's private key is exchanged at the token URI, and the token is
// reused until shortly before it expires. Concurrent callers share one
// exchange. Lives on the event loop thread.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "ai/service_account.h"
#include "support/async_semaphore.h"
#include "support/http_client.h"

namespace vantrel {

// The signed assertion for the account, issued at iat (seconds since the
// epoch) and valid for one hour.
std::string MakeServiceAccountJwt(const ServiceAccount& account, long long iat);

class AccessTokenSource {
 public:
  explicit AccessTokenSource(ServiceAccount account) : account_(std::move(account)) {}
  // Raises Error when the exchange fails (the message holds no secret).
  Task<std::string> Token(HttpClient& http);

 private:
  Task<void> Refresh(HttpClient& http);

  ServiceAccount account_;
  AsyncSemaphore exchange_{1};
  std::optional<std::string> token_;
  std::chrono::steady_clock::time_point renew_at_;
};

}  // namespace vantrel
