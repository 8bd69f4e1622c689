// Random short identifiers: the keys of stored records, run ids and the
// test-case identifiers that the AI did not give.
#pragma once

#include <cstddef>
#include <string>

namespace vantrel {

inline constexpr std::size_t SHORT_ID_LENGTH = 22;

// SHORT_ID_LENGTH letters and digits, drawn from a generator seeded once
// per process.
std::string NewShortId();

}  // namespace vantrel
