// Systems other than Linux, macOS and Windows have no known channel layout.
#include <sys/utsname.h>

#include "browser/channel_detection.h"
#include "support/errors.h"

namespace vantrel {

std::optional<std::filesystem::path> FindChannelExecutable(const std::string&) {
  utsname system{};
  uname(&system);
  throw Error(std::string("Unknown platform ") + system.sysname);
}

std::optional<std::filesystem::path> FindSystemChromium() { return std::nullopt; }

}  // namespace vantrel
