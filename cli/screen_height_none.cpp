// Builds without a windowing library know no screen: no default viewport.
#include "cli/screen_height.h"

namespace vantrel {

std::optional<int> ScreenHeight() { return std::nullopt; }

}  // namespace vantrel
