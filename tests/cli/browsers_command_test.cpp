// The `browsers` command run as a user runs it: the built program, a
// temporary install folder, and the driver's real installer pointed at a
// closed loopback port, so nothing leaves the machine.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/json.h"
#include "tests/support/run_program.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Each run's output begins with an introduction ending in this text, and tests compare only what
// follows it.
const std::string INTRO_END = "help you test your website!\n\n";

std::string AfterIntro(const std::string& out) {
  size_t end = out.find(INTRO_END);
  // Output without the introduction is returned whole, so a comparison then fails on the full
  // text.
  return end == std::string::npos ? out : out.substr(end + INTRO_END.size());
}

void WriteScript(const fs::path& path, const std::string& body) {
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  // owner_all gives the owner read, write and execute and removes every other permission, which is
  // enough for the shell to run the script.
  fs::permissions(path, fs::perms::owner_all);
}

// A loopback port that nothing listens on: bound once, then released.
int ClosedLoopbackPort() {
  // The zeroed address has port 0, so bind takes a free port and getsockname reads which one;
  // after close nothing listens there, so a connection to it is refused.
  int sock = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
  close(sock);
  return ntohs(address.sin_port);
}

TEST(BrowsersCommandTest, WithoutASubcommandItSaysWhatItNeedsAndEndsNormally) {
  auto result = testing::RunProgram(std::string(VANTREL_BINARY) + " browsers");
  // A missing subcommand still exits with status 0.
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(AfterIntro(result.out),
            "browsers command requires subcommand: install, list, or uninstall\n");
}

TEST(BrowsersCommandTest, ListShowsBuildFoldersThenChannels) {
  testing::TempDir dir;
  fs::path root = dir.path() / "browsers";
  // Only name-revision folders are listed: the dot folder and the one without a dash are left out,
  // and chromium is listed before firefox though it was created after it.
  for (const char* build : {"firefox-1572", "chromium-1255", ".hidden-1", "nodash"}) {
    fs::create_directories(root / build);
  }
  fs::create_directories(dir.path() / "bin");
  WriteScript(dir.path() / "bin" / "microsoft-edge-dev", "exit 0");
  auto list = [&](const std::string& env) {
    // PATH holds only the temporary bin folder and CHROME_PATH is removed, so the only browsers
    // found are the scripts written there.
    return testing::RunProgram("env -u CHROME_PATH PATH='" + (dir.path() / "bin").string() + "' " +
                               env + " " + VANTREL_BINARY +
                               " browsers list --browser-install-path '" + root.string() + "'");
  };
  auto result = list("");
  EXPECT_EQ(result.status, 0) << result.err;
  const std::string system_line =
      "System browser (used when no browser is named and no chromium build is installed):\n    ";
  // Channels come in a fixed order after the builds, each with a found path or "not installed";
  // the fake microsoft-edge-dev is found on PATH.
  EXPECT_EQ(AfterIntro(result.out),
            "Installed targets:\n"
            "    chromium        - 1255\n"
            "    firefox         - 1572\n"
            "    Chrome (stable) - not installed\n"
            "    Chrome (beta)   - not installed\n"
            "    MSEdge (stable) - not installed\n"
            "    MSEdge (beta)   - not installed\n"
            "    MSEdge (dev)    - " +
                (dir.path() / "bin" / "microsoft-edge-dev").string() + "\n" + system_line +
                "none found; install Debian's chromium or set CHROME_PATH\n");

  // The system browser it would use: CHROME_PATH first, then chromium on the PATH.
  WriteScript(dir.path() / "bin" / "chromium", "exit 0");
  // With both present, CHROME_PATH wins over the chromium on the PATH, and each line names where
  // the browser came from.
  WriteScript(dir.path() / "chrome-here", "exit 0");
  EXPECT_THAT(list("").out, HasSubstr(system_line + (dir.path() / "bin" / "chromium").string() +
                                      " (system Chromium)\n"));
  EXPECT_THAT(list("CHROME_PATH='" + (dir.path() / "chrome-here").string() + "'").out,
              HasSubstr(system_line + (dir.path() / "chrome-here").string() + " (CHROME_PATH)\n"));
}

// The driver's ffmpeg revision, as the build read it for its link.
std::string DriverFfmpegRevision() {
  // browsers.json sits in the driver folder next to the built program. The revision of the entry
  // named ffmpeg is returned, or an empty string when there is no such entry.
  std::ifstream file(fs::path(VANTREL_BINARY).parent_path() / "driver" / "node_modules" /
                     "playwright-core" / "browsers.json");
  const json list = json::parse(file);
  for (const auto& browser : list["browsers"]) {
    if (browser["name"] == "ffmpeg") return browser["revision"];
  }
  return "";
}

// Video recording needs the system ffmpeg linked into the install folder;
// the driver's installer removes that link, the command puts it back.
void ExpectSystemFfmpegLinked(const fs::path& root) {
  const fs::path link = root / ("ffmpeg-" + DriverFfmpegRevision()) / "ffmpeg-linux";
  // is_symlink checks the link itself and exists follows it, so together they need a link whose
  // target is present.
  EXPECT_TRUE(fs::is_symlink(link)) << link;
  EXPECT_TRUE(fs::exists(link)) << link;
}

bool HasSystemFfmpeg() { return std::system("command -v ffmpeg >/dev/null") == 0; }

TEST(BrowsersCommandTest, AFailedDownloadIsReportedWithTheInstallerOutputAndLeavesNoBuild) {
  testing::TempDir dir;
  fs::path root = dir.path() / "browsers";
  // The installer's system-package step would reach Debian's mirrors:
  // apt-get (and sudo, for non-root runs) only say what they were asked.
  fs::path bin = dir.path() / "bin";
  fs::create_directories(bin);
  // The fake apt-get writes a marker file when called, and the fake sudo drops a leading "--" and
  // runs the rest, so any package step stays local and leaves a trace.
  WriteScript(bin / "apt-get", "echo \"apt-get $* (not run by the test)\" | tee '" +
                                   (dir.path() / "apt-get-called").string() + "'");
  WriteScript(bin / "sudo", "[ \"$1\" = -- ] && shift; exec \"$@\"");
  // The download host points at the closed port, so the fetch fails with ECONNREFUSED, and timeout
  // bounds the whole run at 120 seconds.
  std::string command =
      "PATH='" + bin.string() + "':\"$PATH\" PLAYWRIGHT_DOWNLOAD_HOST=http://127.0.0.1:" +
      std::to_string(ClosedLoopbackPort()) + " timeout 120 " + VANTREL_BINARY +
      " browsers install chromium --browser-install-path '" + root.string() + "' --debug";
  auto result = testing::RunProgram(command);
  // A failed install still exits with status 0; the failure shows only on stderr, with the
  // installer's output and a stack trace.
  EXPECT_EQ(result.status, 0) << result.err;
  const std::string& err = result.err;
  EXPECT_THAT(err, HasSubstr("Failed to install browser: chromium\n"));
  EXPECT_THAT(err, HasSubstr("Error details: Error during browser installation: chromium\n"));
  EXPECT_THAT(err, HasSubstr("\nSTDERR:\n"));
  EXPECT_THAT(err, HasSubstr("ECONNREFUSED"));
  EXPECT_THAT(err, HasSubstr("Stack trace:"));
  EXPECT_THAT(result.out + err, ::testing::Not(HasSubstr("installation complete")));
  EXPECT_FALSE(fs::exists(dir.path() / "apt-get-called"))
      << "system packages change only with --with-deps";
  const std::string ffmpeg_link_folder = "ffmpeg-" + DriverFfmpegRevision();
  // After the failure, only dot-prefixed entries and the ffmpeg link folder may remain in the
  // install folder.
  for (const auto& entry : fs::directory_iterator(root)) {
    const std::string name = entry.path().filename().string();
    if (name == ffmpeg_link_folder) continue;
    EXPECT_EQ(name[0], '.') << "left behind: " << entry.path();
  }
  // The link is checked only where a system ffmpeg exists for it to point at.
  if (HasSystemFfmpeg()) ExpectSystemFfmpegLinked(root);
}

TEST(BrowsersCommandTest, UninstallRemovesEveryBuildFolder) {
  testing::TempDir dir;
  fs::path root = dir.path() / "browsers";
  for (const char* build : {"firefox-1572", "chromium-1255"}) fs::create_directories(root / build);
  auto result = testing::RunProgram(std::string(VANTREL_BINARY) +
                                    " browsers uninstall --debug --browser-install-path '" +
                                    root.string() + "'");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(AfterIntro(result.out),
            "Removed the managed browser builds of " + root.string() + ".\n");
  EXPECT_FALSE(fs::exists(root / "firefox-1572"));
  EXPECT_FALSE(fs::exists(root / "chromium-1255"));
}

TEST(BrowsersCommandTest, UninstallPutsTheSystemFfmpegLinkBack) {
  if (!HasSystemFfmpeg()) GTEST_SKIP() << "no system ffmpeg to link";
  // An empty revision would give a wrong link folder name, so the test stops there.
  ASSERT_FALSE(DriverFfmpegRevision().empty());
  testing::TempDir dir;
  fs::path root = dir.path() / "browsers";
  const fs::path link = root / ("ffmpeg-" + DriverFfmpegRevision()) / "ffmpeg-linux";
  fs::create_directories(link.parent_path());
  // The link exists before uninstall and must still exist, pointing at an existing ffmpeg, once
  // uninstall has removed the builds.
  fs::create_symlink("/usr/bin/ffmpeg", link);
  fs::create_directories(root / "chromium-1255");
  auto result =
      testing::RunProgram(std::string(VANTREL_BINARY) +
                          " browsers uninstall --browser-install-path '" + root.string() + "'");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_FALSE(fs::exists(root / "chromium-1255"));
  ExpectSystemFfmpegLinked(root);
}

TEST(BrowsersCommandTest, InstallRefusesUnknownNamesAsAUsageError) {
  auto result = testing::RunProgram(std::string(VANTREL_BINARY) + " browsers install opera");
  // An unknown browser name is a usage error with exit status 2, and stderr names it.
  EXPECT_EQ(result.status, 2);
  EXPECT_THAT(result.err, HasSubstr("opera"));
}

}  // namespace
}  // namespace vantrel
