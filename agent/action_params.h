// The parameter models of the agent's actions. Each one checks the `params`
// object of an AI answer against its declared fields (an integer or number
// may arrive as text, undeclared keys are dropped, defaults are filled in)
// and describes the fields as JSON Schema for the system prompt.
#pragma once

#include <cstdint>
#include <optional>

#include "agent/action_runner.h"

namespace vantrel {

const ParamModel& ActionInput_ClickElement();  // index: integer
const ParamModel& ActionInput_Fail();          // text: text, default ""
const ParamModel& ActionInput_GoToUrl();       // url: text
const ParamModel& ActionInput_InputText();     // index: integer, text: text
const ParamModel& ActionInput_NoParams();      // anything, discarded
const ParamModel& ActionInput_Scroll();        // amount: integer or null, default null
const ParamModel& ActionInput_SendKeys();      // keys: text
const ParamModel& ActionInput_Verify();        // text: text
const ParamModel& ActionInput_Wait();          // wait_time_secs: number

// The integer a parameter value stands for (a whole number, or text of
// one), or nothing: how integer fields read the AI's values.
std::optional<std::int64_t> ParamInteger(const ordered_json& value);

}  // namespace vantrel
