// Pictures for the AI services: preparing the pictures of a 1280 x 66,046 px
// full-page screenshot (decode the rows shown, tile, encode) as a ratio to
// decoding the whole PNG alone, in one run; and the picture tokens of one
// audit before (the screenshot as it is) and after (the tiles), by the
// services' documented formulas, for that page and a login-sized page.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>

#include "ai/client.h"
#include "ai/model_catalog.h"
#include "support/base64.h"
#include "support/image.h"
#include "support/screenshot_tiles.h"

namespace {

using namespace vantrel;
using Clock = std::chrono::steady_clock;

// A page of text: lines of dark word blocks on white, 24 px apart.
Image TextPage(int width, int height) {
  Image page{width, height, 3, std::vector<unsigned char>(std::size_t(width) * height * 3, 255)};
  std::mt19937 random(7);
  std::uniform_int_distribution<int> word(12, 70);
  for (int top = 16; top + 14 < height; top += 24) {
    for (int x = 40; x < width - 120;) {
      const int length = word(random);
      for (int y = top; y < top + 14; ++y)
        std::fill_n(page.pixels.begin() + (std::size_t(y) * width + x) * 3, length * 3, 40);
      x += length + 8;
    }
  }
  return page;
}

// Anthropic: the service first scales to a long edge of 1568 px and about
// 1.15 megapixels, then counts width x height / 750.
double AnthropicTokens(int width, int height) {
  double scale = std::min(
      {1.0, 1568.0 / std::max(width, height), std::sqrt(1150000.0 / (double(width) * height))});
  return std::floor(width * scale) * std::floor(height * scale) / 750;
}

// OpenAI (high detail): fit 2048 x 2048, then 768 px on the short side;
// 170 per 512 px square plus 85.
double OpenAiTokens(int width, int height) {
  double scale = std::min(1.0, 2048.0 / std::max(width, height));
  double w = width * scale, h = height * scale;
  const double short_scale = std::min(1.0, 768.0 / std::min(w, h));
  w *= short_scale;
  h *= short_scale;
  return 85 + 170 * std::ceil(w / 512) * std::ceil(h / 512);
}

template <typename Work>
double MedianSeconds(int runs, Work work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    work();
    times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

TileRules RulesFor(ProviderKind kind) {
  const ImageLimits& limits = TheModelCatalog().For(kind).images;
  return {limits.max_side, limits.max_tile_pixels, limits.max_image_bytes, DEFAULT_AI_IMAGE_TILES};
}

void Tokens(const char* page, const std::string& screenshot, int width, int height) {
  const PreparedScreenshot anthropic =
      PrepareScreenshot(screenshot, RulesFor(ProviderKind::kAnthropic));
  const PreparedScreenshot openai = PrepareScreenshot(screenshot, RulesFor(ProviderKind::kOpenAI));
  double anthropic_after = 0, openai_after = 0;
  for (const auto& picture : anthropic.pictures)
    anthropic_after += AnthropicTokens(picture.width, picture.height);
  for (const auto& picture : openai.pictures)
    openai_after += OpenAiTokens(picture.width, picture.height);
  std::printf(
      "%s (%d x %d px), picture tokens per audit:\n"
      "  Anthropic: before %.0f (1 picture, scaled by the service to %.0f%%), after %.0f "
      "(%zu pictures, top %d px)\n"
      "  OpenAI:    before %.0f, after %.0f (%zu pictures, top %d px)\n",
      page, width, height, AnthropicTokens(width, height),
      100 * std::min({1.0, 1568.0 / std::max(width, height),
                      std::sqrt(1150000.0 / (double(width) * height))}),
      anthropic_after, anthropic.pictures.size(), anthropic.covered_height,
      OpenAiTokens(width, height), openai_after, openai.pictures.size(), openai.covered_height);
}

}  // namespace

int main() {
  const int width = 1280, height = 66046;
  const std::string png = EncodePng(TextPage(width, height));
  const std::string screenshot = Base64Encode(png);
  std::printf("page: %d x %d px, PNG %.1f MB, base64 %.1f MB\n", width, height, png.size() / 1e6,
              screenshot.size() / 1e6);
  const int runs = 3;
  const double decode = MedianSeconds(runs, [&] { DecodeImage(png); });
  const double prepare = MedianSeconds(
      runs, [&] { PrepareScreenshot(screenshot, RulesFor(ProviderKind::kAnthropic)); });
  std::printf(
      "decoding the PNG alone: %.3f s; preparing the AI pictures (base64, decode, tile, "
      "encode): %.3f s; ratio prepare/decode %.2f (median of %d)\n",
      decode, prepare, prepare / decode, runs);
  Tokens("long page", screenshot, width, height);
  Tokens("login page", Base64Encode(EncodePng(TextPage(1280, 720))), 1280, 720);
  return 0;
}
