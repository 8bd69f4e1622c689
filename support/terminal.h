// What the program needs to know about the terminal behind its standard
// streams: whether a stream is one, and how wide it is. One implementation
// per platform.
#pragma once

namespace vantrel {

enum class StandardStream { kOutput, kError };

bool IsTerminal(StandardStream stream);

// The width in columns of the terminal behind stream; 0 when unknown.
int TerminalColumns(StandardStream stream);

}  // namespace vantrel
