// The option records that every command builds from its option groups
// (command line, configuration file, environment, defaults). Plain values.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "support/json.h"

namespace vantrel {

// What a run is filed under when nothing names it.
inline constexpr const char* DEFAULT_TEAM = "TEAM";
inline constexpr const char* DEFAULT_APP_NAME = "APP";
inline constexpr const char* DEFAULT_LABEL = "HOME";

// Defaults of the options several phases share, written once here.
// Actions one test case (or the setup script) may take.
inline constexpr int DEFAULT_MAX_ACTIONS = 20;
// Each review is a request with the full-page screenshot: the default keeps
// a run's spend bounded while reviewing every issue of an ordinary page.
inline constexpr int DEFAULT_REPORT_MAX = 50;
// The confidence a reviewed issue needs to be reported.
inline constexpr int DEFAULT_REPORT_THRESHOLD = 9;

// The base group: configuration file, debug, print and quiet switches, team.
struct BaseOptions {
  ordered_json cfg = ordered_json::object();  // the loaded --cfg object
  bool debug = false;
  bool print = false;
  bool quiet = false;  // no progress display
  std::string team = DEFAULT_TEAM;
};

// The run-config group: what is tested and where its runs are stored.
struct RunOptions {
  std::string app_name = DEFAULT_APP_NAME;
  std::optional<std::string> custom_prompt;
  std::filesystem::path data_dir;  // absolute
  std::optional<std::string> global_prompt;
  std::string label = DEFAULT_LABEL;
  std::optional<std::string> run_id;
  std::string team = DEFAULT_TEAM;
};

// The AI group: model choice and credentials. Keys are secrets: nothing may
// print them except the masked form of the usage statistics.
struct AiOptions {
  bool ai_debug = false;
  std::optional<std::string> ai_model;
  std::optional<double> ai_temp;
  std::optional<std::string> api_keys_path;
  std::optional<std::string> anthropic_key;
  std::optional<std::string> azure_openai_api_version;
  std::optional<std::string> azure_openai_deployment_name;
  std::optional<std::string> azure_openai_endpoint;
  std::optional<std::string> azure_openai_key;
  std::optional<std::string> gemini_key;
  // Only set when it names an existing regular file.
  std::optional<std::filesystem::path> google_application_credentials;
  std::optional<std::string> openai_key;
  bool print_ai_stats = false;
  // Input plus output tokens after which no further request is sent.
  std::optional<long long> ai_token_budget;
  // The configuration's price overrides ({<model>: {"input", "output"}});
  // null when none are given.
  ordered_json ai_prices;
  // Pictures one request carries at most (a tall screenshot goes as tiles);
  // unset: the client's default.
  std::optional<int> ai_image_tiles;
  // Seconds one request may take; unset: the client's default.
  std::optional<std::chrono::milliseconds> ai_timeout;
  // Where each given credential (and the model) came from, keyed like the fields above
  // ("anthropic_key" -> "the environment variable ANTHROPIC_API_KEY").
  std::map<std::string, std::string> credential_sources;
};

}  // namespace vantrel
