// The progress display of a long command, on standard error: the phase
// ("3/7 Static checks"), the count of requests or tests done inside it
// ("audits 23/40", "test 3/20: Search - Basic") and any AI retry wait
// ("rate-limited, retrying in 4 s"). On a terminal it is one line, redrawn
// in place and cleared before any other output reaches the terminal; in a
// log (not a terminal) it is plain lines, one per phase and step change,
// with counted steps thinned out to every tenth of the total; quiet shows
// nothing. Every call takes the display's lock, so any thread may report.
#pragma once

#include <chrono>
#include <functional>
#include <iosfwd>
#include <mutex>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace vantrel {

enum class ProgressMode { kQuiet, kLines, kTerminal };

struct ProgressOptions {
  ProgressMode mode = ProgressMode::kQuiet;
  bool colour = false;  // only used on a terminal
  // The terminal's width when it is asked for (it can change while a command
  // runs); none or 0: 80 columns.
  std::function<int()> columns;
};

// Why a request waits before it tries again.
enum class RetryReason { kRateLimited, kServiceError, kTimedOut };

struct RetryNotice {
  RetryReason reason = RetryReason::kRateLimited;
  int status = 0;  // the service's status for a service error
  int retry = 1;   // this wait comes before retry number `retry`
  int max_retries = 1;
  std::chrono::milliseconds wait{0};
};

// "rate-limited, retrying in 4 s (retry 2/5)"
std::string RetryNoticeText(const RetryNotice& notice);

class Progress {
 public:
  // out receives the display; other_output, when given, is flushed before
  // the display writes, so that lines of both streams keep their order
  // where they share one log.
  Progress(ProgressOptions settings, std::ostream& out, std::streambuf* other_output = nullptr);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // A new phase; number and count give "3/7 " before its name (0: none).
  // The steps and notices of the previous phase go.
  void BeginPhase(std::string name, int number = 0, int count = 0);
  // What the phase does now when it is no counted work ("deduplicating issues").
  void Activity(std::string text);
  // Counted work inside the phase: "<noun> <done>/<total>"; plural names
  // the steps while several run at once (the noun when empty).
  void BeginSteps(std::string noun, int total, std::string plural = "");
  // A step has started. Alone it shows as "<noun> <done + 1>/<total>:
  // <label>"; beside others as "<plural> <done>/<total> · <n> running".
  void StepStarted(std::string label);
  // A step has ended: the oldest started one, or a counted step.
  void StepDone();
  // The started step `label` has ended; its line "<noun> <done>/<total>
  // <outcome>: <label>" stays (on a terminal, above the display).
  void StepEnded(const std::string& label, const std::string& outcome);
  // A request waits before retrying; shown until every wait has ended.
  void RetryWaitStarted(const RetryNotice& notice);
  void RetryWaitEnded();
  // Clears the line; nothing shows afterwards.
  void Finish();

  // The current line without colour ("" when there is nothing to show).
  std::string Line() const;
  // The current phase's name without its number ("" before the first).
  std::string PhaseName() const;

  // For the guards of the standard streams: write puts other output on the
  // terminal with the line cleared first; last is its last character (a
  // line that is not ended keeps the display hidden until it is). After the
  // other stream was flushed, the display comes back.
  void WriteAround(const std::function<void()>& write, char last);
  void OtherOutputFlushed();

 private:
  // Redraws the terminal line; in a log, prints a line when log_line.
  void Changed(bool log_line);
  void PrintLine();
  void PrintLasting(const std::string& line);
  void Draw();
  void Clear();
  std::string LineLocked() const;
  std::string Coloured(const std::string& line) const;
  bool CountLineDue() const;

  ProgressOptions settings_;
  std::ostream& out_;
  std::streambuf* other_output_;
  mutable std::mutex mutex_;

  std::string phase_;
  std::string phase_name_;
  std::string activity_;
  std::string noun_;
  int total_ = 0;
  int done_ = 0;
  std::string plural_;
  std::vector<std::string> running_;  // labels of the started steps, oldest first
  bool labelled_steps_ = false;
  int last_printed_done_ = -1;
  std::optional<RetryNotice> notice_;
  int waiting_ = 0;
  std::optional<RetryNotice> last_printed_notice_;

  bool shown_ = false;           // the terminal line is on screen
  bool other_mid_line_ = false;  // other output left a line unfinished
  bool finished_ = false;
};

// A display that shows nothing: the progress of work run without one (a
// command that shows no progress, a test, a benchmark).
class QuietProgress : private std::ostream, public Progress {
 public:
  QuietProgress() : std::ostream(nullptr), Progress({}, *this) {}
};

// Hides a retry notice again when the wait ends, also when the waiting
// request is cancelled.
class ShownRetryWait {
 public:
  ShownRetryWait(Progress& progress, const RetryNotice& notice);
  ~ShownRetryWait();
  ShownRetryWait(const ShownRetryWait&) = delete;
  ShownRetryWait& operator=(const ShownRetryWait&) = delete;

 private:
  Progress& progress_;
};

// A stream buffer that passes everything to target through the display's
// WriteAround, so that text written to std::cout or std::cerr never lands
// in the middle of the progress line.
class ProgressGuardedBuffer : public std::streambuf {
 public:
  ProgressGuardedBuffer(std::streambuf* target, Progress& progress);

 protected:
  int overflow(int ch) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  std::streambuf* target_;
  Progress& progress_;
};

}  // namespace vantrel
