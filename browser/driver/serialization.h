// The one place where values cross the evaluate boundary: JSON arguments are
// turned into the driver's serialised form, and serialised results back into
// JSON. Values JSON cannot hold become the nearest JSON: undefined, NaN and
// the infinities become null, dates and URLs their text, errors an object
// with name, message and stack, regular expressions "/source/flags".
#pragma once

#include <optional>

#include "support/json.h"

namespace vantrel::driver {

json SerializeValue(const json& value);
// {value, handles}; no argument serialises as undefined.
json SerializeArgument(const std::optional<json>& argument);
json ParseSerializedValue(const json& serialized);

}  // namespace vantrel::driver
