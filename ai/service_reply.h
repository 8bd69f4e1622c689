// Reading the services' HTTP answers: the JSON body of a success and a short
// text for an error status (with the service's own message, the caller's
// secret scrubbed out).
#pragma once

#include <optional>
#include <string>

#include "support/http_client.h"
#include "support/json.h"

namespace vantrel {

bool IsSuccess(const HttpResponse& response);

// Raises Error("<service> answered with a body that is not JSON.").
ordered_json ParseAnswerBody(const HttpResponse& response, const std::string& service);

// "<service> error <status>: <message>", the message taken from the usual
// error bodies ({error: {message}}), with every occurrence of secret removed.
std::string DescribeErrorStatus(const HttpResponse& response, const std::string& service,
                                const std::string& secret);

// The wait a Retry-After header asks for, in seconds: a number of seconds or
// an HTTP date (then counted from now, never below 0); nothing without a
// readable header.
std::optional<double> RetryAfterSeconds(const HttpResponse& response);

// True for a refusal of the credentials: 401 and 403 from every service, and
// Gemini's 400 for a key that is not valid.
bool IsCredentialRefusal(const HttpResponse& response);

// Raises AuthenticationError("<service> refused the credentials (<status
// text>)") for a credential refusal; the caller's secret is scrubbed out.
void CheckCredentials(const HttpResponse& response, const std::string& service,
                      const std::string& secret);

// An Error raised for a failed call, its text scrubbed of secret.
[[noreturn]] void RaiseCallFailure(const HttpResponse& response, const std::string& service,
                                   const std::string& secret);

}  // namespace vantrel
