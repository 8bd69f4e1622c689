#include "support/time_util.h"

#include <charconv>
#include <chrono>
#include <ctime>

namespace vantrel {
namespace {

enum class Zone { kLocal, kUtc };

std::string FormatNow(const char* format, Zone zone) {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  if (zone == Zone::kLocal) {
    localtime_r(&now, &parts);
  } else {
    gmtime_r(&now, &parts);
  }
  char text[64];
  std::size_t length = std::strftime(text, sizeof text, format, &parts);
  return std::string(text, length);
}

}  // namespace

std::string LocalFileTimestamp() { return FormatNow("%Y%m%d_%H%M%S", Zone::kLocal); }
std::string LocalTimestamp() { return FormatNow("%Y-%m-%d %H:%M:%S", Zone::kLocal); }
std::string UtcFileTimestamp() { return FormatNow("%Y%m%d_%H%M%S", Zone::kUtc); }

std::string SecondsText(std::chrono::duration<double> duration) {
  char text[32];
  auto [end, error] = std::to_chars(text, text + sizeof text, duration.count());
  std::string out(text, end);
  if (out.find_first_of(".e") == std::string::npos) out += ".0";
  return out;
}

double UtcNowSeconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace vantrel
