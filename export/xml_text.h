// Text placed in an XML document: escaped for attributes and element
// content, and cut down to what XML 1.0 allows (page and AI texts may hold
// control characters or broken UTF-8, which would make the file unreadable).
#pragma once

#include <string>
#include <string_view>

namespace vantrel {

// & < > " ' as entities; control characters other than tab, line feed and
// carriage return dropped; bytes that are not UTF-8 as U+FFFD.
std::string XmlEscaped(std::string_view text);

}  // namespace vantrel
