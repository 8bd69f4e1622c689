/*
 * Frames messages as a 4-byte little-endian length followed by the payload. EncodeFrame writes one
 * frame. FrameDecoder::Next takes the next complete frame from the buffer, starting at offset_,
 * which marks the consumed bytes.
 */
#include "browser/driver/framing.h"

#include <cstdint>

namespace vantrel::driver {

std::string EncodeFrame(std::string_view message) {
  const auto length = static_cast<std::uint32_t>(message.size());
  std::string frame;
  frame.reserve(4 + message.size());
  // For example, "hello" gets the prefix bytes 05 00 00 00.
  for (int shift = 0; shift < 32; shift += 8)
    frame.push_back(static_cast<char>((length >> shift) & 0xff));
  frame.append(message);
  return frame;
}

std::optional<std::string> FrameDecoder::Next() {
  if (buffered() < 4) return std::nullopt;
  std::uint32_t length = 0;
  for (int i = 0; i < 4; ++i) {
    length |= static_cast<std::uint32_t>(static_cast<unsigned char>(buffer_[offset_ + i]))
              << (8 * i);
  }
  // An incomplete frame leaves offset_ unchanged, so the next call, after more bytes arrive, reads
  // the same header again.
  if (buffered() < 4 + static_cast<std::size_t>(length)) return std::nullopt;
  std::string message = buffer_.substr(offset_ + 4, length);
  offset_ += 4 + length;
  // Drop consumed bytes once they dominate, so the buffer does not grow forever.
  if (offset_ > 65536 && offset_ * 2 > buffer_.size()) {
    buffer_.erase(0, offset_);
    offset_ = 0;
  }
  return message;
}

}  // namespace vantrel::driver
