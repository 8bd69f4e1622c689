// The parameter models of the agent's actions. Each one checks the `params`
// object of an AI answer against its declared fields (an integer or number
// may arrive as text, undeclared keys are dropped, defaults are filled in)
// and describes the fields as JSON Schema for the system prompt.
#pragma once

#include <cstdint>
#include <optional>

#include "agent/action_runner.h"

namespace vantrel {

const ParamModel& ClickElementParams();  // index: integer
const ParamModel& FailParams();          // text: text, default ""
const ParamModel& GoToUrlParams();       // url: text
const ParamModel& InputTextParams();     // index: integer, text: text
const ParamModel& NoParams();            // anything, discarded
const ParamModel& ScrollParams();        // amount: integer or null, default null
const ParamModel& SendKeysParams();      // keys: text
const ParamModel& VerifyParams();        // text: text
const ParamModel& WaitParams();          // wait_time_secs: number

// The integer a parameter value stands for (a whole number, or text of
// one), or nothing: how integer fields read the AI's values.
std::optional<std::int64_t> ParamInteger(const ordered_json& value);

}  // namespace vantrel
