// Reading what discovery said: the tests look for parts of its lines.
#pragma once

#include <string>

#include "tests/support/recording_log.h"

namespace vantrel::testing {

inline bool Says(const RecordingLog& log, const std::string& part) {
  for (const std::string& line : log.lines)
    if (line.find(part) != std::string::npos) return true;
  return false;
}

// Every line, for a failure message.
inline std::string Lines(const RecordingLog& log) {
  std::string text;
  for (const std::string& line : log.lines) text += line + "\n";
  return text;
}

}  // namespace vantrel::testing
