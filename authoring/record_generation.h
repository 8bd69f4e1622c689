// Generated personas and tester profiles: a short description turned by the
// AI into a full record (through the gen_persona.md / gen_tester.md prompt
// templates), normalised, with the caller's metadata merged in last.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/event_loop.h"
#include "support/json.h"
#include "support/log.h"

namespace vantrel {

inline constexpr const char* GEN_PERSONA_TEMPLATE = "gen_persona.md";
inline constexpr const char* GEN_TESTER_TEMPLATE = "gen_tester.md";

// Raises "AI failed to generate a valid persona." unless the answer is an
// object with a non-empty interests list and a biography text.
Task<ordered_json> GenPersona(std::filesystem::path prompt_path, std::string user_prompt_text,
                              std::vector<std::string> profile_names, ordered_json metadata,
                              std::optional<std::string> global_prompt,
                              std::optional<std::string> custom_prompt, Log& log);

// Raises "AI failed to generate a valid tester." unless the answer is an
// object with a non-empty checks list and a prompt text.
Task<ordered_json> GenTester(std::filesystem::path prompt_path, std::string user_prompt_text,
                             std::vector<std::string> profile_names, ordered_json metadata,
                             std::optional<std::string> global_prompt,
                             std::optional<std::string> custom_prompt, Log& log);

}  // namespace vantrel
