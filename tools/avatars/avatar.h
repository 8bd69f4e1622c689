// Draws the placeholder profile picture of a persona: its initials in white
// on a colour derived from its name. The same name always gives the same
// picture.
#pragma once

#include <string_view>

#include "support/image.h"

namespace vantrel {

// stem is the picture's file stem, e.g. "alejandro" or "ai_tester": each
// underscore-separated word gives one initial (at most two).
Image DrawAvatar(std::string_view stem, int size = 256);

}  // namespace vantrel
