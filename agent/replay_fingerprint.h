// What a recorded test remembers of the element an action addressed and of
// the page an action left, so that a later run can find the same element in
// a fresh capture (whose node ids differ) and tell whether the action still
// had the same effect. An element is only ever taken when it is the same
// one with high confidence: a look-alike is a miss, never a guess.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "page/dom_node.h"
#include "page/page_data.h"
#include "support/json.h"

namespace vantrel {

struct ElementFingerprint {
  std::string tag;
  // What identifies the element to a user or a script; all must agree.
  std::string id;
  std::string name;
  std::string type;
  std::string label;  // aria-label, else placeholder, title or alt
  std::string text;   // the visible text, white space collapsed
  // Where it sits; these only rank the candidates that agree on the above.
  std::string role;
  std::string href;
  std::string xpath;
  std::optional<std::array<int, 4>> box;  // page x, y, width, height
  std::vector<std::string> neighbours;    // texts of the elements beside it

  ordered_json ToJson() const;
  // Raises Error when a key is missing or of another type.
  static ElementFingerprint FromJson(const ordered_json& json);
};

// The fingerprint of element, a node of the NodeMap of page_data.
ElementFingerprint FingerprintOf(const DomElementNode& element, const PageData& page_data);

// Confidence from 0 to 1 that candidate is the recorded element: 0 unless
// the tag and every identifying text agree; at least MATCH_THRESHOLD when
// they do and the recorded element had any; then higher the more of its
// place (path, position, size, neighbours) is unchanged.
double MatchScore(const ElementFingerprint& recorded, const ElementFingerprint& candidate);

inline constexpr double MATCH_THRESHOLD = 0.6;
// Two candidates closer than this are too alike to choose between.
inline constexpr double AMBIGUITY_MARGIN = 0.1;

enum class MatchKind { kFound, kMissing, kAmbiguous };

struct ElementMatch {
  MatchKind kind = MatchKind::kMissing;
  std::optional<int> node_id;  // the element found
  double score = 0;            // the best candidate's
};

// The interactive element of the capture that is the recorded one.
ElementMatch FindElement(const ElementFingerprint& recorded, const NodeMap& nodes,
                         const PageData& page_data);

// The page after an action: its address, title and the labels of its
// interactive elements (sorted, each once).
struct PageFingerprint {
  std::string url;
  std::string title;
  std::vector<std::string> labels;

  ordered_json ToJson() const;
  static PageFingerprint FromJson(const ordered_json& json);  // raises Error
};

PageFingerprint PageFingerprintOf(const PageData& page_data, const NodeMap& nodes);

// Whether an action that took the page from recorded_before to
// recorded_after had the same effect now that it left now: the same path
// (origin and query aside, so a test may run against another host or a
// variant of the page), the same title, and at least three quarters of the
// labels the action made appear or vanish appearing or vanished again.
// Labels the action did not touch may differ, and so may one in four it
// did: a page that opens with one element changed leaves the drift to the
// step that addresses that element.
bool SameOutcome(const PageFingerprint& recorded_before, const PageFingerprint& recorded_after,
                 const PageFingerprint& now);

// The page a test ended on, which its validation judged: its fingerprint
// and a digest of its visible text (white space collapsed), since what a
// validation is about is often text no element carries ("the error is
// shown").
struct ValidatedPage {
  PageFingerprint page;
  std::string text_sha256;

  ordered_json ToJson() const;
  static ValidatedPage FromJson(const ordered_json& json);  // raises Error
};

ValidatedPage ValidatedPageOf(const PageData& page_data, const NodeMap& nodes);

// Whether a verdict given on recorded still holds for now: the same path
// (origin and query aside, as for SameOutcome), title, labels and visible
// text. Anything else is for the model to judge again.
bool SameValidatedPage(const ValidatedPage& recorded, const ValidatedPage& now);

}  // namespace vantrel
