// Reading the services' HTTP answers: the JSON body of a success and a short
// text for an error status (with the service's own message, the caller's
// secret scrubbed out).
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "support/http_client.h"
#include "support/json.h"

namespace vantrel {

bool IsSuccess(const HttpResponse& response);

// A service's message as the console shows it: at most SHORT_WORDS_LIMIT
// bytes (cut on a character boundary), then how much the log file has more.
inline constexpr std::size_t SHORT_WORDS_LIMIT = 300;
std::string ShortWords(const std::string& message);

// Raises Error("<service> answered with a body that is not JSON.").
ordered_json ParseAnswerBody(const HttpResponse& response, const std::string& service);

// "<service> error <status>: <message>", the message taken from the usual
// error bodies ({error: {message}}) and cut short, with every occurrence of
// secret removed.
std::string DescribeErrorStatus(const HttpResponse& response, const std::string& service,
                                const std::string& secret);

// The wait a Retry-After header asks for: a number of seconds or an HTTP
// date (then counted from now, never below 0); nothing without a readable
// header.
std::optional<std::chrono::milliseconds> RetryAfter(const HttpResponse& response);

// True for a refusal of the credentials: 401 and 403 from every service, and
// Gemini's 400 for a key that is not valid.
bool IsCredentialRefusal(const HttpResponse& response);

// Raises AuthenticationError("<service> refused the credentials (<status
// text>)") for a credential refusal; the caller's secret is scrubbed out.
void CheckCredentials(const HttpResponse& response, const std::string& service,
                      const std::string& secret);

// The service's own account of an error answer: its status, the error type
// its body gives (Anthropic error.type, OpenAI error.code or error.type,
// Gemini error.status; empty when the body has none) and its message.
struct ServiceWords {
  long status = 0;
  std::string type;
  std::string message;
  std::string code;  // OpenAI's error.code ("model_not_found"), else empty
};
ServiceWords ReadServiceWords(const HttpResponse& response, const std::string& service,
                              const std::string& secret);

// The service refused one request: "Anthropic refused the request (400
// invalid_request_error): prompt is too long: ...". No retry can help.
// what() carries the service's message cut short, whole_text() all of it.
class ServiceRefusal : public Error {
 public:
  ServiceRefusal(const std::string& service, ServiceWords words);
  const ServiceWords& words() const { return words_; }
  const std::string& whole_text() const { return whole_text_; }

 private:
  std::string whole_text_;
  ServiceWords words_;
};

// The refusal of a model the service does not offer (404 with the service's
// not-found error); what() is the service's words as for any refusal.
class ModelNotFound : public ServiceRefusal {
 public:
  using ServiceRefusal::ServiceRefusal;
};

// Raises RetryCall(code) for an answer that a later attempt may get past,
// with the wait the service asks for and its words (cut short), scrubbed of
// secret.
[[noreturn]] void RaiseRetry(const HttpResponse& response, int code, const std::string& service,
                             const std::string& secret);

// Raises ServiceRefusal for the error answer, scrubbed of secret;
// ModelNotFound when model_missing says the answer refuses the model.
[[noreturn]] void RaiseRefusal(const HttpResponse& response, const std::string& service,
                               const std::string& secret,
                               bool (*model_missing)(const ServiceWords&) = nullptr);

}  // namespace vantrel
