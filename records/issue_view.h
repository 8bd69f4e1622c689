// The keys of an issue record as the audits write it and the report, the
// exports and the summaries read it: code names its fields by IssueField, so
// each key is spelled once, here. IssueView reads a stored record (JSON from
// a file, or inside records/issue.h) leniently like support/json_fields.h:
// a missing or odd value gives the fallback.
#pragma once

#include <string>

#include "support/json.h"

namespace vantrel {

enum class IssueField {
  kTitle,
  kType,  // a list of texts (a single text stands for itself)
  kConfidence,
  kPriority,
  kWhyABug,
  kWhyNotABug,
  kWhyFix,
  kSuggestedFix,
  kEngineer,  // the kind of engineer to route the issue to
  kConsoleText,
  kNetworkCall,
  kPageText,
  kPageElements,
  // Set by the audit.
  kTester,
  kAudit,
  kTestSource,
  kByline,
  kApp,
  kUrl,
  kImageUrl,
  // Set by the report: the picture of the page the issue was found on.
  kScreenshotUrl,
};

// The record's key for field ("bug_title" and so on).
const char* IssueKey(IssueField field);

// A read-only view; the record must outlive it.
class IssueView {
 public:
  explicit IssueView(const ordered_json& issue) : issue_(issue) {}

  // The value as display text (texts as they are, other values as JSON), or
  // fallback when missing or null.
  std::string Text(IssueField field, const std::string& fallback = "") const;
  // A list of texts joined by ", ", or fallback when missing or null.
  std::string Joined(IssueField field, const std::string& fallback) const;
  // The number, or fallback when missing or not a number.
  double Number(IssueField field, double fallback = 0) const;
  // The value as stored, or fallback when missing or null.
  ordered_json Value(IssueField field, ordered_json fallback) const;
  // The value as stored; null when missing or when the record is no object.
  const ordered_json& Field(IssueField field) const;

 private:
  const ordered_json& issue_;
};

}  // namespace vantrel
