// Starts the fake AI service (tools/fake_ai) for a test: a scenario given as
// JSON, a free port of 127.0.0.1, its request log in a temporary folder.
// Ready once the constructor returns; stopped on destruction.
// Link the test through vantrel_use_fake_ai(<target>) in CMake.
#pragma once

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/server_process.h"
#include "tests/support/test_files.h"

namespace vantrel::testing {

struct FakeAiOptions {
  // Expected keys by service name ("anthropic", "openai", "azure", "gemini").
  std::vector<std::pair<std::string, std::string>> keys;
  std::optional<std::string> vertex_public_key_pem;  // file path
};

class FakeAiProcess {
 public:
  explicit FakeAiProcess(const nlohmann::ordered_json& scenario, const FakeAiOptions& options = {})
      : process_(Arguments(scenario, options)) {}

  int port() const { return process_.port(); }
  pid_t pid() const { return process_.pid(); }
  // http://127.0.0.1:<port>, without a trailing slash: the base address of
  // Anthropic, Gemini, Vertex and the Azure endpoint; OpenAI's is base_url() + "/v1".
  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port()); }
  std::string log_path() const { return (dir_.path() / "requests.jsonl").string(); }

  // Every call answered so far (and token exchange), in the order answered;
  // the model lists, which every command asks first to check its key, are
  // left out (ModelListRequests).
  std::vector<nlohmann::ordered_json> Requests() const { return Logged(false); }
  std::vector<nlohmann::ordered_json> ModelListRequests() const { return Logged(true); }

 private:
  std::vector<nlohmann::ordered_json> Logged(bool model_lists) const {
    std::vector<nlohmann::ordered_json> requests;
    std::ifstream log(log_path());
    for (std::string line; std::getline(log, line);) {
      if (line.empty()) continue;
      nlohmann::ordered_json request = nlohmann::ordered_json::parse(line);
      if ((request["method"] == "GET") == model_lists) requests.push_back(std::move(request));
    }
    return requests;
  }

  std::vector<std::string> Arguments(const nlohmann::ordered_json& scenario,
                                     const FakeAiOptions& options) {
    auto scenario_path = dir_.path() / "scenario.json";
    WriteFile(scenario_path, scenario.dump(2));
    std::vector<std::string> argv = {VANTREL_FAKE_AI_BINARY,
                                     "--scenario",
                                     scenario_path.string(),
                                     "--port",
                                     "0",
                                     "--log",
                                     log_path()};
    for (const auto& [service, key] : options.keys) {
      argv.push_back("--" + service + "-key");
      argv.push_back(key);
    }
    if (options.vertex_public_key_pem) {
      argv.push_back("--vertex-public-key");
      argv.push_back(*options.vertex_public_key_pem);
    }
    return argv;
  }

  TempDir dir_;  // declared first: the process writes into it until it stops
  ServerProcess process_;
};

}  // namespace vantrel::testing
