#include "ai/usage_file.h"

#include <exception>
#include <iostream>

#include "ai/usage_report.h"
#include "support/run_folder.h"

namespace vantrel {
namespace {

void Write(const std::filesystem::path& run_dir, const UsageLedger& ledger, RunEnd end) noexcept {
  try {
    WriteUsageFile(run_dir, ledger, end);
  } catch (const std::exception& failure) {
    std::cerr << "WARNING: Failed to write " << (run_dir / USAGE_FILE).string() << ": "
              << failure.what() << std::endl;
  }
}

}  // namespace

UsageFile::UsageFile(std::filesystem::path run_dir, const UsageLedger& ledger)
    : run_dir_(std::move(run_dir)),
      ledger_(ledger),
      run_lock_(run_dir_),
      exceptions_at_start_(std::uncaught_exceptions()),
      on_interrupt_([this] {
        Write(run_dir_, ledger_, RunEnd::kInterrupted);
        std::cout << FolderLine(run_dir_) << std::endl;
      }) {}

UsageFile::~UsageFile() {
  // A failed gate ends a command whose work completed: the record says so
  // and lists the gates.
  const bool failed =
      std::uncaught_exceptions() > exceptions_at_start_ && ledger_.failed_gates().empty();
  Write(run_dir_, ledger_, failed ? RunEnd::kFailed : RunEnd::kCompleted);
}

}  // namespace vantrel
