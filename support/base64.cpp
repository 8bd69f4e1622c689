/*
 * Encodes and decodes standard padded base64: three input bytes become four alphabet characters,
 * and a short last group is padded with '='. Decoding maps characters back through a 256-entry
 * table built at compile time. It rejects any text whose length, characters or padding break that
 * form.
 */
#include "support/base64.h"

#include <array>

#include "support/errors.h"

namespace vantrel {
namespace {

constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Every byte that is not in ALPHABET maps to -1, which Base64Decode treats as invalid.
constexpr std::array<int, 256> MakeDecodeTable() {
  std::array<int, 256> table{};
  for (auto& entry : table) entry = -1;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(ALPHABET[i])] = i;
  return table;
}
constexpr auto DECODE = MakeDecodeTable();

}  // namespace

std::string Base64Encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  // Handles whole three-byte groups only; the condition stops before a final one or two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    unsigned value = (static_cast<unsigned char>(bytes[i]) << 16) |
                     (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                     static_cast<unsigned char>(bytes[i + 2]);
    out += ALPHABET[(value >> 18) & 63];
    out += ALPHABET[(value >> 12) & 63];
    out += ALPHABET[(value >> 6) & 63];
    out += ALPHABET[value & 63];
  }
  std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    unsigned value = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) value |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += ALPHABET[(value >> 18) & 63];
    out += ALPHABET[(value >> 12) & 63];
    // One leftover byte gives two characters and "==", two give three characters and "=". For
    // example, "M" encodes to "TQ==".
    out += rest == 2 ? ALPHABET[(value >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string Base64Decode(std::string_view text) {
  // Empty text passes this check and decodes to an empty string.
  if (text.size() % 4 != 0) throw Error("Invalid base64 text: length is not a multiple of 4");
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    int values[4];
    int padding = 0;
    for (int k = 0; k < 4; ++k) {
      char c = text[i + k];
      bool last_group = i + 4 == text.size();
      // '=' counts as padding only in the last group, at position 3, or at position 2 when
      // position 3 is '=' too. So "AB==" and "ABC=" pass, while "A===" and "AB=C" fail.
      if (c == '=' && last_group && k >= 2 && (k == 3 || text[i + 3] == '=')) {
        values[k] = 0;
        ++padding;
        continue;
      }
      values[k] = DECODE[static_cast<unsigned char>(c)];
      // A real character after padding also fails.
      if (values[k] < 0 || padding > 0) throw Error("Invalid base64 text");
    }
    unsigned value = (values[0] << 18) | (values[1] << 12) | (values[2] << 6) | values[3];
    out += static_cast<char>((value >> 16) & 0xFF);
    // Each '=' removes one output byte: "AB==" gives one byte, "ABC=" two.
    if (padding < 2) out += static_cast<char>((value >> 8) & 0xFF);
    if (padding < 1) out += static_cast<char>(value & 0xFF);
  }
  return out;
}

}  // namespace vantrel
