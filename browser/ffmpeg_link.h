// Video recording needs the driver's ffmpeg build at
// <install folder>/ffmpeg-<revision>/ffmpeg-linux. Machines that cannot
// download it use the system's ffmpeg there instead (the build and
// scripts/setup link it); the driver's installer removes that link on every
// install and uninstall, so the browser layer puts it back afterwards.
// Where no usable ffmpeg is there, sessions record no video and say why.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vantrel {

// The ffmpeg revision named by the driver's browsers.json; none when the file
// names no ffmpeg. Raises Error for a file that cannot be read as one.
std::optional<std::string> FfmpegRevision(const std::filesystem::path& browsers_json);

// Links system_ffmpeg in as install_folder's ffmpeg of that revision unless a
// managed copy is there (a dangling link is replaced). True when it linked.
bool LinkSystemFfmpeg(const std::filesystem::path& install_folder, const std::string& revision,
                      const std::filesystem::path& system_ffmpeg);

// LinkSystemFfmpeg with the driver's revision and the ffmpeg on PATH, when
// there is one (Linux only). Never raises: a failure is a warning line, as the
// install or uninstall it follows has done its work.
void RestoreFfmpegLink(const std::filesystem::path& install_folder);

// The ffmpeg the driver runs for video recording from that install folder.
std::filesystem::path FfmpegPath(const std::filesystem::path& install_folder,
                                 const std::string& revision);

// Why ffmpeg cannot record video: it is missing, is not executable, or
// `ffmpeg -version` fails. None when it runs.
std::optional<std::string> FfmpegProblem(const std::filesystem::path& ffmpeg);

// Why the local driver cannot record video: FfmpegProblem of the ffmpeg it
// will use (in $PLAYWRIGHT_BROWSERS_PATH, at the driver's revision), checked
// once per process and folder. The first time a folder has a problem, prints
// "Video recording is off: <reason>; <how to turn it on>" to standard error.
std::optional<std::string> VideoRecordingProblem();

}  // namespace vantrel
