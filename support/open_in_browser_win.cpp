#include <shellapi.h>
#include <windows.h>

#include <cstdlib>

#include "support/errors.h"
#include "support/open_in_browser.h"

namespace vantrel {

std::optional<std::string> NoBrowserReason() {
  const char* ci = std::getenv("CI");
  if (ci && *ci) return "CI is set";
  return std::nullopt;
}

void OpenInBrowser(const std::string& address) {
  int length = MultiByteToWideChar(CP_UTF8, 0, address.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, address.c_str(), -1, wide.data(), length);
  auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (result <= 32) throw Error("The default browser could not open the report.");
}

}  // namespace vantrel
