// The gen-setup-script command, run as a user runs the built program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/branding.h"
#include "support/version.h"
#include "tests/support/run_program.h"

namespace vantrel::testing {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

std::string Intro() {
  return std::string("Version ") + VERSION + "\n" + GetBrandingData().vendor_message + "\n\n";
}

// No AI service is reachable: every base address points at a closed port.
std::string Offline() {
  return "env -u ANTHROPIC_API_KEY -u OPENAI_API_KEY -u GEMINI_API_KEY -u AZURE_OPENAI_API_KEY "
         "-u GOOGLE_APPLICATION_CREDENTIALS ANTHROPIC_BASE_URL=http://127.0.0.1:9 "
         "OPENAI_BASE_URL=http://127.0.0.1:9 "
         "GOOGLE_GEMINI_BASE_URL=http://127.0.0.1:9 " VANTREL_BINARY;
}

TEST(GenSetupScriptCommandTest, AMissingConfigFileIsASetupFailure) {
  TempDir dir;
  auto result = RunProgram("cd '" + dir.path().string() + "' && " + Offline() +
                           " gen-setup-script --cfg missing.json x");
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, Intro());
  EXPECT_EQ(result.err,
            "ERROR: JSON configuration file provided but does not exist or not a file: " +
                (dir.path() / "missing.json").string() + "\n");
  EXPECT_THAT(result.out, ::testing::Not(HasSubstr("Begin generating setup script.")));
}

TEST(GenSetupScriptCommandTest, BadOutputsFailBeforeAnyRequestWithTheStatisticsAfterTheError) {
  TempDir dir;
  WriteFile(dir.path() / "plain-file", "x");
  std::filesystem::create_directories(dir.path() / "folder.json");
  struct Case {
    std::string options;
    std::string message;
  };
  const Case cases[] = {
      {"--out-file '" + (dir.path() / "script.txt").string() + "'",
       "Invalid output file provided; requires .json file output: " +
           (dir.path() / "script.txt").string()},
      {"--out-file '" + (dir.path() / "folder.json").string() + "'",
       "Output file exists, but it is not a file: " + (dir.path() / "folder.json").string()},
      {"--data-dir '" + (dir.path() / "plain-file").string() + "'",
       "Data dir already exists and is not a directory: " + (dir.path() / "plain-file").string()},
      {"--out-file '" + (dir.path() / "s.json").string() + "' ''", "Prompt not provided."},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.options);
    std::string prompt = test.message == "Prompt not provided." ? "" : " 'log in'";
    // The key has 19 characters: 15 are masked.
    auto result = RunProgram(Offline() + " gen-setup-script --anthropic-key sk-ant-e2e-0000WXYZ " +
                             "--print-ai-stats " + test.options + prompt);
    EXPECT_EQ(result.status, 3);
    EXPECT_THAT(result.out, StartsWith(Intro() + "Begin generating setup script.\n"
                                                 "Preparing information.\n"));
    EXPECT_THAT(result.err, HasSubstr("ERROR: " + test.message + "\n"));
    EXPECT_THAT(result.out, EndsWith("LLM USAGE\nAPI_KEY: ***************WXYZ\n"
                                     "Model:   claude-sonnet-4-6\n\nTotal requests-\n"
                                     "    Success: 0\n    Failed:  0\n    Retries: 0\n"
                                     "    Extract Failed: 0\n    Usage not recorded: 0\n\n"
                                     "Tokens-\n    Total:  0\n    Input:  0\n    Output: 0\n\n"));
    EXPECT_THAT(result.out, ::testing::Not(HasSubstr("Creating setup script.")));
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "s.json"));
}

}  // namespace
}  // namespace vantrel::testing
