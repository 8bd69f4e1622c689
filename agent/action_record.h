// The record of one executor action, and its folder on disk.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "agent/action_runner.h"
#include "page/dom_node.h"
#include "page/page_data.h"
#include "support/json.h"
#include "support/log.h"

namespace vantrel {

inline constexpr const char* ACTION_INFO_FILE = "action_info.json";
inline constexpr const char* ACTION_SCREENSHOT_FILE = "action_screenshot.png";

// The record of one action (and of the initial snapshot).
// Where an action stands in its test: the step (number, text, type) and
// the action's own number.
struct ActionSlot {
  int step_num = 0;
  int action_num = 0;
  std::string step_text;
  std::string step_type;
};

struct AgentActionRecord {
  ordered_json action_convo;                     // the parsed action answer, or null
  std::optional<std::string> action_screenshot;  // PNG, base64
  std::optional<ActionResult> action_result;
  ordered_json ai_memory;  // text or null
  std::optional<NodeMap> node_map;
  std::optional<PageData> page_data;
  ordered_json step_done_convo;  // the parsed step answer, or null

  static AgentActionRecord Create(PageData page_data, ordered_json ai_memory = "");

  // Writes <steps_dir>/<slot.action_num>/ (page_data.json and
  // screenshot.png, action_screenshot.png, action_info.json). Each file is
  // tried on its own; false when any failed (each failure reported through
  // the log).
  bool Save(const std::filesystem::path& steps_dir, const ActionSlot& slot, Log& log) const;
};

// The action folders under <test_dir>/steps, in the order of their numbers
// (the first is the record of the page before any action); none when the
// folder is missing. Entries that are not numbered folders are left out.
std::vector<std::filesystem::path> ActionFolders(const std::filesystem::path& test_dir);

}  // namespace vantrel
