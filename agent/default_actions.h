// The actions the test agent may choose from, each with the name the AI
// writes, the description it reads, its parameter model and what it does.
// The controller registers them in the order listed here.
#pragma once

#include <string>
#include <vector>

#include "agent/action_runner.h"

namespace vantrel {

RegisteredAction FailAction();    // ends the test as failed
RegisteredAction NoopAction();    // does nothing, counts as an action
RegisteredAction VerifyAction();  // asks the AI whether a statement holds
RegisteredAction WaitAction();    // pauses 0.5 to 3.0 seconds
RegisteredAction GoToUrlAction();
RegisteredAction GoBackAction();
RegisteredAction GoForwardAction();
RegisteredAction ScrollDownAction();  // by an amount or one viewport
RegisteredAction ScrollUpAction();
RegisteredAction ClickElementAction();
RegisteredAction InputTextAction();
RegisteredAction SendKeysAction();  // presses a comma-separated list of keys

// The keys send_keys presses, in order: the trimmed, non-empty pieces of
// keys between commas.
std::vector<std::string> KeysToPress(const std::string& keys);
// Whether the action of that name does something to the page; fail, noop,
// verify and wait leave it as it was. A name the agent does not know counts
// as acting: it is no evidence of an idle test.
bool ActsOnPage(const std::string& action_name);

}  // namespace vantrel
