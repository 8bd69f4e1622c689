#include "ai/usage_file.h"

#include <exception>
#include <iostream>

#include "ai/usage_report.h"

namespace vantrel {
namespace {

void Write(const std::filesystem::path& run_dir, RunEnd end) noexcept {
  try {
    WriteUsageFile(run_dir, TheUsageLedger(), end);
  } catch (const std::exception& failure) {
    std::cerr << "WARNING: Failed to write " << (run_dir / USAGE_FILE).string() << ": "
              << failure.what() << std::endl;
  }
}

}  // namespace

UsageFile::UsageFile(std::filesystem::path run_dir)
    : run_dir_(std::move(run_dir)),
      exceptions_at_start_(std::uncaught_exceptions()),
      on_interrupt_([this] { Write(run_dir_, RunEnd::kInterrupted); }) {}

UsageFile::~UsageFile() {
  Write(run_dir_,
        std::uncaught_exceptions() > exceptions_at_start_ ? RunEnd::kFailed : RunEnd::kCompleted);
}

}  // namespace vantrel
