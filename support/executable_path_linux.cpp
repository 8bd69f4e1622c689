/*
 * Resolves the running executable through the /proc/self/exe link, made canonical.
 */
#include "support/paths.h"

namespace vantrel {

std::filesystem::path ExecutablePath() { return std::filesystem::canonical("/proc/self/exe"); }

}  // namespace vantrel
