// What a terminal shows after a stream of output: enough of a terminal to
// check the progress line (carriage return, line feed, erase to the end of
// the line; colour codes are dropped), one cell per UTF-8 character.
#pragma once

#include <string>
#include <vector>

namespace vantrel::testing {

class TerminalScreen {
 public:
  explicit TerminalScreen(const std::string& output) {
    rows_.emplace_back();
    for (std::size_t i = 0; i < output.size(); ++i) {
      const char c = output[i];
      if (c == '\r') {
        column_ = 0;
      } else if (c == '\n') {
        rows_.emplace_back();
        column_ = 0;
      } else if (c == '\x1b' && i + 1 < output.size() && output[i + 1] == '[') {
        std::size_t end = i + 2;
        while (end < output.size() && !(output[end] >= '@' && output[end] <= '~')) ++end;
        if (end < output.size() && output[end] == 'K' && column_ < rows_.back().size()) {
          rows_.back().resize(column_);
        }
        i = end;
      } else {
        std::size_t length = 1;
        while (i + length < output.size() &&
               (static_cast<unsigned char>(output[i + length]) & 0xC0) == 0x80) {
          ++length;
        }
        Put(output.substr(i, length));
        i += length - 1;
      }
    }
  }

  // The rows as text, without the trailing empty rows.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const auto& row : rows_) {
      std::string text;
      for (const auto& cell : row) text += cell;
      lines.push_back(text);
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
  }

 private:
  void Put(const std::string& cell) {
    auto& row = rows_.back();
    if (column_ >= row.size()) row.resize(column_ + 1, " ");
    row[column_++] = cell;
  }

  std::vector<std::vector<std::string>> rows_;
  std::size_t column_ = 0;
};

}  // namespace vantrel::testing
