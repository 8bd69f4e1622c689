/*
 * Turns a service's HTTP answer into a parsed success body, a short error text, a request to retry
 * or a typed refusal. ReadServiceWords pulls the status, type, code and message out of the usual
 * error bodies and scrubs the caller's secret from the message. RefusalText and
 * DescribeErrorStatus build the texts with ShortWords, so the console shows at most
 * SHORT_WORDS_LIMIT bytes of a message. CheckCredentials raises AuthenticationError for a
 * credential refusal, and RaiseRetry and RaiseRefusal raise RetryCall, ServiceRefusal or
 * ModelNotFound for other answers. Retry-After, token usage and RFC 3339 times are read here too.
 */
#include "ai/service_reply.h"

#include <chrono>
#include <ctime>
#include <iomanip>
#include <sstream>

#include "ai/client.h"
#include "ai/provider.h"
#include "support/errors.h"
#include "support/json_depth.h"

namespace vantrel {
namespace {

void Scrub(std::string& text, const std::string& secret) {
  // An empty secret returns at once: find("") matches at every position, so the loop would never
  // end.
  if (secret.empty()) return;
  // The search resumes at the replacement point, so every occurrence is replaced, including
  // adjacent ones.
  for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret, at)) {
    text.replace(at, secret.size(), "***");
  }
}

}  // namespace

std::string ShortWords(const std::string& message) {
  if (message.size() <= SHORT_WORDS_LIMIT) return message;
  std::size_t cut = SHORT_WORDS_LIMIT;
  while (cut > 0 && (static_cast<unsigned char>(message[cut]) & 0xC0) == 0x80) --cut;
  return message.substr(0, cut) + "... (" + std::to_string(message.size() - cut) +
         " more characters in the log file)";
}

bool IsSuccess(const HttpResponse& response) {
  return response.status >= 200 && response.status < 300;
}

ordered_json ParseAnswerBody(const HttpResponse& response, const std::string& service) {
  ordered_json body = ParseJson(response.body, service + "'s answer", false);
  // A failed parse (discarded) and a valid non-object such as a list both count as "not JSON".
  if (body.is_discarded() || !body.is_object()) {
    throw Error(service + " answered with a body that is not JSON.");
  }
  return body;
}

std::string DescribeErrorStatus(const HttpResponse& response, const std::string& service,
                                const std::string& secret) {
  std::string text = service + " error " + std::to_string(response.status);
  ordered_json body = ParseJson(response.body, service + "'s error answer", false);
  // Two body shapes give a message: {error: {message: "..."}} and {error: "..."}. Any other body
  // leaves only "<service> error <status>".
  if (body.is_object() && body.contains("error")) {
    const ordered_json& error = body["error"];
    if (error.is_object() && error.contains("message") && error["message"].is_string()) {
      text += ": " + ShortWords(error["message"].get<std::string>());
    } else if (error.is_string()) {
      text += ": " + ShortWords(error.get<std::string>());
    }
  }
  // Scrubbing runs on the assembled text, so a secret echoed in the service's message is removed
  // as well.
  Scrub(text, secret);
  return text;
}

std::optional<std::chrono::milliseconds> RetryAfter(const HttpResponse& response) {
  using std::chrono::duration_cast;
  using std::chrono::milliseconds;
  for (const auto& header : response.headers) {
    std::string name = header.name;
    // Header names are compared case-insensitively, as HTTP requires.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name != "retry-after") continue;
    try {
      std::size_t used = 0;
      // The whole value must be a non-negative number: "120" gives 120000 ms and "1.5" gives 1500
      // ms. A partly numeric value or a thrown parse error falls through to the date form.
      const double seconds = std::stod(header.value, &used);
      if (used == header.value.size() && seconds >= 0)
        return duration_cast<milliseconds>(std::chrono::duration<double>(seconds));
    } catch (const std::exception&) {
    }
    std::tm date{};
    std::istringstream text(header.value);
    // Reads an HTTP date up to the seconds; the trailing zone name is not read, and timegm takes
    // the time as UTC.
    text >> std::get_time(&date, "%a, %d %b %Y %H:%M:%S");
    // Only the first Retry-After header counts; if it is unreadable, the answer is nothing,
    // without looking further.
    if (text.fail()) return std::nullopt;
    const auto at = std::chrono::system_clock::from_time_t(timegm(&date));
    // A date already past gives a zero wait, never a negative one.
    return std::max(milliseconds(0),
                    duration_cast<milliseconds>(at - std::chrono::system_clock::now()));
  }
  return std::nullopt;
}

bool IsCredentialRefusal(const HttpResponse& response) {
  if (response.status == 401 || response.status == 403) return true;
  if (response.status != 400) return false;
  // Gemini answers an invalid API key with 400 and the reason API_KEY_INVALID.
  return response.body.find("API_KEY_INVALID") != std::string::npos ||
         response.body.find("API key not valid") != std::string::npos;
}

void CheckCredentials(const HttpResponse& response, const std::string& service,
                      const std::string& secret) {
  if (!IsCredentialRefusal(response)) return;
  std::string status = DescribeErrorStatus(response, service, secret);
  // The status text starts "<service> error ..."; dropping the service name and the space gives,
  // for example, "Gemini refused the credentials (error 401: ...)".
  throw AuthenticationError(service + " refused the credentials (" +
                            status.substr(service.size() + 1) + ")");
}

ServiceWords ReadServiceWords(const HttpResponse& response, const std::string& service,
                              const std::string& secret) {
  ServiceWords words;
  words.status = response.status;
  ordered_json body = ParseJson(response.body, service + "'s error answer", false);
  const ordered_json* error = nullptr;
  // error points into body, which lives until the function returns.
  if (body.is_object() && body.contains("error")) error = &body["error"];
  auto text_of = [](const ordered_json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
  };
  if (error != nullptr && error->is_object()) {
    words.message = text_of(*error, "message");
    words.code = text_of(*error, "code");
    // Anthropic and OpenAI name the kind in "type", Gemini in "status".
    words.type = text_of(*error, "type");
    if (words.type.empty()) words.type = text_of(*error, "status");
    // The type falls back from "type" to "status" to the code, so a body that gives only a code
    // still shows a kind.
    if (words.type.empty()) words.type = words.code;
  } else if (error != nullptr && error->is_string()) {
    words.message = error->get<std::string>();
  } else if (!body.is_object()) {
    // A proxy's or a local server's page: its first line says enough.
    words.message = response.body.substr(0, response.body.find('\n')).substr(0, 200);
  }
  Scrub(words.message, secret);
  return words;
}

namespace {

std::string RefusalText(const std::string& service, const ServiceWords& words, bool whole) {
  std::string text = service + " refused the request (" + std::to_string(words.status);
  if (!words.type.empty()) text += " " + words.type;
  text += ")";
  // whole decides whether the message is cut: what() gets the short form and whole_text() the full
  // one.
  if (!words.message.empty()) text += ": " + (whole ? words.message : ShortWords(words.message));
  return text;
}

}  // namespace

ServiceRefusal::ServiceRefusal(const std::string& service, ServiceWords words)
    : Error(RefusalText(service, words, false)),
      whole_text_(RefusalText(service, words, true)),
      words_(std::move(words)) {}

void RaiseRetry(const HttpResponse& response, int code, const std::string& service,
                const std::string& secret) {
  // The retry carries the caller's code, the wait Retry-After asks for (or nothing), and the short
  // refusal text.
  throw RetryCall(code, RetryAfter(response),
                  RefusalText(service, ReadServiceWords(response, service, secret), false));
}

void RaiseRefusal(const HttpResponse& response, const std::string& service,
                  const std::string& secret, bool (*model_missing)(const ServiceWords&)) {
  ServiceWords words = ReadServiceWords(response, service, secret);
  // Without a model_missing test, every refusal is a plain ServiceRefusal.
  if (model_missing != nullptr && model_missing(words)) throw ModelNotFound(service, words);
  throw ServiceRefusal(service, std::move(words));
}

std::optional<TokenUsage> ReadTokenUsage(const ordered_json& body, const char* usage_key,
                                         const char* input_key, const char* output_key) {
  const auto usage = body.find(usage_key);
  if (usage == body.end() || !usage->is_object()) return std::nullopt;
  // A usage object that lacks either count gives 0 for that count; a missing or non-object usage
  // gives nothing.
  return TokenUsage{usage->value(input_key, 0LL), usage->value(output_key, 0LL)};
}

}  // namespace vantrel

namespace vantrel {

// Seconds since the epoch for an RFC 3339 time, or 0 when unreadable. Fractions and offsets after
// the seconds are not read, so the time is taken as UTC.
long long EpochSecondsOf(const std::string& rfc3339) {
  std::tm time{};
  std::istringstream text(rfc3339);
  text >> std::get_time(&time, "%Y-%m-%dT%H:%M:%S");
  if (text.fail()) return 0;
  return static_cast<long long>(timegm(&time));
}

}  // namespace vantrel
