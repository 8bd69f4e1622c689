// The pieces of TypeScript source that exported Playwright Test files are
// made of where recorded text goes in: string literals, comment lines, and
// texts whose parameter references become reads of the environment. Page
// texts and test names come from the site and the AI, so none of them is
// ever pasted into source as it stands.
#pragma once

#include <map>
#include <set>
#include <string>

#include "agent/replay_recording.h"

namespace vantrel {

// A single-quoted TypeScript literal of text (UTF-8): backslash, quote,
// line breaks (also U+2028 and U+2029) and control characters escaped;
// backticks, "${" and other characters kept, since they mean nothing
// inside single quotes.
std::string TsString(const std::string& text);

// text as the body of one "//" comment: line breaks (also U+2028 and
// U+2029) and control characters become spaces, so nothing after them can
// leave the comment.
std::string TsCommentText(const std::string& text);

// The environment variable a test parameter is read from: "TEST_" and the
// name in upper case with every character other than a letter or digit as
// '_' ("user name" -> "TEST_USER_NAME").
std::string ParameterVariable(const std::string& name);

// The variables of parameters by their names; a name it lacks is read from
// ParameterVariable(name).
using ParameterVariables = std::map<std::string, std::string>;

// The name of the reference to the test's own URL in recorded texts.
inline constexpr const char* TEST_URL_REFERENCE = "test url";

// A TypeScript expression of a recorded text whose "${name}" references
// stand for parameters: literals joined with parameter('<variable>') calls
// by '+', "${test url}" as the literal url_text; '' for an empty text. The
// variables read are added to read.
std::string TsTextExpression(const std::string& templated, const std::string& url_text,
                             const ParameterVariables& variables, std::set<std::string>& read);

// Recorded texts as TypeScript expressions for one test: the texts of its
// recording hold references already; the page's texts (titles, names of
// elements) get them here, so that no parameter value is written out. It
// keeps the variables the expressions read.
class TsTexts {
 public:
  // values: the test's parameters; url_text: what "${test url}" becomes.
  TsTexts(TestValues values, std::string url_text, ParameterVariables variables = {});

  std::string OfTemplate(const std::string& templated);
  std::string OfPageText(const std::string& text) { return OfTemplate(Referenced(text)); }
  // A text for a comment or a title: the values as "${name}" references.
  std::string Referenced(const std::string& text) const;

  // The environment variables the expressions so far read, sorted.
  const std::set<std::string>& variables() const { return read_; }

 private:
  TestValues values_;
  std::string url_text_;
  ParameterVariables variables_;
  std::set<std::string> read_;
};

}  // namespace vantrel
