#include "support/log.h"

namespace vantrel {

Log& Log::Silent() {
  static Log silent;
  return silent;
}

}  // namespace vantrel
