#include "agent/action_record.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "agent/case_folder.h"
#include "support/base64.h"
#include "support/errors.h"
#include "support/file_write.h"
#include "support/json_write.h"

namespace vantrel {
namespace {

// Runs write; a failure is reported with message and makes the result false.
template <typename Write>
bool Attempt(Write write, const char* message, Log& log) {
  try {
    write();
    return true;
  } catch (const std::exception& failure) {
    log.OnError({.msg = message, .exp = &failure, .trace_info = TraceOf(failure)});
    return false;
  }
}

}  // namespace

AgentActionRecord AgentActionRecord::Create(PageData page_data, ordered_json ai_memory) {
  AgentActionRecord data;
  data.node_map = GetMapping(page_data);
  data.page_data = std::move(page_data);
  data.ai_memory = std::move(ai_memory);
  return data;
}

bool AgentActionRecord::Save(const std::filesystem::path& steps_dir, const ActionSlot& slot,
                             Log& log) const {
  const std::filesystem::path dir = steps_dir / std::to_string(slot.action_num);
  std::error_code ignored;  // a folder that cannot be made fails each write below, which reports it
  std::filesystem::create_directories(dir, ignored);
  bool saved = true;
  if (page_data) {
    saved &= Attempt([&] { page_data::Save(*page_data, dir); }, "Failed to save page data.", log);
  }
  if (action_screenshot) {
    saved &= Attempt(
        [&] {
          WriteFileAtomically(dir / ACTION_SCREENSHOT_FILE, Base64Decode(*action_screenshot));
        },
        "Failed to save the action screenshot.", log);
  }
  saved &= Attempt(
      [&] {
        WriteJsonFile(
            dir / ACTION_INFO_FILE,
            {{"generation_conversation", action_convo},
             {"exec_result", action_result ? action_result->ToJson() : ordered_json(nullptr)},
             {"ai_memory", ai_memory},
             {"step_done_conversation", step_done_convo},
             {"step_num", slot.step_num},
             {"action_num", slot.action_num},
             {"step_text", slot.step_text},
             {"step_type", slot.step_type}});
      },
      "Failed to save JSON LLM response to get the next action.", log);
  return saved;
}

std::vector<std::filesystem::path> ActionFolders(const std::filesystem::path& test_dir) {
  std::map<unsigned long long, std::filesystem::path> numbered;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator(test_dir / TEST_STEPS_FOLDER, error)) {
    const std::string name = entry.path().filename().string();
    const bool all_digits =
        !name.empty() &&
        std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isdigit(c); });
    if (!entry.is_directory(error) || !all_digits || name.size() > 18) continue;
    numbered.emplace(std::stoull(name), entry.path());
  }
  std::vector<std::filesystem::path> folders;
  for (auto& [number, folder] : numbered) folders.push_back(std::move(folder));
  return folders;
}

}  // namespace vantrel
