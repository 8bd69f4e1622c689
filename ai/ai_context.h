// The services a phase that calls the AI uses, handed down from the command
// that owns them: the client, the spend ledger, the progress display (whose
// phase the spend is counted under) and the clock the retries wait on. Every
// member is a reference: the command keeps the services alive while its
// work runs, and a test gives each part its own.
#pragma once

#include "support/progress.h"

namespace vantrel {

class Client;
class UsageLedger;
class RetryClock;

struct AiContext {
  Client& client;
  UsageLedger& ledger;
  Progress& progress;
  RetryClock& retry_clock;
};

}  // namespace vantrel
