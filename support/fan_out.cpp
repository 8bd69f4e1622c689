/*
 * Keeps one process-wide spacing observer in a function-local static; ObserveSpacing calls it only
 * while one is installed.
 */
#include "support/fan_out.h"

namespace vantrel {
namespace {

SpacingObserver& Observer() {
  static SpacingObserver observer;
  return observer;
}

}  // namespace

void SetSpacingObserver(SpacingObserver observer) { Observer() = std::move(observer); }

void ObserveSpacing(Pause pause) {
  if (Observer()) Observer()(pause);
}

}  // namespace vantrel
