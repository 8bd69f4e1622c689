// The program's version, printed by the intro and stored in run records.
#pragma once

namespace vantrel {

inline constexpr const char* VERSION = "0.9.13.2-1";

}  // namespace vantrel
