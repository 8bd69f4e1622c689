// Chooses the AI service and model from the AI option group, creates the
// client and installs it as "primary" (once per command, after the command
// has checked its options).
#pragma once

#include <string>
#include <utility>

#include "ai/client.h"
#include "support/options.h"

namespace vantrel {

// The client configuration that the options select (no client is created).
ClientOptions PickOptions(const AiOptions& ai_opts);

// Starts the command's usage ledger with the token budget and the price
// table (the static folder's, with the options' overrides), then creates and
// installs the primary client; returns (kind name, model name).
std::pair<std::string, std::string> AutoPick(const AiOptions& ai_opts, bool debug,
                                             HttpClientFactory http_factory = {});

}  // namespace vantrel
