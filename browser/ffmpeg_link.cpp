/*
 * Checks and repairs the ffmpeg build the driver runs for video recording. FfmpegRevision reads
 * the revision from the browsers.json beside the driver script, and FfmpegPath turns it into the
 * executable's expected path. From there, RestoreFfmpegLink links the ffmpeg found on PATH into
 * place, while VideoRecordingProblem asks FfmpegProblem whether the executable there runs.
 * VideoRecordingProblem keeps a process-wide cache keyed by install folder behind a mutex, so each
 * folder is probed and reported at most once.
 */
#include "browser/ffmpeg_link.h"

#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/process/v2/environment.hpp>
#include <boost/process/v2/process.hpp>
#include <boost/process/v2/stdio.hpp>
#include <boost/system/system_error.hpp>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>

#include "browser/driver/driver_process.h"
#include "support/errors.h"
#include "support/json.h"
#include "support/json_depth.h"

namespace vantrel {

namespace fs = std::filesystem;

// Only the first entry named "ffmpeg" with a string revision counts; entries of other shapes are
// skipped rather than rejected.
std::optional<std::string> FfmpegRevision(const fs::path& browsers_json) {
  std::ifstream file(browsers_json);
  if (!file) throw Error("Cannot read the driver's browser list: " + browsers_json.string());
  const json list = ParseJson<json>(file, browsers_json.string(), false);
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
  const fs::path target = FfmpegPath(install_folder, revision);
  const fs::path folder = target.parent_path();
  std::error_code error;
  // exists follows links, so a link to a missing file counts as absent and falls through to be
  // replaced, while a real file or a working link is left alone. The error_code overload turns a
  // stat failure into false instead of throwing.
  if (fs::exists(target, error)) return false;
  if (fs::is_symlink(fs::symlink_status(target, error))) fs::remove(target);
  // create_directories and create_symlink throw on failure; RestoreFfmpegLink catches that and
  // prints it as a warning.
  fs::create_directories(folder);
  fs::create_symlink(system_ffmpeg, target);
  return true;
}

void RestoreFfmpegLink(const fs::path& install_folder) {
#ifdef __linux__
  const auto system_ffmpeg = boost::process::v2::environment::find_executable("ffmpeg");
  // find_executable returns an empty path when no ffmpeg is on PATH; then nothing is linked and no
  // warning is printed.
  if (system_ffmpeg.empty()) return;
  try {
    const auto revision =
        FfmpegRevision(driver::DriverScriptPath().parent_path() / "browsers.json");
    if (revision) LinkSystemFfmpeg(install_folder, *revision, system_ffmpeg.string());
  } catch (const std::exception& error) {
    std::cerr << "WARNING: Could not link the system's ffmpeg for video recording: " << error.what()
              << std::endl;
  }
#else
  (void)install_folder;
#endif
}

fs::path FfmpegPath(const fs::path& install_folder, const std::string& revision) {
  return install_folder / ("ffmpeg-" + revision) / "ffmpeg-linux";
}

std::optional<std::string> FfmpegProblem(const fs::path& ffmpeg) {
  namespace bp = boost::process::v2;
  std::error_code error;
  if (!fs::exists(ffmpeg, error)) return "there is no ffmpeg at " + ffmpeg.string();
  // access checks the execute permission for this process's real user.
  if (access(ffmpeg.c_str(), X_OK) != 0) return ffmpeg.string() + " is not executable";
  try {
    boost::asio::io_context context;
    // Runs "ffmpeg -version" with all three standard streams on the null device, so its banner
    // never reaches the terminal. wait blocks until the child exits.
    bp::process child(context, ffmpeg, {"-version"}, bp::process_stdio{nullptr, nullptr, nullptr});
    const int status = child.wait();
    if (status != 0)
      return ffmpeg.string() + " -version ended with status " + std::to_string(status);
  } catch (const boost::system::system_error& failure) {
    return ffmpeg.string() + " does not start: " + failure.what();
  }
  return std::nullopt;
}

std::optional<std::string> VideoRecordingProblem() {
  const char* browsers_path = std::getenv("PLAYWRIGHT_BROWSERS_PATH");
  // Unset, the driver uses its own default folder: nothing to check here.
  if (!browsers_path || !*browsers_path) return std::nullopt;
  const fs::path install_folder = browsers_path;
  static std::mutex mutex;
  static std::map<fs::path, std::optional<std::string>> checked;
  // The lock is held through the whole probe, the ffmpeg run included. A second caller for the
  // same folder therefore waits, then reads the cached answer instead of probing and printing
  // again.
  const std::lock_guard lock(mutex);
  if (auto known = checked.find(install_folder); known != checked.end()) return known->second;

  std::optional<std::string> problem;
  std::string remedy;
  try {
    const auto revision =
        FfmpegRevision(driver::DriverScriptPath().parent_path() / "browsers.json");
    if (!revision) {
      problem = "the driver names no ffmpeg build";
    } else {
      const fs::path ffmpeg = FfmpegPath(install_folder, *revision);
      problem = FfmpegProblem(ffmpeg);
      // The remedy names the exact path. For example, revision "1011" under /opt/b gives ln -sf
      // /usr/bin/ffmpeg /opt/b/ffmpeg-1011/ffmpeg-linux.
      remedy = "link a working ffmpeg there (Debian's: ln -sf /usr/bin/ffmpeg " + ffmpeg.string() +
               ") to record videos";
    }
  } catch (const std::exception& failure) {
    // A browsers.json that cannot be read or parsed becomes the problem text, with no remedy
    // attached.
    problem = failure.what();
  }
  if (problem) {
    std::cerr << "Video recording is off: " << *problem << "; the run goes on without videos"
              << (remedy.empty() ? "" : "; " + remedy)
              << " (--disable-video-recording turns recording off without this line)." << std::endl;
  }
  // Absent results are cached too, so a working ffmpeg is run only once per folder.
  checked.emplace(install_folder, problem);
  return problem;
}

}  // namespace vantrel
