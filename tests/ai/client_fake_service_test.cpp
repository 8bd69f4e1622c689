// The client over the real HTTP client against the fake AI service, which
// refuses what the services refuse: images whose declared media type does
// not match their bytes, pictures beyond the service's limits, models it
// does not offer.
#include <gtest/gtest.h>

#include "ai/client.h"
#include "support/base64.h"
#include "support/image.h"
#include "tests/ai/ai_test_support.h"
#include "tests/support/fake_ai_process.h"

namespace vantrel::testing {
namespace {

// A model the fake offers for each service.
std::string ServedModel(ProviderKind kind) {
  switch (kind) {
    case ProviderKind::kAnthropic:
      return "claude-sonnet-4-6";
    case ProviderKind::kGemini:
      return "gemini-3-flash";
    default:
      return "gpt-4o";
  }
}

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
    ClientOptions config = KeyOptions(kind, ServedModel(kind), "key-x");
    if (config.azure) config.azure->endpoint = fake.base_url();
    Client client(config);
    EXPECT_EQ(RunToCompletion(client.Call({"Compare the screenshots.", {png, jpeg}})).text,
              R"({"seen":true})");
    EXPECT_EQ(fake.Requests().back()["status"], 200);
  }
  UnsetServiceOverrides();
}

// A page far taller than any service takes in one picture (1280 x 40,000 px,
// as tall as a long article): every service accepts the tiles it gets.
TEST(ClientFakeServiceTest, ATallPageGoesWithinEachServicesPictureLimits) {
  FakeAiProcess fake({{"default", {{"answer", {{"seen", true}}}}}});
  Image page{1280, 40000, 3, std::vector<unsigned char>(std::size_t(1280) * 40000 * 3, 250)};
  for (std::size_t row = 0; row < 40000; row += 50)
    std::fill_n(page.pixels.begin() + row * 1280 * 3, 1280 * 3 * 10, 20);
  const std::string tall = Base64Encode(EncodePng(page));
  setenv("ANTHROPIC_BASE_URL", fake.base_url().c_str(), 1);
  setenv("OPENAI_BASE_URL", (fake.base_url() + "/v1").c_str(), 1);
  setenv("GOOGLE_GEMINI_BASE_URL", fake.base_url().c_str(), 1);
  for (ProviderKind kind : {ProviderKind::kAnthropic, ProviderKind::kOpenAI,
                            ProviderKind::kAzureOpenAI, ProviderKind::kGemini}) {
    SCOPED_TRACE(ProviderKindName(kind));
    ClientOptions config = KeyOptions(kind, ServedModel(kind), "key-x");
    if (config.azure) config.azure->endpoint = fake.base_url();
    config.max_image_tiles = 20;
    Client client(config);
    EXPECT_EQ(RunToCompletion(client.Call({"Audit the page.", {tall}})).text, R"({"seen":true})");
    const auto logged = fake.Requests().back();
    EXPECT_EQ(logged["status"], 200);
    EXPECT_NE(logged["prompt"].get<std::string>().find("About the pictures:"), std::string::npos);
  }
  UnsetServiceOverrides();
}

}  // namespace
}  // namespace vantrel::testing
