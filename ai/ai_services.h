// The AI services one command owns: the client (created once the command
// has checked its options, see ai/auto_pick.h), the spend ledger and the
// retry clock. entry.cpp keeps them past the command's work, to print the
// statistics, a refused key and a spent budget when the command has ended.
#pragma once

#include <memory>

#include "ai/ai_context.h"
#include "ai/client.h"
#include "ai/retry_clock.h"
#include "ai/usage_ledger.h"

namespace vantrel {

struct AiServices {
  std::unique_ptr<Client> client;  // null while the command has created none
  UsageLedger ledger;
  TimerRetryClock retry_clock;

  // The context of the command's work, counted under progress's phases.
  // Raises when no client was created.
  AiContext ContextFor(Progress& progress);
};

}  // namespace vantrel
