// The AI's look at the site's findings after their merge by shape: the AI
// deduplication is asked about each group of AI findings that look alike
// (at most MAX_LOOK_ALIKE findings a request, never every issue of the
// site), and the findings it names duplicates become one. Its answer is
// kept in the site folder, so the site report, rendered again from the
// folder, shows the same findings.
#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

#include "ai/ai_context.h"
#include "site/site_findings.h"
#include "support/log.h"
#include "support/task.h"

namespace vantrel {

inline constexpr std::size_t MAX_LOOK_ALIKE = 8;
// Look-alike groups asked about at once.
inline constexpr std::size_t MAX_DEDUPLICATIONS_IN_FLIGHT = 4;

// Asks about the look-alike groups of site_dir's findings and writes the
// merges the AI answered to site_duplicates.json (an empty list when none).
// A failed or malformed answer merges nothing of its group.
Task<std::vector<FindingMerge>> FindSiteDuplicates(AiContext ai,
                                                   const std::filesystem::path& site_dir, Log* log);

}  // namespace vantrel
