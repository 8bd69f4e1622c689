#include "ai/usage_file.h"

#include <exception>
#include <iostream>

#include "ai/usage_report.h"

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

FileLock RunLock(const std::filesystem::path& run_dir) {
  std::optional<FileLock> lock = FileLock::TryTake(run_dir / RUN_LOCK_FILE);
  if (!lock) {
    throw Error("Another command is working on the run " + run_dir.string() +
                "; start this one when it has ended.");
  }
  return std::move(*lock);
}

}  // namespace

UsageFile::UsageFile(std::filesystem::path run_dir, const UsageLedger& ledger)
    : run_dir_(std::move(run_dir)),
      ledger_(ledger),
      run_lock_(RunLock(run_dir_)),
      lock_on_interrupt_(run_dir_ / RUN_LOCK_FILE),
      exceptions_at_start_(std::uncaught_exceptions()),
      on_interrupt_([this] { Write(run_dir_, ledger_, RunEnd::kInterrupted); }) {}

UsageFile::~UsageFile() {
  // A failed gate ends a command whose work completed: the record says so
  // and lists the gates.
  const bool failed =
      std::uncaught_exceptions() > exceptions_at_start_ && ledger_.failed_gates().empty();
  Write(run_dir_, ledger_, failed ? RunEnd::kFailed : RunEnd::kCompleted);
}

}  // namespace vantrel
