// Generated personas and tester profiles: a short description turned by the
// AI into a full record (through the gen_persona.md / gen_tester.md prompt
// templates), normalised, with the caller's metadata merged in last.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ai/ai_context.h"
#include "support/json.h"
#include "support/log.h"
#include "support/task.h"

namespace vantrel {

inline constexpr const char* GEN_PERSONA_TEMPLATE = "gen_persona.md";
inline constexpr const char* GEN_TESTER_TEMPLATE = "gen_tester.md";

// What a generated record is made from.
struct RecordRequest {
  std::filesystem::path prompt_path;       // the prompt template
  std::string user_prompt_text;            // the user's short description
  std::vector<std::string> profile_names;  // the pictures the AI may pick from
  ordered_json metadata;                   // merged into the record last
  std::optional<std::string> custom_prompt;
  std::optional<std::string> global_prompt;
  AiContext ai;
};

// Raises "AI failed to generate a valid persona." unless the answer is an
// object with a non-empty interests list and a biography text.
Task<ordered_json> GenPersona(RecordRequest request, Log& log);

// Raises "AI failed to generate a valid tester." unless the answer is an
// object with a non-empty checks list and a prompt text.
Task<ordered_json> GenTester(RecordRequest request, Log& log);

}  // namespace vantrel
