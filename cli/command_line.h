// The typed records the command line is parsed into: one per option group,
// and the options single commands add of their own. Every command binds
// the members it offers (one command runs per process, so commands share
// them); the group readers overlay the configuration file and the
// environment. Each member declares its key, section and variable once.
#pragma once

#include <string>
#include <vector>

#include "cli/option.h"
#include "cli/option_binder.h"

namespace vantrel {

// The configuration file, debug, print and quiet switches and the team.
struct BaseArgs {
  Option<std::string> cfg{"cfg", COMMAND_LINE_ONLY};
  Option<bool> debug{"debug", COMMAND_LINE_ONLY};
  Option<bool> print{"print", COMMAND_LINE_ONLY};
  Option<bool> quiet{"quiet"};
  Option<std::string> team{"team"};
};

// What is tested and where its runs are stored; the test workers.
struct RunArgs {
  Option<std::string> app_name{"app_name"};
  Option<std::string> custom_prompt{"custom_prompt"};
  Option<std::string> data_dir{"data_dir"};
  Option<std::string> global_prompt{"global_prompt"};
  Option<std::string> label{"label"};
  Option<std::string> run_id{"run_id"};
  Option<long long> workers{"workers"};
};

// The model, its limits and the credentials of the four AI services.
struct AiArgs {
  Option<bool> ai_debug{"ai_debug", COMMAND_LINE_ONLY};
  Option<std::string> ai_model{"ai_model", AI_SECTION};
  Option<double> ai_temp{"ai_temp", AI_SECTION};
  Option<double> ai_timeout{"ai_timeout", AI_SECTION};
  Option<long long> ai_image_tiles{"ai_image_tiles", AI_SECTION};
  Option<long long> ai_token_budget{"ai_token_budget", AI_SECTION};
  // Read from the file only; checked when the price table is loaded.
  OptionKey ai_prices{"ai_prices", ValueKind::kJson, AI_SECTION};
  Option<std::string> api_keys_path{"api_keys_path", COMMAND_LINE_ONLY};
  Option<std::string> anthropic_key{"anthropic_key", AI_SECTION, "ANTHROPIC_API_KEY"};
  Option<std::string> azure_openai_api_version{"azure_openai_api_version", AI_SECTION,
                                               "AZURE_OPENAI_API_VERSION"};
  Option<std::string> azure_openai_deployment_name{"azure_openai_deployment_name", AI_SECTION,
                                                   "AZURE_OPENAI_DEPLOYMENT_NAME"};
  Option<std::string> azure_openai_endpoint{"azure_openai_endpoint", AI_SECTION,
                                            "AZURE_OPENAI_ENDPOINT"};
  Option<std::string> azure_openai_key{"azure_openai_key", AI_SECTION, "AZURE_OPENAI_API_KEY"};
  Option<std::string> gemini_key{"gemini_key", AI_SECTION, "GEMINI_API_KEY"};
  Option<std::string> openai_key{"openai_key", AI_SECTION, "OPENAI_API_KEY"};
  Option<std::string> google_application_credentials{"google_application_credentials", AI_SECTION,
                                                     "GOOGLE_APPLICATION_CREDENTIALS"};
  Option<bool> print_ai_stats{"print_ai_stats", AI_SECTION};
};

// The browser session's launch settings.
struct BrowserArgs {
  Option<std::string> as_device{"as_device", BROWSER_SECTION};
  Option<std::string> browser{"browser", BROWSER_SECTION};
  Option<std::string> browser_executable{"browser_executable", BROWSER_SECTION};
  Option<std::string> browser_ws_endpoint{"browser_ws_endpoint", BROWSER_SECTION};
  Option<std::string> browser_install_path{"browser_install_path", BROWSER_SECTION};
  Option<std::string> cookie_file{"cookie_file", COMMAND_LINE_ONLY};
  // Read from the file only, each checked by its own reader.
  OptionKey cookie_path{"cookie_path", ValueKind::kJson, BROWSER_SECTION};
  OptionKey cookies{"cookies", ValueKind::kJson, BROWSER_SECTION};
  OptionKey headers{"headers", ValueKind::kJson, BROWSER_SECTION};
  Option<std::vector<std::string>> header{"header", COMMAND_LINE_ONLY};
  Option<bool> install_browser{"install_browser", BROWSER_SECTION};
  Option<bool> disable_video_recording{"disable_video_recording", BROWSER_SECTION};
  Option<bool> headless{"headless", BROWSER_SECTION};
  Option<std::string> user_agent{"user_agent", BROWSER_SECTION};
  Option<std::string> user_data_path{"user_data_path", BROWSER_SECTION};
  Option<std::string> viewport_dims{"viewport_dims", BROWSER_SECTION};
  Option<std::string> window_pos{"window_pos", BROWSER_SECTION};
  Option<double> page_timeout{"page_timeout", BROWSER_SECTION};
};

// The checks of a page: sc's group, whose members the phase commands
// (scrape, static-checks, dynamic-checks, custom-tests, feedback, report)
// bind too where they offer the same option.
struct ScArgs {
  Option<bool> auto_accept_cookies{"auto_accept_cookies"};
  Option<std::string> checks{"checks"};
  Option<long long> max_actions{"max_actions"};
  Option<long long> max_tests{"max_tests"};
  Option<long long> num_feedback{"num_feedback"};
  Option<bool> personas_all{"personas_all"};
  Option<std::string> personas_file{"personas_file"};
  Option<bool> personas_include_not_set{"personas_include_not_set"};
  Option<long long> report_max{"report_max"};
  Option<long long> report_threshold{"report_threshold"};
  Option<bool> no_rule_checks{"no_rule_checks"};
  Option<std::string> setup_prompt{"setup_prompt"};
  Option<std::string> setup_script_file{"setup_script_file"};
  Option<std::string> target_name{"target_name"};
  Option<std::string> target_icon_url{"target_icon_url"};
  Option<std::string> url{"url"};
  Option<std::string> replay_from{"replay_from", COMMAND_LINE_ONLY};
};

// The files CI systems read and the gates on the exit code.
struct CiResultsArgs {
  Option<std::string> junit{"junit"};
  Option<std::string> sarif{"sarif"};
  Option<long long> fail_on_priority{"fail_on_priority"};
  Option<bool> fail_on_test_failure{"fail_on_test_failure"};
  Option<bool> fail_on_drift{"fail_on_drift"};
  Option<std::string> baseline{"baseline"};
  Option<long long> fail_on_new_priority{"fail_on_new_priority"};
};

// Site discovery: which pages of a site are checked (sc --site, discover).
struct DiscoveryArgs {
  Option<long long> max_pages{"max_pages"};
  Option<long long> max_depth{"max_depth"};
  Option<std::vector<std::string>> include{"include"};
  Option<std::vector<std::string>> exclude{"exclude"};
  Option<bool> ignore_robots{"ignore_robots"};
  Option<long long> per_route{"per_route"};
};

// The inputs and outputs of the commands that write records (tests,
// personas, testers, setup scripts).
struct AuthoringArgs {
  Option<std::string> metadata_file{"metadata_file", COMMAND_LINE_ONLY};
  Option<std::string> out_file{"out_file", COMMAND_LINE_ONLY};
  Option<std::string> prompt{"prompt", COMMAND_LINE_ONLY};
  Option<std::string> in_file{"in_file", COMMAND_LINE_ONLY};
  Option<std::string> tests_file{"tests_file", COMMAND_LINE_ONLY};
};

// Options one command adds of its own.
struct CommandArgs {
  // custom-tests
  Option<std::string> test_key{"test_key", COMMAND_LINE_ONLY};
  Option<bool> replay{"replay"};
  // feedback: the panel size is text, so that a value that is no number gets
  // the command's own message.
  Option<std::string> panel_size{"num_feedback", TOP_LEVEL, nullptr, ValueKind::kInteger};
  Option<bool> all{"all"};
  Option<bool> include_not_set{"include_not_set"};
  // report
  Option<bool> open_in_browser{"open_in_browser", COMMAND_LINE_ONLY};
  // browsers, launch, custom-tests
  Option<std::string> browser_install_path{"browser_install_path", COMMAND_LINE_ONLY};
  Option<std::string> browser_name{"browser_name", COMMAND_LINE_ONLY};
  Option<bool> force{"force", COMMAND_LINE_ONLY};
  Option<bool> with_deps{"with_deps", COMMAND_LINE_ONLY};
  Option<std::string> url{"url", COMMAND_LINE_ONLY};
  // merge
  Option<std::vector<std::string>> run_folders{"run_folders", COMMAND_LINE_ONLY};
  // sc, dynamic-checks, custom-tests; export-tests; discover
  Option<std::string> export_tests{"export_tests", COMMAND_LINE_ONLY};
  Option<std::string> out{"out", COMMAND_LINE_ONLY};
};

// The pages of a site run and how they are run (sc).
struct SiteRunArgs {
  Option<bool> site{"site"};
  Option<std::string> pages_file{"pages_file"};
  Option<std::string> shard{"shard"};
  Option<long long> page_workers{"page_workers"};
  Option<std::string> resume{"resume", COMMAND_LINE_ONLY};
};

struct CommandLine {
  BaseArgs base;
  RunArgs run;
  AiArgs ai;
  BrowserArgs browser;
  ScArgs sc;
  CiResultsArgs ci;
  DiscoveryArgs discovery;
  AuthoringArgs authoring;
  CommandArgs own;
  SiteRunArgs site_run;
  // Every key the bound options declare.
  KnownKeys known;
  // The chain of (sub-)command names that were parsed, e.g. "browsers", "list".
  std::vector<std::string> commands;

  CommandLine() = default;
  // CLI11 keeps the members' addresses.
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;
};

}  // namespace vantrel
