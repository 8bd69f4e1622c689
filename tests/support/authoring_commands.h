// Shared pieces of the authoring command tests: the program run against the
// fake AI service, a saved run folder, and the fragments that tell the
// authoring prompts apart.
#pragma once

#include <filesystem>
#include <string>

#include "page/page_data.h"
#include "support/base64.h"
#include "support/image.h"
#include "support/json_write.h"
#include "tests/support/fake_ai_client.h"
#include "tests/support/fake_ai_process.h"
#include "tests/support/page_records.h"
#include "tests/support/run_program.h"

namespace vantrel::testing {

inline constexpr const char* CLASSIFY_PROMPT =
    "Analyse the screenshot of this web page and classify it.";
inline constexpr const char* GENERATE_PROMPT = "comprehensive positive test cases";
inline constexpr const char* IMPORT_PROMPT = "### Test case to convert";
inline constexpr const char* PERSONA_PROMPT = "You create personas";
inline constexpr const char* TESTER_PROMPT = "You create tester profiles";

inline ordered_json AnswerRule(ordered_json match, ordered_json answer, int delay_ms = 0) {
  ordered_json rule = {{"match", std::move(match)}, {"answer", std::move(answer)}};
  if (delay_ms > 0) rule["delay_ms"] = delay_ms;
  return rule;
}

inline std::string ScreenshotBase64() {
  Image image{64, 48, 3, std::vector<unsigned char>(64 * 48 * 3, 180)};
  return Base64Encode(EncodePng(image));
}

// The program with the fake's address and key and nothing else of the
// caller's AI settings.
inline std::string Vantrel(const FakeAiProcess& fake, const std::string& command) {
  return "env -u ANTHROPIC_API_KEY -u OPENAI_API_KEY -u GEMINI_API_KEY -u AZURE_OPENAI_API_KEY "
         "-u GOOGLE_APPLICATION_CREDENTIALS ANTHROPIC_BASE_URL=" +
         fake.base_url() + " " VANTREL_BINARY " " + command + " --anthropic-key " +
         FAKE_ANTHROPIC_KEY + " ";
}

inline std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// data_dir/run_id as the scrape phase leaves it.
inline std::filesystem::path SavedRun(const std::filesystem::path& data_dir,
                                      const std::string& run_id, const std::string& url,
                                      const ordered_json& meta) {
  auto run = data_dir / run_id;
  std::filesystem::create_directories(run);
  page_data::Save(
      testing::PageDataOf(
          {{"url", url}, {"imgB64", ScreenshotBase64()}, {"full_imgB64", ScreenshotBase64()}}),
      run);
  WriteJsonFile(run / "meta.json", meta);
  return run;
}

// A command's own error as standard error shows it.
inline std::string ErrorLine(const std::string& message) { return "ERROR: " + message + "\n"; }

}  // namespace vantrel::testing
