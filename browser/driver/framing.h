// Framing of driver messages on the pipe: a 4-byte little-endian length,
// then that many bytes of UTF-8 JSON, in both directions.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::driver {

std::string EncodeFrame(std::string_view message);

// Collects bytes as they arrive and hands out complete messages in order.
class FrameDecoder {
 public:
  void Feed(std::string_view bytes) { buffer_.append(bytes); }
  // The next complete message, or none while it has not fully arrived.
  std::optional<std::string> Next();
  // Bytes received that do not yet form a complete message.
  std::size_t buffered() const { return buffer_.size() - offset_; }

 private:
  std::string buffer_;
  std::size_t offset_ = 0;
};

}  // namespace vantrel::driver
