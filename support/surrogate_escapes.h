// JSON text from a browser page may hold UTF-16 surrogates that are not
// paired (what str.slice() leaves of an emoji): JavaScript's JSON.stringify
// writes them as "\ud83d" escapes, which are no Unicode text and which a
// strict parser refuses, taking the whole value down with them.
#pragma once

#include <string>

namespace vantrel {

// json_text with every \u escape of an unpaired surrogate replaced by
// \ufffd (the replacement character); paired escapes, escaped backslashes
// and all other text stay as they are.
std::string ReplaceLoneSurrogateEscapes(std::string json_text);

}  // namespace vantrel
