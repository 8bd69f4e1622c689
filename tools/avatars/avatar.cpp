#include "tools/avatars/avatar.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>

namespace vantrel {
namespace {

// A 5x7 bitmap font of the capital letters: one row per entry, the glyph's
// leftmost pixel in bit 4.
constexpr int GLYPH_W = 5;
constexpr int GLYPH_H = 7;
constexpr std::array<std::array<std::uint8_t, GLYPH_H>, 26> FONT = {{
    {0b01110, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001, 0b10001},  // A
    {0b11110, 0b10001, 0b10001, 0b11110, 0b10001, 0b10001, 0b11110},  // B
    {0b01110, 0b10001, 0b10000, 0b10000, 0b10000, 0b10001, 0b01110},  // C
    {0b11110, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b11110},  // D
    {0b11111, 0b10000, 0b10000, 0b11110, 0b10000, 0b10000, 0b11111},  // E
    {0b11111, 0b10000, 0b10000, 0b11110, 0b10000, 0b10000, 0b10000},  // F
    {0b01110, 0b10001, 0b10000, 0b10111, 0b10001, 0b10001, 0b01111},  // G
    {0b10001, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001, 0b10001},  // H
    {0b01110, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110},  // I
    {0b00111, 0b00010, 0b00010, 0b00010, 0b00010, 0b10010, 0b01100},  // J
    {0b10001, 0b10010, 0b10100, 0b11000, 0b10100, 0b10010, 0b10001},  // K
    {0b10000, 0b10000, 0b10000, 0b10000, 0b10000, 0b10000, 0b11111},  // L
    {0b10001, 0b11011, 0b10101, 0b10101, 0b10001, 0b10001, 0b10001},  // M
    {0b10001, 0b10001, 0b11001, 0b10101, 0b10011, 0b10001, 0b10001},  // N
    {0b01110, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110},  // O
    {0b11110, 0b10001, 0b10001, 0b11110, 0b10000, 0b10000, 0b10000},  // P
    {0b01110, 0b10001, 0b10001, 0b10001, 0b10101, 0b10010, 0b01101},  // Q
    {0b11110, 0b10001, 0b10001, 0b11110, 0b10100, 0b10010, 0b10001},  // R
    {0b01111, 0b10000, 0b10000, 0b01110, 0b00001, 0b00001, 0b11110},  // S
    {0b11111, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100},  // T
    {0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110},  // U
    {0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01010, 0b00100},  // V
    {0b10001, 0b10001, 0b10001, 0b10101, 0b10101, 0b10101, 0b01010},  // W
    {0b10001, 0b10001, 0b01010, 0b00100, 0b01010, 0b10001, 0b10001},  // X
    {0b10001, 0b10001, 0b01010, 0b00100, 0b00100, 0b00100, 0b00100},  // Y
    {0b11111, 0b00001, 0b00010, 0b00100, 0b01000, 0b10000, 0b11111},  // Z
}};

std::string Initials(std::string_view stem) {
  std::string initials;
  bool word_start = true;
  for (char c : stem) {
    if (c == '_' || c == ' ') {
      word_start = true;
    } else if (word_start && std::isalpha(static_cast<unsigned char>(c)) && initials.size() < 2) {
      initials += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      word_start = false;
    } else {
      word_start = false;
    }
  }
  return initials;
}

// A mid-dark colour from the name's FNV-1a hash, so white letters stay legible.
std::array<unsigned char, 3> ColourOf(std::string_view stem) {
  std::uint32_t hash = 2166136261u;
  for (char c : stem) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  double hue = (hash % 360) / 60.0;
  double chroma = 0.45;
  double lightness = 0.30;
  double x = chroma * (1 - std::fabs(std::fmod(hue, 2.0) - 1));
  std::array<double, 3> rgb{};
  switch (static_cast<int>(hue)) {
    case 0:
      rgb = {chroma, x, 0};
      break;
    case 1:
      rgb = {x, chroma, 0};
      break;
    case 2:
      rgb = {0, chroma, x};
      break;
    case 3:
      rgb = {0, x, chroma};
      break;
    case 4:
      rgb = {x, 0, chroma};
      break;
    default:
      rgb = {chroma, 0, x};
      break;
  }
  std::array<unsigned char, 3> colour{};
  for (int i = 0; i < 3; ++i) colour[i] = static_cast<unsigned char>((rgb[i] + lightness) * 255);
  return colour;
}

}  // namespace

Image DrawAvatar(std::string_view stem, int size) {
  Image image{size, size, 3, {}};
  auto background = ColourOf(stem);
  image.pixels.resize(static_cast<size_t>(size) * size * 3);
  for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = background[i % 3];

  std::string initials = Initials(stem);
  if (initials.empty()) return image;
  int count = static_cast<int>(initials.size());
  // Letters scaled up to fill at most 70% of the width and half the height,
  // one glyph column apart.
  int scale = std::min(size * 7 / 10 / (count * (GLYPH_W + 1)), size / 2 / GLYPH_H);
  int text_w = (count * (GLYPH_W + 1) - 1) * scale;
  int left = (size - text_w) / 2;
  int top = (size - GLYPH_H * scale) / 2;
  for (int n = 0; n < count; ++n) {
    const auto& glyph = FONT[initials[n] - 'A'];
    int glyph_left = left + n * (GLYPH_W + 1) * scale;
    for (int row = 0; row < GLYPH_H * scale; ++row) {
      for (int col = 0; col < GLYPH_W * scale; ++col) {
        if (!(glyph[row / scale] & (1 << (GLYPH_W - 1 - col / scale)))) continue;
        size_t at = (static_cast<size_t>(top + row) * size + glyph_left + col) * 3;
        image.pixels[at] = image.pixels[at + 1] = image.pixels[at + 2] = 255;
      }
    }
  }
  return image;
}

}  // namespace vantrel
