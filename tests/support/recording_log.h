// A log for tests that keeps what it is told.
#pragma once

#include <string>
#include <vector>

#include "support/log.h"

namespace vantrel::testing {

// Keeps written lines ("[agent] message" when an agent is named), records
// for the log file and reported errors, in order.
class RecordingLog : public Log {
 public:
  void Write(const std::string& msg, const std::string& agent = "") override {
    lines.push_back(agent.empty() ? msg : "[" + agent + "] " + msg);
  }
  void Record(const std::string& msg, const std::string& agent = "") override {
    records.push_back(agent.empty() ? msg : "[" + agent + "] " + msg);
  }
  void OnError(const ErrorReport& report) override {
    errors.push_back(report.exp ? report.exp->what() : report.msg.value_or(""));
  }
  bool Wrote(const std::string& line) const {
    for (const auto& written : lines) {
      if (written == line) return true;
    }
    return false;
  }

  std::vector<std::string> lines;
  std::vector<std::string> records;  // what only a log file would keep
  std::vector<std::string> errors;
};

}  // namespace vantrel::testing
