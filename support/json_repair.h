// Lenient reading of the JSON value in an AI model's answer. Models wrap their
// JSON in prose and code fences and make the usual slips; this finds the value
// and mends them:
// - quotes: single, typographic (“a” ‘a’ `a´) and missing ones around keys
//   and values (`{a: b}`, `{a": "b"}`, `{"a": b"}`); a string whose closing
//   quote is missing ends before the `,` or `+` that precedes the next string
//   (`{"a": "b, "c": "d"}`), at a line break the structure follows, or at the
//   end of the text, leaving the brackets it swallowed (`{"u": "https://x/}`);
// - separators: trailing, missing or doubled commas, a missing colon
//   (`{"a" "b"}`), a missing `}` before an array's next object
//   (`[{"i":1{"i":2}]`), a missing `]` before an object's next member
//   (`{"a": [1, "b": 2}`), a `]` too early (`{"a": [1], [2]}`: one array),
//   missing closing brackets, `]` for `}` and `}` for `]` before the next
//   member (`{"a": [1}, "b": 2}`), a stray `}` in a top-level array;
// - values: Python's True/False/None, `undefined` and NaN-like words as null,
//   numbers and `\u` escapes cut off (`2.`, `2e`, `-`, `"\u20`), strings
//   joined with `+`, type wrappers (`ObjectId("x")`, `NumberLong(2)`), an
//   ellipsis standing for more items (`[1, 2, ...]`: dropped);
// - the text around: comments (// /* */ #), no-break and other Unicode
//   spaces between tokens, JSON sent escaped as a string's contents
//   (`{\"a\": \"b\"}`).
// Non-ASCII text is kept as it is and object keys keep the answer's order.
//
// Choices for ambiguous answers:
// - Several JSON values in the text: the longest one whose brackets close,
//   the first of equals; when none closes, the first one, closed at the end.
//   Only values at the top level of the text compete: a value nested in one
//   that is cut off (`{"steps": ["a"], "more": [{"x": 1`) never wins over it.
// - A code fence holding JSON wins over JSON in the prose around it.
// - Text without `{` or `[`: the text itself when it is a JSON scalar
//   (`42`, `"yes"`, `true`, `True`), else the empty text "" (no JSON at all).
// - A key without a value (`{"a"}`, `{"a": }`) gets null; a repeated key keeps
//   its first position and its last value.
// - Inside a string, a quote ends the string only when a separator (`,` `:`
//   `}` `]`), another quote, a `+` and a quote, a comment, a line break or
//   the end follows; other quotes are part of the text (`"He said "hi" to
//   me"`), and so are typographic quotes inside an ASCII-quoted string.
// - Text after the value is ignored.
#pragma once

#include <string_view>

#include "support/errors.h"
#include "support/json.h"

namespace vantrel {

// The answer holds JSON that cannot be turned into a value (nesting deeper
// than MAX_JSON_DEPTH levels).
class JsonRepairError : public Error {
 public:
  using Error::Error;
};

ordered_json RepairJson(std::string_view text);

}  // namespace vantrel
