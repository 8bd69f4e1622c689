// The height of the primary screen in pixels, asked of the windowing system
// (one implementation file per platform); nothing without a display.
#pragma once

#include <optional>

namespace vantrel {

std::optional<int> ScreenHeight();

}  // namespace vantrel
