/*
 * Builds the signed JWT assertion of a Google service account and trades it for an access token,
 * cached until renew_at_. Token holds the one-permit semaphore while it checks and refreshes, so
 * concurrent callers wait for a single exchange and then reuse its token. Refresh turns a refused
 * key into AuthenticationError and any other failure into Error, then sets the renewal time from
 * the token's lifetime.
 */
#include "ai/access_token.h"

#include <algorithm>
#include <ctime>

#include "ai/ai_errors.h"
#include "ai/service_urls.h"
#include "support/base64.h"
#include "support/errors.h"
#include "support/json.h"
#include "support/json_depth.h"

namespace vantrel {
namespace {

// The exp claim is iat plus this, and it is the lifetime assumed when the answer gives no
// expires_in.
constexpr long long LIFETIME_SECONDS = 3600;
// Renew this long before the service's expiry, so no call carries a token
// that expires in flight.
constexpr std::chrono::seconds RENEW_MARGIN{300};

// Base64url without padding: '+' and '/' are replaced, and trailing '=' characters are removed.
std::string Base64Url(std::string_view bytes) {
  std::string text = Base64Encode(bytes);
  std::replace(text.begin(), text.end(), '+', '-');
  std::replace(text.begin(), text.end(), '/', '_');
  while (!text.empty() && text.back() == '=') text.pop_back();
  return text;
}

std::string JoinedScopes(const std::vector<std::string>& scopes) {
  std::string joined;
  // Joined with single spaces and no leading space, so {"a","b"} gives "a b".
  for (const auto& scope : scopes) joined += (joined.empty() ? "" : " ") + scope;
  return joined;
}

}  // namespace

std::string MakeServiceAccountJwt(const ServiceAccount& account, long long iat) {
  ordered_json header = {{"alg", "RS256"}, {"typ", "JWT"}};
  ordered_json claims = {{"iss", account.client_email},
                         {"scope", JoinedScopes(account.scopes)},
                         {"aud", account.token_uri},
                         {"iat", iat},
                         {"exp", iat + LIFETIME_SECONDS}};
  std::string signing_input = Base64Url(header.dump()) + "." + Base64Url(claims.dump());
  // The signature covers the header and claims exactly as encoded and is appended as the third
  // segment.
  return signing_input + "." + Base64Url(SignRs256(*account.private_key, signing_input));
}

Task<std::string> AccessTokenSource::Token(HttpClient& http) {
  auto permit = co_await exchange_.Acquire();
  // The check runs only once the permit is held, so a caller that waited behind a refresh finds
  // the new token and does not exchange again.
  if (!token_ || std::chrono::steady_clock::now() >= renew_at_) co_await Refresh(http);
  co_return *token_;
}

Task<void> AccessTokenSource::Refresh(HttpClient& http) {
  HttpRequest request;
  request.url = TokenRequestUrl(account_.token_uri);
  request.headers = {{"content-type", "application/x-www-form-urlencoded"}};
  // A JWT holds only URL-safe characters, so it needs no escaping here.
  request.body = "grant_type=urn%3Aietf%3Aparams%3Aoauth%3Agrant-type%3Ajwt-bearer&assertion=" +
                 MakeServiceAccountJwt(account_, static_cast<long long>(std::time(nullptr)));
  request.timeout = std::chrono::seconds(60);
  HttpResponse response = co_await http.Send(std::move(request));
  ordered_json body = ParseJson(response.body, "Google's token service", false);
  if (response.status != 200 || !body.is_object() || !body.contains("access_token") ||
      !body["access_token"].is_string()) {
    std::string reason = body.is_object() && body.contains("error") && body["error"].is_string()
                             ? " (" + body["error"].get<std::string>() + ")"
                             : "";
    const std::string failure = "Google access token request failed with status " +
                                std::to_string(response.status) + reason;
    // The OAuth errors of a key file the service does not accept.
    const std::string error = body.is_object() ? body.value("error", "") : "";
    if (error == "invalid_grant" || error == "invalid_client" || error == "unauthorized_client") {
      throw AuthenticationError("Google refused the service account (" + failure + ")");
    }
    throw Error(failure + ".");
  }
  token_ = body["access_token"].get<std::string>();
  auto lifetime = std::chrono::seconds(body.value("expires_in", LIFETIME_SECONDS));
  // Renews five minutes early, but never sooner than half the lifetime. A 3600 s token renews
  // after 3300 s; a 400 s token renews after 200 s rather than 100 s. The steady clock keeps
  // wall-clock changes out of this.
  renew_at_ = std::chrono::steady_clock::now() + std::max(lifetime - RENEW_MARGIN, lifetime / 2);
}

}  // namespace vantrel
