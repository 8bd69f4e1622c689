// Chooses the AI service and model from the AI option group and creates the
// command's client (once per command, after the command has checked its
// options). It is the first step of the command's work, on the command's one
// event loop: a model taken from the server's list is asked for there.
#pragma once

#include <string>
#include <utility>

#include "ai/ai_services.h"
#include "ai/client.h"
#include "support/options.h"
#include "support/task.h"

namespace vantrel {

// The client configuration that the options select (no client is created).
ClientOptions PickOptions(const AiOptions& ai_opts);

// Starts the command's usage ledger with the token budget and the price
// table (the static folder's, with the options' overrides), then creates the
// client into services, with its key checked and its model chosen
// (Client::CheckKeyAndModel); gives (kind name, model name).
Task<std::pair<std::string, std::string>> AutoPick(AiOptions ai_opts, bool debug,
                                                   AiServices& services,
                                                   HttpClientFactory http_factory = {});

}  // namespace vantrel
