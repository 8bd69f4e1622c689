// The time formats of file names, log lines, prompts and stored records.
#pragma once

#include <chrono>
#include <string>

namespace vantrel {

std::string LocalFileTimestamp();  // local "%Y%m%d_%H%M%S"
std::string LocalTimestamp();      // local "%Y-%m-%d %H:%M:%S"
double UtcNowSeconds();            // UTC seconds since the epoch, with fraction
std::string UtcFileTimestamp();    // UTC "%Y%m%d_%H%M%S"

// A duration in seconds as the shortest text that reads back the same,
// always with a fraction ("3.0", "0.25").
std::string SecondsText(std::chrono::duration<double> duration);

}  // namespace vantrel
