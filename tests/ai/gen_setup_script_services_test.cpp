// gen-setup-script end to end through each AI service's wire format, against
// the fake AI service: what the program sent, the script it wrote, the
// statistics, and that keys leak nowhere.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/json.h"
#include "tests/support/fake_ai_process.h"
#include "tests/support/run_program.h"
#include "tests/support/test_service_account.h"

namespace vantrel::testing {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;

const char* SCRIPT =
    R"({"steps": ["Navigate to the login page", "Log in as a test user"], "expected_test_input_parameters": []})";

ordered_json Scenario() {
  ordered_json scenario;
  scenario["usage"] = {{"input_tokens", 120}, {"output_tokens", 30}};
  scenario["rules"] = ordered_json::array();
  scenario["default"] = {{"answer", ordered_json::parse(SCRIPT)}};
  return scenario;
}

struct ServiceCase {
  std::string name;
  std::string credentials;  // environment and options for the run
  std::string path;         // of the request the fake logs
  std::map<std::string, std::string> headers;
  ordered_json body;  // with "<prompt>" where the prompt text goes
  std::string stats_head;
};

ordered_json Parsed(const std::string& text) { return ordered_json::parse(text); }

// The request body with the prompt put in place of "<prompt>".
ordered_json WithPrompt(ordered_json body, const std::string& prompt) {
  if (body.is_string() && body.get<std::string>() == "<prompt>") return prompt;
  if (body.is_structured()) {
    for (auto& item : body) item = WithPrompt(item, prompt);
  }
  return body;
}

class GenSetupScriptServicesTest : public ::testing::Test {
 protected:
  // The key file names the fake's token address, known once it runs.
  void SetUp() override { account_.Write(dir_.path() / "key.json", fake_.base_url() + "/token"); }

  // The fake verifies token requests with the public half of the test key.
  std::string PublicKeyFile() {
    auto path = dir_.path() / "public.pem";
    WriteFile(path, account_.PublicPem());
    return path.string();
  }

  std::string Run(const std::string& credentials, const std::string& extra = "") {
    std::string base = fake_.base_url();
    return "cd '" + dir_.path().string() +
           "' && env -u ANTHROPIC_API_KEY -u OPENAI_API_KEY -u GEMINI_API_KEY "
           "-u AZURE_OPENAI_API_KEY -u GOOGLE_APPLICATION_CREDENTIALS -u GOOGLE_OAUTH_TOKEN_URL "
           "ANTHROPIC_BASE_URL=" +
           base + " OPENAI_BASE_URL=" + base + "/v1 GOOGLE_GEMINI_BASE_URL=" + base +
           " GOOGLE_VERTEX_BASE_URL=" + base + " " + credentials +
           " " VANTREL_BINARY " gen-setup-script --print-ai-stats --data-dir data " + extra +
           " 'log in as a test user'";
  }

  TempDir dir_;
  TestServiceAccount account_;
  FakeAiProcess fake_{Scenario(), {.vertex_public_key_pem = PublicKeyFile()}};
};

TEST_F(GenSetupScriptServicesTest, EachServiceWritesTheScriptFromItsRealWireFormat) {
  const std::string text_only = R"([{"type": "text", "text": "<prompt>"}])";
  const ServiceCase cases[] = {
      {"anthropic",
       "ANTHROPIC_API_KEY=sk-ant-e2e-key-1111",
       "/v1/messages",
       {{"x-api-key", "sk-ant-e2e-key-1111"},
        {"anthropic-version", "2023-06-01"},
        {"content-type", "application/json"}},
       Parsed(R"({"model": "claude-sonnet-4-6", "max_tokens": 64000,
                  "messages": [{"role": "user", "content": )" +
              text_only + "}]}"),
       "LLM USAGE\nAPI_KEY: ***************1111\nModel:   claude-sonnet-4-6\n"},
      {"openai",
       "OPENAI_API_KEY=sk-e2e-key-2222",
       "/v1/chat/completions",
       {{"authorization", "Bearer sk-e2e-key-2222"}, {"content-type", "application/json"}},
       // OPENAI_BASE_URL names a server of its own: its first listed model is used.
       Parsed(R"({"model": "gpt-5.2", "messages": [{"role": "user", "content": )" + text_only +
              "}]}"),
       "LLM USAGE\nAPI_KEY: ***********2222\nModel:   gpt-5.2\n"},
      {"azure",
       "AZURE_OPENAI_API_KEY=az-e2e-key-3333 AZURE_OPENAI_DEPLOYMENT_NAME=prod-gpt4o "
       "AZURE_OPENAI_API_VERSION=2024-10-21 --ai-temp 0.3 --ai-model gpt-4o-mini",
       "/openai/deployments/prod-gpt4o/chat/completions",
       {{"api-key", "az-e2e-key-3333"}, {"content-type", "application/json"}},
       Parsed(R"({"model": "gpt-4o-mini", "messages": [{"role": "user", "content": )" + text_only +
              R"(}], "temperature": 0.3})"),
       "LLM USAGE\nAPI_KEY: ***********3333\nModel:   gpt-4o-mini\n"},
      {"gemini",
       "GEMINI_API_KEY=gm-e2e-key-4444",
       "/v1/models/gemini-3-flash:generateContent",
       {{"x-goog-api-key", "gm-e2e-key-4444"}, {"content-type", "application/json"}},
       Parsed(R"({"contents": [{"role": "user", "parts": [{"text": "<prompt>"}]}]})"),
       "LLM USAGE\nAPI_KEY: ***********4444\nModel:   gemini-3-flash\n"},
      {"vertex",
       "GOOGLE_APPLICATION_CREDENTIALS=key.json",
       "/v1/projects/vantrel-test/locations/global/publishers/google/models/"
       "gemini-3-flash:generateContent",
       {{"content-type", "application/json"}},
       Parsed(R"({"contents": [{"role": "user", "parts": [{"text": "<prompt>"}]}]})"),
       "LLM USAGE\nModel:   gemini-3-flash\n"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    std::string credentials = test.credentials;
    std::string options;
    if (auto at = credentials.find(" --"); at != std::string::npos) {
      options = credentials.substr(at + 1);
      credentials.resize(at);
    }
    if (test.name == "azure") options += " --azure-openai-endpoint " + fake_.base_url();
    std::size_t before = fake_.Requests().size();
    auto result = RunProgram(Run(credentials, options));
    ASSERT_EQ(result.status, 0) << result.out;
    auto out_file = dir_.path() / "data" / "setup_script.json";
    // Without --ai-model the OpenAI-compatible server's first listed model is used, and said.
    const std::string chosen =
        test.name == "openai" ? "Using model gpt-5.2, the first of the 7 models the server lists.\n"
                              : "";
    EXPECT_THAT(result.out,
                HasSubstr("Begin generating setup script.\nPreparing information.\n" + chosen +
                          "Creating setup script.\nGeneration complete.\nPATH: " +
                          out_file.string() + "\n"));
    EXPECT_EQ(ordered_json::parse(ReadFile(out_file)), ordered_json::parse(SCRIPT));
    EXPECT_THAT(ReadFile(out_file), HasSubstr("{\n    \"steps\": [\n"));  // indent 4
    EXPECT_THAT(result.out,
                EndsWith(test.stats_head + "\nTotal requests-\n    Success: 1\n    Failed:  0\n"
                                           "    Retries: 0\n    Extract Failed: 0\n"
                                           "    Usage not recorded: 0\n\nTokens-\n    Total:  150\n"
                                           "    Input:  120\n    Output: 30\n\n"));

    auto requests = fake_.Requests();
    ASSERT_GT(requests.size(), before);
    const ordered_json& sent = requests.back();
    EXPECT_EQ(sent["method"], "POST");
    EXPECT_EQ(sent["path"], test.path);
    EXPECT_EQ(sent["status"], 200);
    for (const auto& [name, value] : test.headers) EXPECT_EQ(sent["headers"][name], value) << name;
    EXPECT_EQ(sent["body"], WithPrompt(test.body, sent["prompt"].get<std::string>()));
    EXPECT_THAT(sent["prompt"].get<std::string>(),
                HasSubstr("### Description\nlog in as a test user\n"));
    if (test.name == "azure") EXPECT_EQ(sent["query"]["api-version"], "2024-10-21");
    if (test.name == "vertex") {
      EXPECT_THAT(sent["headers"]["authorization"].get<std::string>(),
                  ::testing::StartsWith("Bearer fake-vertex-token-"));
    }
  }
}

TEST_F(GenSetupScriptServicesTest, KeysLeakNowhereWhenAFailingRunPrintsEverything) {
  const std::string key = "sk-LEAKCHECK-7f3a9c2e5b8d1a4f";
  // Every call is refused with a message that echoes the key, so the failure
  // details, the debug lines and the request layer's log all have it to hand.
  FakeAiProcess refusing(
      {{"default", {{"status", 401}, {"error_message", "Incorrect API key provided: " + key}}}});
  std::string command = "cd '" + dir_.path().string() +
                        "' && env -u ANTHROPIC_API_KEY -u AZURE_OPENAI_API_KEY -u GEMINI_API_KEY "
                        "-u GOOGLE_APPLICATION_CREDENTIALS OPENAI_BASE_URL=" +
                        refusing.base_url() + "/v1 OPENAI_API_KEY=" + key +
                        " " VANTREL_BINARY
                        " gen-setup-script --debug --ai-debug --print-ai-stats --data-dir data "
                        "'log in as a test user'";
  auto result = RunProgram(command);
  EXPECT_EQ(result.status, 3);
  // A refused key stops the command at once with one line that says why.
  EXPECT_THAT(result.err,
              HasSubstr("ERROR: OpenAI refused the credentials (error 401: Incorrect API key "
                        "provided: ***); the key came from the environment variable "
                        "OPENAI_API_KEY.\n"));
  // The server's model list (no --ai-model), then one refused call: no retry.
  EXPECT_EQ(refusing.ModelListRequests().size(), 1u);
  EXPECT_EQ(refusing.Requests().size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "data" / "setup_script.json"));

  std::string masked = "API_KEY: " + std::string(key.size() - 4, '*') + key.substr(key.size() - 4);
  std::string out = result.out;
  auto at = out.find(masked);
  ASSERT_NE(at, std::string::npos) << out;
  out.erase(at, masked.size());
  EXPECT_EQ(out.find(key.substr(0, key.size() - 4)), std::string::npos) << out;
  EXPECT_EQ(result.err.find(key.substr(0, key.size() - 4)), std::string::npos) << result.err;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.path())) {
    if (entry.is_regular_file()) {
      EXPECT_EQ(ReadFile(entry.path()).find(key.substr(0, 12)), std::string::npos) << entry.path();
    }
  }
  EXPECT_FALSE(refusing.Requests().empty());  // the key did go to the service
}

}  // namespace
}  // namespace vantrel::testing
