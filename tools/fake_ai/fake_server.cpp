#include "tools/fake_ai/fake_server.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "tools/fake_ai/element_ids.h"
#include "tools/fake_ai/service_rules.h"

namespace vantrel::fake_ai {
namespace {

// Enough for fan-out benchmarks: every request of a burst is served at once.
constexpr size_t THREADS = 256;
constexpr int BACKLOG = 256;

constexpr const char* GARBAGE =
    "Sorry, something went wrong on my side; there is no structured answer this time.";

double Now() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string DefaultMessage(int status) {
  switch (status) {
    case 429:
      return "Rate limit exceeded (injected by fake_ai).";
    case 500:
      return "Internal server error (injected by fake_ai).";
    case 503:
      return "The service is currently unavailable (injected by fake_ai).";
    case 529:
      return "Overloaded (injected by fake_ai).";
    case 422:
      return "Unprocessable entity (injected by fake_ai).";
    default:
      return "Error " + std::to_string(status) + " (injected by fake_ai).";
  }
}

std::optional<std::string> AnswerText(const Rule& rule, const std::string& prompt) {
  if (rule.no_text) return std::nullopt;
  std::string text;
  if (rule.garbage) {
    text = GARBAGE;
  } else if (rule.text) {
    text = FillElementIds(*rule.text, prompt);
  } else {
    text = FillElementIds(rule.answer.value_or(ordered_json::object()), prompt).dump();
  }
  if (rule.wrap_in_prose)
    text = "Sure! Here is the JSON you asked for:\n\n```json\n" + text +
           "\n```\n\nLet me know if you need anything else.";
  return text;
}

ordered_json LogEntry(const httplib::Request& request, bool form_body) {
  ordered_json headers = ordered_json::object();
  for (const auto& [name, value] : request.headers) {
    // cpp-httplib adds these itself; they were not sent.
    if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
        name == "LOCAL_PORT")
      continue;
    headers[Lower(name)] = value;
  }
  // The query of the URL only: cpp-httplib also puts form fields in `params`.
  ordered_json query = ordered_json::object();
  if (size_t mark = request.target.find('?'); mark != std::string::npos) {
    httplib::Params fields;
    httplib::detail::parse_query_text(request.target.substr(mark + 1), fields);
    for (const auto& [name, value] : fields) query[name] = value;
  }
  ordered_json body;
  if (form_body) {
    body = ordered_json::object();
    for (const auto& [name, value] : request.params) body[name] = value;
  } else {
    body = ordered_json::parse(request.body, nullptr, false);
    if (body.is_discarded()) body = request.body;
  }
  return {{"method", request.method}, {"path", request.path},   {"query", query},
          {"service", nullptr},       {"headers", headers},     {"body", body},
          {"prompt", nullptr},        {"rule", nullptr},        {"status", nullptr},
          {"in_flight", nullptr},     {"time_received", Now()}, {"time_answered", nullptr}};
}

}  // namespace

FakeServer::FakeServer(FakeServerOptions settings)
    : server_(THREADS), rules_(std::move(settings.scenario)) {
  keys_ = rules_.scenario().keys;
  for (const auto& [service, key] : settings.keys) keys_[service] = key;
  if (settings.vertex_public_key)
    jwt_checker_ = std::make_unique<JwtChecker>(*settings.vertex_public_key);
  if (settings.log_path) {
    log_.open(*settings.log_path, std::ios::app);
    if (!log_) throw std::runtime_error("cannot write the log " + settings.log_path->string());
  }

  server_.Post("/v1/messages",
               [this](const httplib::Request& request, httplib::Response& response) {
                 ServeService(Service::kAnthropic, request, response, "");
               });
  server_.Post("/v1/chat/completions",
               [this](const httplib::Request& request, httplib::Response& response) {
                 ServeService(Service::kOpenAI, request, response, "");
               });
  server_.Post(R"(/openai/deployments/([^/]+)/chat/completions)",
               [this](const httplib::Request& request, httplib::Response& response) {
                 ServeService(Service::kAzure, request, response, request.matches[1]);
               });
  server_.Post(R"(/v1/models/([^/:]+):generateContent)",
               [this](const httplib::Request& request, httplib::Response& response) {
                 ServeService(Service::kGemini, request, response, request.matches[1]);
               });
  server_.Post(
      R"(/v1/projects/[^/]+/locations/[^/]+/publishers/google/models/([^/:]+):generateContent)",
      [this](const httplib::Request& request, httplib::Response& response) {
        ServeService(Service::kVertex, request, response, request.matches[1]);
      });
  // Anthropic and OpenAI share the path; Anthropic's calls carry its version header.
  server_.Get("/v1/models", [this](const httplib::Request& request, httplib::Response& response) {
    ServeModelList(request.has_header("anthropic-version") ? Service::kAnthropic : Service::kOpenAI,
                   request, response);
  });
  server_.Get("/v1beta/models",
              [this](const httplib::Request& request, httplib::Response& response) {
                ServeModelList(Service::kGemini, request, response);
              });
  server_.Post("/token", [this](const httplib::Request& request, httplib::Response& response) {
    ServeToken(request, response);
  });
  server_.Get("/__stats", [this](const httplib::Request&, httplib::Response& response) {
    ordered_json stats = {{"requests", requests_.load()},
                          {"in_flight", in_flight_.load()},
                          {"peak_in_flight", peak_in_flight_.load()}};
    response.set_content(stats.dump(), "application/json");
  });
}

int FakeServer::Bind(int port) { return server_.Bind("127.0.0.1", port, BACKLOG); }
void FakeServer::Serve() { server_.listen_after_bind(); }
void FakeServer::Stop() { server_.stop(); }

void FakeServer::ExitNow() {
  std::lock_guard lock(log_mutex_);
  std::fflush(stdout);
  std::_Exit(0);
}

void FakeServer::ServeService(Service service, const httplib::Request& request,
                              httplib::Response& response, const std::string& path_model) {
  ++requests_;
  int in_flight = ++in_flight_;
  for (int peak = peak_in_flight_;
       in_flight > peak && !peak_in_flight_.compare_exchange_weak(peak, in_flight);) {
  }
  ordered_json entry = LogEntry(request, false);
  entry["service"] = ServiceName(service);
  entry["in_flight"] = in_flight;
  Outcome outcome;
  try {
    outcome = Answer(service, request, path_model, entry);
  } catch (const Refusal& refusal) {
    outcome = {refusal.status, ErrorBody(service, refusal)};
  } catch (const UnknownElement& unknown) {
    outcome = {400, ErrorBody(service, 400, unknown.what())};
  } catch (const nlohmann::json::exception& error) {
    outcome = {400, ErrorBody(service, 400, std::string("Invalid request body: ") + error.what())};
  }
  if (outcome.status == 429) response.set_header("retry-after", "1");
  response.status = outcome.status;
  response.set_content(outcome.body, "application/json");
  entry["status"] = outcome.status;
  entry["time_answered"] = Now();
  WriteLog(entry);
  --in_flight_;
}

FakeServer::Outcome FakeServer::Answer(Service service, const httplib::Request& request,
                                       const std::string& path_model, ordered_json& entry) {
  CheckAuth(service, request);
  if (service == Service::kAzure && !entry["query"].contains("api-version"))
    throw Refusal(404, "Resource not found");
  if (service == Service::kAnthropic && !request.has_header("anthropic-version"))
    throw Refusal(400, "anthropic-version: header is required");
  const ordered_json& body = entry["body"];
  if (!body.is_object()) throw Refusal(400, "The request body is not a JSON object.");
  Prompt prompt = ReadPrompt(service, body);
  entry["prompt"] = prompt.text;
  std::string model = path_model.empty() ? body.value("model", std::string()) : path_model;
  CheckRequest(service, model, body, prompt, request.body.size(), rules_.scenario());

  Pick pick = rules_.Choose(ServiceName(service), prompt.text);
  entry["rule"] = pick.index ? ordered_json(*pick.index) : ordered_json("default");
  const Rule& rule = *pick.rule;
  Wait(rule);
  if (rule.status != 200)
    return {rule.status, ErrorBody(service, rule.status,
                                   rule.error_message.value_or(DefaultMessage(rule.status)))};
  std::optional<std::string> text = AnswerText(rule, prompt.text);
  if (rule.truncate && text) text->resize(text->size() / 2);
  return {200, AnswerBody(service, model, text, rule.usage, rule.truncate)};
}

void FakeServer::Wait(const Rule& rule) const {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(rule.delay_ms);
  if (rule.hold_until_in_flight <= 0) {
    std::this_thread::sleep_until(until);
    return;
  }
  while (in_flight_ < rule.hold_until_in_flight && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void FakeServer::ServeModelList(Service service, const httplib::Request& request,
                                httplib::Response& response) {
  ordered_json entry = LogEntry(request, false);
  entry["service"] = ServiceName(service);
  Outcome outcome;
  try {
    CheckAuth(service, request);
    auto [status, body] = ModelListAnswer(service, rules_.scenario());
    outcome = {status, std::move(body)};
  } catch (const Refusal& refusal) {
    outcome = {refusal.status, ErrorBody(service, refusal)};
  }
  response.status = outcome.status;
  response.set_content(outcome.body, "application/json");
  entry["status"] = outcome.status;
  entry["time_answered"] = Now();
  WriteLog(entry);
}

void FakeServer::CheckAuth(Service service, const httplib::Request& request) {
  auto expected = keys_.find(ServiceName(service));
  auto accepts = [&](const std::string& given) {
    return !given.empty() && (expected == keys_.end() || given == expected->second);
  };
  auto bearer = [&]() {
    std::string value = request.get_header_value("Authorization");
    return value.rfind("Bearer ", 0) == 0 ? value.substr(7) : std::string();
  };
  switch (service) {
    case Service::kAnthropic:
      if (!request.has_header("x-api-key")) throw Refusal(401, "x-api-key header is required");
      if (!accepts(request.get_header_value("x-api-key"))) throw Refusal(401, "invalid x-api-key");
      return;
    case Service::kOpenAI:
      if (!request.has_header("Authorization"))
        throw Refusal(401,
                      "You didn't provide an API key. You need to provide your API key in an "
                      "Authorization header using Bearer auth.");
      if (!accepts(bearer())) throw Refusal(401, "Incorrect API key provided.");
      return;
    case Service::kAzure:
      if (!accepts(request.get_header_value("api-key")))
        throw Refusal(401,
                      "Access denied due to invalid subscription key or wrong API endpoint. Make "
                      "sure to provide a valid key for an active subscription and use a correct "
                      "regional API endpoint for your resource.");
      return;
    case Service::kGemini:
      if (!request.has_header("x-goog-api-key"))
        throw Refusal(
            403,
            "Method doesn't allow unregistered callers (callers without established identity). "
            "Please use API Key or other form of API consumer identity to call this API.");
      if (!accepts(request.get_header_value("x-goog-api-key")))
        throw Refusal(400, "API key not valid. Please pass a valid API key.");
      return;
    case Service::kVertex: {
      std::lock_guard lock(tokens_mutex_);
      if (!tokens_.count(bearer()))
        throw Refusal(401,
                      "Request had invalid authentication credentials. Expected OAuth 2 access "
                      "token, login cookie or other valid authentication credential.");
      return;
    }
  }
}

void FakeServer::ServeToken(const httplib::Request& request, httplib::Response& response) {
  ordered_json entry = LogEntry(request, true);
  entry["service"] = "token";
  auto refuse = [&](const std::string& error, const std::string& description) {
    response.status = 400;
    response.set_content(ordered_json{{"error", error}, {"error_description", description}}.dump(),
                         "application/json");
  };
  std::string grant = request.get_param_value("grant_type");
  if (grant != "urn:ietf:params:oauth:grant-type:jwt-bearer") {
    refuse("unsupported_grant_type", "Invalid grant_type: " + grant);
  } else if (!jwt_checker_) {
    refuse("invalid_grant",
           "fake_ai: no --vertex-public-key was given, so no assertion can be verified");
  } else if (std::string reason = jwt_checker_->Check(request.get_param_value("assertion"),
                                                      static_cast<std::int64_t>(Now()));
             !reason.empty()) {
    refuse("invalid_grant", reason);
  } else {
    static std::atomic<long> issued{0};
    std::string token = "fake-vertex-token-" + std::to_string(++issued);
    {
      std::lock_guard lock(tokens_mutex_);
      tokens_.insert(token);
    }
    response.status = 200;
    response.set_content(
        ordered_json{{"access_token", token}, {"expires_in", 3599}, {"token_type", "Bearer"}}
            .dump(),
        "application/json");
  }
  entry["status"] = response.status;
  entry["time_answered"] = Now();
  WriteLog(entry);
}

void FakeServer::WriteLog(const ordered_json& entry) {
  if (!log_.is_open()) return;
  std::lock_guard lock(log_mutex_);
  log_ << entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  log_.flush();
}

}  // namespace vantrel::fake_ai
