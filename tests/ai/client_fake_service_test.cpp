// The client over the real HTTP client against the fake AI service, which
// refuses images whose declared media type does not match their bytes.
#include <gtest/gtest.h>

#include "ai/client.h"
#include "support/base64.h"
#include "support/image.h"
#include "tests/ai/ai_test_support.h"
#include "tests/support/fake_ai_process.h"

namespace vantrel::testing {
namespace {

TEST(ClientFakeServiceTest, ScreenshotsOfEitherFormatAreAcceptedByEveryService) {
  FakeAiProcess fake({{"default", {{"answer", {{"seen", true}}}}}});
  Image red{2, 2, 3, std::vector<unsigned char>(12, 0)};
  for (std::size_t i = 0; i < red.pixels.size(); i += 3) red.pixels[i] = 255;
  std::string png = Base64Encode(EncodePng(red));
  std::string jpeg = Base64Encode(EncodeJpeg(red));

  setenv("ANTHROPIC_BASE_URL", fake.base_url().c_str(), 1);
  setenv("OPENAI_BASE_URL", (fake.base_url() + "/v1").c_str(), 1);
  setenv("GOOGLE_GEMINI_BASE_URL", fake.base_url().c_str(), 1);
  for (ProviderKind kind : {ProviderKind::kAnthropic, ProviderKind::kOpenAI,
                            ProviderKind::kAzureOpenAI, ProviderKind::kGemini}) {
    SCOPED_TRACE(ProviderKindName(kind));
    ClientConfig config = KeyConfig(kind, "model-x", "key-x");
    if (config.azure) config.azure->endpoint = fake.base_url();
    Client client(config);
    EXPECT_EQ(RunToCompletion(client.CallAi("Compare the screenshots.", png, jpeg)),
              R"({"seen":true})");
    EXPECT_EQ(fake.Requests().back()["status"], 200);
  }
  UnsetServiceOverrides();
}

}  // namespace
}  // namespace vantrel::testing
