// The recursive-descent reader behind RepairJson (support/json_repair.h): it
// reads one JSON value from a position of a model's answer and mends the
// slips listed there as it goes.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "support/json.h"
#include "support/json_repair_text.h"

namespace vantrel::json_repair {

// What holds the value being read; unquoted text ends at a separator only
// inside a container.
enum class Inside { NOTHING, ARRAY, OBJECT };

class Reader {
 public:
  Reader(std::string_view text, size_t start) : text_(text), pos_(start) {
    unclosed_from_.fill(std::string_view::npos);
  }

  ordered_json Value(int depth, Inside inside);

  // Whether every bracket and quote met was closed before the end of the text.
  bool closed() const { return closed_; }
  size_t position() const { return pos_; }

 private:
  // Where a string's text ends and where reading goes on after it.
  struct StringEnd {
    size_t text_end;
    size_t resume;
    bool cut_off;  // the text ended inside the string
  };

  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
  bool IsLineComment(size_t at) const;
  size_t BlanksEnd(size_t at) const;
  size_t BlanksStart(size_t at, size_t limit) const;
  void SkipBlanks() { pos_ = BlanksEnd(pos_); }
  bool SkipEllipsis();

  ordered_json Object(int depth, Inside inside);
  void Member(ordered_json& object, int depth);
  std::optional<ordered_json> ValueWithoutColon(int depth);
  void ArrayContinued(ordered_json& object, int depth);
  ordered_json Array(int depth, Inside inside);
  bool AtMemberKey(size_t at) const;
  bool AtNextMember(size_t at) const;

  std::string StringValue();
  std::string QuotedText();
  StringEnd ScanString(size_t start, QuoteMark quote) const;
  std::optional<StringEnd> EndBeforeNextString(size_t start, size_t quote_at,
                                               QuoteMark quote) const;
  StringEnd UnclosedStringEnd(size_t start, size_t limit) const;
  bool ClosesString(size_t after) const;
  bool NextStringCloses(size_t quote_at, QuoteMark quote) const;
  std::string Decoded(size_t start, size_t end);
  void Escape(std::string& text, size_t end);
  std::optional<unsigned> Hex4(size_t at) const;

  std::string BareKey();
  ordered_json Bare(Inside inside);
  size_t WordEnd(size_t start, Inside inside) const;
  std::optional<ordered_json> Wrapped(size_t word_end);

  std::string_view text_;
  size_t pos_;
  bool closed_ = true;
  bool in_wrapper_ = false;  // a `)` closes strings too
  // Per kind of quote, a position after which no quote of that kind closes
  // a string (a scan from there met none): later strings of that kind close
  // at their first inner quote without scanning the rest of the text again.
  mutable std::array<size_t, QUOTE_KINDS> unclosed_from_;
};

// A literal or a number written as JSON or Python writes it.
std::optional<ordered_json> Scalar(std::string_view word);

}  // namespace vantrel::json_repair
