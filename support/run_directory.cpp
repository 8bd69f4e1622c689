#include "support/run_directory.h"

namespace vantrel {

std::filesystem::path ScRunDirectory(const std::filesystem::path& data_dir,
                                     const std::string& team, const std::string& app_name,
                                     const std::string& start_time,
                                     const std::optional<std::string>& run_id,
                                     const std::string& label) {
  std::string time_level = run_id ? start_time + ":" + *run_id : start_time;
  return data_dir / team / app_name / time_level / "pages" / label;
}

std::filesystem::path PhaseRunDirectory(const std::filesystem::path& data_dir,
                                        const std::string& run_id) {
  return data_dir / run_id;
}

}  // namespace vantrel
