#include "browser/ffmpeg_link.h"

#include <boost/process/v2/environment.hpp>
#include <fstream>
#include <iostream>

#include "browser/driver/driver_process.h"
#include "support/errors.h"
#include "support/json.h"

namespace vantrel {

namespace fs = std::filesystem;

std::optional<std::string> FfmpegRevision(const fs::path& browsers_json) {
  std::ifstream file(browsers_json);
  if (!file) throw Error("Cannot read the driver's browser list: " + browsers_json.string());
  const json list = json::parse(file, nullptr, false);
  if (!list.is_object() || !list.contains("browsers") || !list["browsers"].is_array()) {
    throw Error("The driver's browser list holds no \"browsers\" list: " + browsers_json.string());
  }
  for (const auto& browser : list["browsers"]) {
    if (browser.is_object() && browser.value("name", "") == "ffmpeg" &&
        browser.contains("revision") && browser["revision"].is_string()) {
      return browser["revision"].get<std::string>();
    }
  }
  return std::nullopt;
}

bool LinkSystemFfmpeg(const fs::path& install_folder, const std::string& revision,
                      const fs::path& system_ffmpeg) {
  const fs::path folder = install_folder / ("ffmpeg-" + revision);
  const fs::path target = folder / "ffmpeg-linux";
  std::error_code error;
  if (fs::exists(target, error)) return false;
  if (fs::is_symlink(fs::symlink_status(target, error))) fs::remove(target);
  fs::create_directories(folder);
  fs::create_symlink(system_ffmpeg, target);
  return true;
}

void RestoreFfmpegLink(const fs::path& install_folder) {
#ifdef __linux__
  const auto system_ffmpeg = boost::process::v2::environment::find_executable("ffmpeg");
  if (system_ffmpeg.empty()) return;
  try {
    const auto revision =
        FfmpegRevision(driver::DriverScriptPath().parent_path() / "browsers.json");
    if (revision) LinkSystemFfmpeg(install_folder, *revision, system_ffmpeg.string());
  } catch (const std::exception& error) {
    std::cout << "WARNING: Could not link the system's ffmpeg for video recording: " << error.what()
              << std::endl;
  }
#else
  (void)install_folder;
#endif
}

}  // namespace vantrel
