#include "support/progress.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

namespace vantrel {
namespace {

constexpr int DEFAULT_COLUMNS = 80;
constexpr const char* SEPARATOR = " · ";
constexpr const char* CLEAR_LINE = "\r\x1b[K";
constexpr const char* ERASE_TO_END = "\x1b[K";
constexpr const char* ACCENT = "\x1b[36m";
constexpr const char* RESET = "\x1b[0m";
constexpr const char* ELLIPSIS = "…";

bool StartsCodePoint(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

// text cut to max_columns code points, the last an ellipsis when cut (a
// character per column is close enough for a status line).
std::string FitToColumns(const std::string& text, int max_columns) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (StartsCodePoint(text[i])) starts.push_back(i);
  }
  if (starts.size() <= static_cast<std::size_t>(max_columns)) return text;
  return text.substr(0, starts[std::max(0, max_columns - 1)]) + ELLIPSIS;
}

}  // namespace

std::string RetryNoticeText(const RetryNotice& notice) {
  std::string what;
  switch (notice.reason) {
    case RetryReason::kRateLimited:
      what = "rate-limited";
      break;
    case RetryReason::kServiceError:
      what = "service error " + std::to_string(notice.status);
      break;
    case RetryReason::kTimedOut:
      what = "timed out";
      break;
  }
  // Rounded up: "in 0 s" would read as no wait at all.
  const long long seconds = std::max(
      0LL, static_cast<long long>(std::ceil(std::chrono::duration<double>(notice.wait).count())));
  return what + ", retrying in " + std::to_string(seconds) + " s (retry " +
         std::to_string(notice.retry) + "/" + std::to_string(notice.max_retries) + ")";
}

Progress::Progress(ProgressOptions settings, std::ostream& out, std::streambuf* other_output)
    : settings_(std::move(settings)), out_(out), other_output_(other_output) {}

Progress::~Progress() { Finish(); }

void Progress::BeginPhase(std::string name, int number, int count) {
  std::lock_guard lock(mutex_);
  phase_name_ = name;
  phase_ = number > 0 && count > 0
               ? std::to_string(number) + "/" + std::to_string(count) + " " + std::move(name)
               : std::move(name);
  activity_.clear();
  noun_.clear();
  running_.clear();
  notice_.reset();
  last_printed_notice_.reset();
  Changed(true);
}

void Progress::Activity(std::string text) {
  std::lock_guard lock(mutex_);
  activity_ = std::move(text);
  noun_.clear();
  running_.clear();
  Changed(true);
}

void Progress::BeginSteps(std::string noun, int total, std::string plural) {
  std::lock_guard lock(mutex_);
  activity_.clear();
  plural_ = plural.empty() ? noun : std::move(plural);
  noun_ = std::move(noun);
  total_ = total;
  done_ = 0;
  running_.clear();
  labelled_steps_ = false;
  last_printed_done_ = -1;
  Changed(true);
}

void Progress::StepStarted(std::string label) {
  std::lock_guard lock(mutex_);
  running_.push_back(std::move(label));
  labelled_steps_ = true;
  Changed(true);
}

void Progress::StepDone() {
  std::lock_guard lock(mutex_);
  ++done_;
  if (!running_.empty()) running_.erase(running_.begin());
  Changed(CountLineDue());
}

void Progress::StepEnded(const std::string& label, const std::string& outcome) {
  std::lock_guard lock(mutex_);
  ++done_;
  auto started = std::find(running_.begin(), running_.end(), label);
  if (started != running_.end()) running_.erase(started);
  std::string line = noun_ + " " + std::to_string(done_) + "/" + std::to_string(total_) + " " +
                     outcome + ": " + label;
  if (!phase_.empty()) line = phase_ + SEPARATOR + line;
  PrintLasting(line);
  Changed(CountLineDue());
}

void Progress::RetryWaitStarted(const RetryNotice& notice) {
  std::lock_guard lock(mutex_);
  // In a log, one line per wave of waits: a burst of concurrent requests
  // that are all told to wait shows once per retry number.
  const bool due = waiting_ == 0 || !last_printed_notice_ ||
                   last_printed_notice_->reason != notice.reason ||
                   last_printed_notice_->retry < notice.retry;
  ++waiting_;
  notice_ = notice;
  Changed(due);
}

void Progress::RetryWaitEnded() {
  std::lock_guard lock(mutex_);
  if (waiting_ > 0) --waiting_;
  if (waiting_ == 0) notice_.reset();
  Changed(false);
}

void Progress::Finish() {
  std::lock_guard lock(mutex_);
  Clear();
  finished_ = true;
}

std::string Progress::Line() const {
  std::lock_guard lock(mutex_);
  return LineLocked();
}

std::string Progress::PhaseName() const {
  std::lock_guard lock(mutex_);
  return phase_name_;
}

void Progress::WriteAround(const std::function<void()>& write, char last) {
  std::lock_guard lock(mutex_);
  Clear();
  write();
  other_mid_line_ = last != '\n';
}

void Progress::OtherOutputFlushed() {
  std::lock_guard lock(mutex_);
  if (settings_.mode == ProgressMode::kTerminal && !shown_) Draw();
}

void Progress::Changed(bool log_line) {
  if (finished_) return;
  switch (settings_.mode) {
    case ProgressMode::kQuiet:
      return;
    case ProgressMode::kTerminal:
      Draw();
      return;
    case ProgressMode::kLines:
      if (log_line) PrintLine();
      return;
  }
}

bool Progress::CountLineDue() const {
  if (done_ >= total_) return true;
  if (labelled_steps_ || total_ <= 0) return false;  // each started step has its own line
  return last_printed_done_ < 0 || done_ * 10 / total_ > last_printed_done_ * 10 / total_;
}

void Progress::PrintLine() {
  const std::string line = LineLocked();
  if (line.empty()) return;
  if (other_output_) other_output_->pubsync();
  // One write: a line of the other stream cannot land inside it.
  out_ << line + '\n' << std::flush;
  if (!noun_.empty()) last_printed_done_ = done_;
  if (notice_ && waiting_ > 0) last_printed_notice_ = notice_;
}

void Progress::PrintLasting(const std::string& line) {
  if (finished_ || settings_.mode == ProgressMode::kQuiet) return;
  if (other_output_) other_output_->pubsync();
  if (settings_.mode == ProgressMode::kTerminal) {
    if (other_mid_line_) return;  // the other stream owns the line until it ends it
    Clear();
    out_ << Coloured(line) << '\n' << std::flush;
    return;
  }
  out_ << line + '\n' << std::flush;
}

void Progress::Draw() {
  if (finished_ || other_mid_line_) return;
  const std::string line = LineLocked();
  if (line.empty()) {
    Clear();
    return;
  }
  int columns = settings_.columns ? settings_.columns() : 0;
  if (columns <= 0) columns = DEFAULT_COLUMNS;
  // One column short of the width: a full line would wrap on some terminals,
  // and a wrapped line can no longer be cleared with a carriage return.
  const std::string fitted = FitToColumns(line, columns - 1);
  if (other_output_) other_output_->pubsync();
  out_ << '\r' << Coloured(fitted) << ERASE_TO_END << std::flush;
  shown_ = true;
}

void Progress::Clear() {
  if (!shown_) return;
  out_ << CLEAR_LINE << std::flush;
  shown_ = false;
}

std::string Progress::Coloured(const std::string& line) const {
  if (!settings_.colour || phase_.empty()) return line;
  const std::size_t accent = std::min(phase_.size(), line.size());
  return ACCENT + line.substr(0, accent) + RESET + line.substr(accent);
}

std::string Progress::LineLocked() const {
  std::string line = phase_;
  auto add = [&line](const std::string& part) {
    if (part.empty()) return;
    line += (line.empty() ? "" : SEPARATOR) + part;
  };
  if (!noun_.empty()) {
    if (running_.size() == 1) {
      add(noun_ + " " + std::to_string(done_ + 1) + "/" + std::to_string(total_) + ": " +
          running_.front());
    } else if (running_.size() > 1) {
      add(plural_ + " " + std::to_string(done_) + "/" + std::to_string(total_) + SEPARATOR +
          std::to_string(running_.size()) + " running");
    } else {
      add(noun_ + " " + std::to_string(done_) + "/" + std::to_string(total_));
    }
  } else {
    add(activity_);
  }
  if (notice_ && waiting_ > 0) add(RetryNoticeText(*notice_));
  return line;
}

ShownRetryWait::ShownRetryWait(Progress& progress, const RetryNotice& notice)
    : progress_(progress) {
  progress_.RetryWaitStarted(notice);
}

ShownRetryWait::~ShownRetryWait() { progress_.RetryWaitEnded(); }

ProgressGuardedBuffer::ProgressGuardedBuffer(std::streambuf* target, Progress& progress)
    : target_(target), progress_(progress) {}

int ProgressGuardedBuffer::overflow(int ch) {
  if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
  const char c = traits_type::to_char_type(ch);
  return xsputn(&c, 1) == 1 ? ch : traits_type::eof();
}

std::streamsize ProgressGuardedBuffer::xsputn(const char* text, std::streamsize count) {
  if (count <= 0) return 0;
  std::streamsize written = 0;
  progress_.WriteAround([&] { written = target_->sputn(text, count); }, text[count - 1]);
  return written;
}

int ProgressGuardedBuffer::sync() {
  const int result = target_->pubsync();
  progress_.OtherOutputFlushed();
  return result;
}

}  // namespace vantrel
