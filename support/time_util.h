// The time formats of file names, log lines, prompts and stored records.
#pragma once

#include <string>

namespace vantrel {

std::string LocalFileTimestamp();  // local "%Y%m%d_%H%M%S"
std::string LocalTimestamp();      // local "%Y-%m-%d %H:%M:%S"
double UtcNowSeconds();            // UTC seconds since the epoch, with fraction
std::string UtcFileTimestamp();    // UTC "%Y%m%d_%H%M%S"

// Seconds as the shortest text that reads back the same, always with a
// fraction ("3.0", "0.25").
std::string SecondsText(double seconds);

}  // namespace vantrel
