// Shared pieces of the AI tests: tiny image payloads, the services the
// request layer reads beside a client, and running a coroutine to completion.
#pragma once

#include <cstdlib>
#include <memory>

#include "ai/ai_context.h"
#include "ai/client.h"
#include "ai/usage_ledger.h"
#include "support/event_loop.h"
#include "support/progress.h"
#include "tests/support/no_retry_waits.h"
#include "tests/support/scripted_http_client.h"

namespace vantrel::testing {

// Base64 of a 2 x 2 px PNG and JPEG: small pictures go to the services as they are.
inline constexpr const char* PNG_B64 =
    "iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAACXBIWXMAAAABAAAAAQBPJcTWAAAAEElEQVR4nGP4y8AA"
    "RAwQCgAfrgP19hgqWQAAAABJRU5ErkJggg==";
inline constexpr const char* JPEG_B64 =
    "/9j/4AAQSkZJRgABAgAAAQABAAD//gAQTGF2YzU5LjM3LjEwMAD/2wBDAAgEBAQEBAUFBQUFBQYGBgYGBgYGBgYGBgYH"
    "BwcICAgHBwcGBgcHCAgICAkJCQgICAgJCQoKCgwMCwsODg4RERT/xABMAAEBAAAAAAAAAAAAAAAAAAAABgEBAQAAAAAA"
    "AAAAAAAAAAAABgcQAQAAAAAAAAAAAAAAAAAAAAARAQAAAAAAAAAAAAAAAAAAAAD/wAARCAACAAIDASIAAhEAAxEA/9oADA"
    "MBAAIRAxEAPwCLAFF/f//Z";

// What the request layer reads beside a test's client: a ledger of its own,
// a display that shows nothing and retries that do not wait.
struct RequestServices {
  UsageLedger ledger;
  QuietProgress progress;
  NoRetryWaits retry_clock;

  AiContext For(Client& client) { return {client, ledger, progress, retry_clock}; }
};

inline ClientOptions KeyOptions(ProviderKind kind, std::string model, std::string key,
                                bool record_usage = true) {
  ClientOptions config;
  config.kind = kind;
  config.model_name = std::move(model);
  config.api_key = std::move(key);
  config.record_usage = record_usage;
  if (kind == ProviderKind::kAzureOpenAI) {
    config.azure = AzureOptions{"prod-gpt4o", "https://contoso.openai.azure.com", "2024-10-21"};
  }
  return config;
}

// Clears the base-address overrides so the real service addresses are used.
inline void UnsetServiceOverrides() {
  for (const char* name : {"ANTHROPIC_BASE_URL", "OPENAI_BASE_URL", "GOOGLE_GEMINI_BASE_URL",
                           "GOOGLE_VERTEX_BASE_URL", "GOOGLE_OAUTH_TOKEN_URL"}) {
    unsetenv(name);
  }
}

}  // namespace vantrel::testing
