#include "support/printing_log.h"

#include <iostream>

#include "support/errors.h"
#include "support/time_util.h"

namespace vantrel {

PrintingLog::PrintingLog(LogOptions options)
    : agent_(options.agent.empty() ? DEFAULT_LOG_AGENT : std::move(options.agent)),
      debug_(options.debug),
      ai_debug_(options.ai_debug) {}

void PrintingLog::OnError(const ErrorReport& report) {
  if (!debug_) {
    if (ai_debug_ && report.msg_ai) Write(*report.msg_ai);
    return;
  }
  std::optional<std::string> msg = report.msg;
  if (ai_debug_ && report.msg_ai && !report.msg_ai->empty()) {
    msg = msg && !msg->empty() ? *msg + "\n" + *report.msg_ai : *report.msg_ai;
  }
  if (msg) Write("[ERROR] " + *msg, report.agent);
  if (report.exp) Write(report.exp->what(), report.agent);
  if (report.trace_info) Write(*report.trace_info, report.agent);
}

ConsoleLog::ConsoleLog(LogOptions options) : PrintingLog(std::move(options)) {}

void ConsoleLog::Write(const std::string& msg, const std::string& agent) {
  if (agent.empty()) {
    std::cout << msg << std::endl;
  } else {
    std::cout << '[' << agent << "] " << msg << std::endl;
  }
}

void ConsoleLog::Warn(const std::string& msg, const std::string& agent) {
  if (agent.empty()) {
    std::cerr << msg << std::endl;
  } else {
    std::cerr << '[' << agent << "] " << msg << std::endl;
  }
}

FileLog::FileLog(const std::filesystem::path& path, FileLogOptions options)
    : PrintingLog(std::move(options.lines)), include_console_(options.include_console) {
  namespace fs = std::filesystem;
  if (path.empty()) throw Error("Path to log is invalid: " + path.string());
  if (fs::is_directory(path)) {
    throw Error("Path to log already exists and is a directory: " + path.string());
  }
  std::error_code ignored;
  fs::remove(path, ignored);
  file_.emplace(path, std::ios::binary | std::ios::trunc);
  if (!*file_) throw Error("Path to log is invalid: " + path.string());
}

FileLog::~FileLog() { Close(); }

void FileLog::Close() {
  if (!file_) return;
  file_->flush();  // a failing flush is ignored: the file closes regardless
  file_.reset();
}

std::string FileLog::Stamped(const std::string& msg, const std::string& agent) const {
  return "[" + UtcFileTimestamp() + " - " + (agent.empty() ? this->agent() : agent) + "] " + msg;
}

void FileLog::Write(const std::string& msg, const std::string& agent) {
  if (!file_) return;
  std::string line = Stamped(msg, agent);
  if (include_console_) std::cout << line << std::endl;
  // Each line reaches the file at once, so a run that is killed keeps its log.
  *file_ << line << '\n' << std::flush;
}

void FileLog::Record(const std::string& msg, const std::string& agent) {
  if (file_) *file_ << Stamped(msg, agent) << '\n' << std::flush;
}

void FileLog::Warn(const std::string& msg, const std::string& agent) {
  Record(msg, agent);
  // Warnings belong on standard error, also when every other line is echoed,
  // and under the log's own name: a persona's name would read as a person's.
  if (include_console_) {
    std::cerr << Stamped(msg, "") << std::endl;
  } else {
    std::cerr << '[' << this->agent() << "] " << msg << std::endl;
  }
}

}  // namespace vantrel
