#include "support/print.h"

namespace vantrel {

void Print(const std::string& text, Log* log, const std::string& agent) {
  if (log) log->Write(text, agent);
}

CountingPrint::CountingPrint(Log* log, int total, std::string default_agent_name)
    : log_(log), total_(total), default_agent_name_(std::move(default_agent_name)) {}

CountingPrint& CountingPrint::ShowOn(Progress& progress, std::string noun) {
  progress_ = &progress;
  progress_->BeginSteps(std::move(noun), total_);
  return *this;
}

void CountingPrint::operator()(const std::string& msg, const std::string& agent) {
  ++counter_;
  if (progress_) progress_->StepDone();
  Print(std::to_string(counter_) + " / " + std::to_string(total_) + " - " + msg, log_,
        agent.empty() ? default_agent_name_ : agent);
}

}  // namespace vantrel
