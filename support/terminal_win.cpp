#include <io.h>
#include <stdio.h>
#include <windows.h>

#include "support/terminal.h"

namespace vantrel {
namespace {

HANDLE Handle(StandardStream stream) {
  return ::GetStdHandle(stream == StandardStream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

}  // namespace

// A console only counts when it understands the escape sequences of the
// progress line, so virtual-terminal processing is switched on here.
bool IsTerminal(StandardStream stream) {
  if (!::_isatty(::_fileno(stream == StandardStream::kOutput ? stdout : stderr))) return false;
  DWORD mode = 0;
  HANDLE handle = Handle(stream);
  if (!::GetConsoleMode(handle, &mode)) return false;
  return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
         ::SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

int TerminalColumns(StandardStream stream) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!::GetConsoleScreenBufferInfo(Handle(stream), &info)) return 0;
  return info.srWindow.Right - info.srWindow.Left + 1;
}

}  // namespace vantrel
