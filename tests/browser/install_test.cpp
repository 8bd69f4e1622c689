/*
 * Tests the install folder setting, its listings, the Install and Uninstall entry points,
 * child-process error text, and the deadline on a driver CLI run. The fixture lays out a fake
 * install folder holding build folders, a stray file, a hidden folder and a name without a dash.
 * It also puts a fake channel executable in a private bin folder. Tests put that folder on PATH,
 * so listings and "already installed" decisions come only from this layout. Any case that would
 * reach the real installer finds no Node.js on that PATH and is expected to fail with that
 * message.
 */
#include "browser/install.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "browser/installer_process.h"
#include "support/event_loop.h"
#include "tests/browser/browser_test_support.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

// Runs a test with PATH replaced, so that channel commands and node are
// found only where the test says.
class SearchPath {
 public:
  // When PATH is unset the saved value is empty, so the destructor leaves PATH set to an empty
  // string rather than unset.
  explicit SearchPath(const std::string& path)
      : saved_(std::getenv("PATH") ? std::getenv("PATH") : "") {
    setenv("PATH", path.c_str(), 1);
  }
  ~SearchPath() { setenv("PATH", saved_.c_str(), 1); }

 private:
  std::string saved_;
};

// The owner gets read, write and execute bits, which is enough for the stub to be found as the
// chrome channel on the search path.
void MakeExecutable(const fs::path& path) {
  std::ofstream(path) << "#!/bin/sh\n";
  fs::permissions(path, fs::perms::owner_all);
}

class InstallTest : public ::testing::Test {
 protected:
  // The install path is set before the folders exist inside it. Entries that the listing tests
  // expect to be left out sit alongside real build folders: ".links-1", "nodash" and the webkit
  // file.
  void SetUp() override {
    root_ = folder_.path() / "browsers";
    SetInstallPath(root_);
    for (const char* build : {"chromium-1255", "firefox-1572", "ffmpeg-1013",
                              "chromium_headless_shell-1255", ".links-1", "nodash"}) {
      fs::create_directories(root_ / build);
    }
    std::ofstream(root_ / "webkit-2388");  // a file, not a build folder
    fs::create_directories(folder_.path() / "bin");
    MakeExecutable(folder_.path() / "bin" / "google-chrome");
  }

  testing::TempFolder folder_;
  fs::path root_;
};

// Setting the path creates every missing level and exports PLAYWRIGHT_BROWSERS_PATH. A regular
// file is refused with a message that starts with "Failed to set" and ends with the path on its
// own line. After the refusal the earlier path is still in effect.
TEST_F(InstallTest, SetInstallPathCreatesNestedFoldersAndRefusesFiles) {
  fs::path nested = folder_.path() / "a" / "b" / "c";
  SetInstallPath(nested);
  EXPECT_TRUE(fs::is_directory(nested));
  EXPECT_EQ(InstallPath(), nested);
  EXPECT_EQ(std::string(std::getenv("PLAYWRIGHT_BROWSERS_PATH")), nested.string());

  std::ofstream(folder_.path() / "file") << "x";
  try {
    SetInstallPath(folder_.path() / "file");
    FAIL() << "a regular file was accepted";
  } catch (const Error& e) {
    EXPECT_THAT(e.what(), ::testing::StartsWith("Failed to set"));
    EXPECT_THAT(e.what(), HasSubstr("not a directory"));
    EXPECT_THAT(e.what(), ::testing::EndsWith("\n" + (folder_.path() / "file").string()));
  }
  EXPECT_EQ(InstallPath(), nested);
}

// Only the chromium and firefox engines are kept, mapped to their revisions. ffmpeg, the headless
// shell, hidden folders, dashless names and plain files are dropped. Each channel entry pairs the
// channel name with the executable's full path found on PATH.
TEST_F(InstallTest, ListInstalledBrowsersKeepsEnginesAndDetectedChannels) {
  SearchPath path((folder_.path() / "bin").string());
  InstalledBrowsers installed = ListInstalledBrowsers();
  EXPECT_EQ(installed.browsers,
            (std::map<std::string, std::string>{{"chromium", "1255"}, {"firefox", "1572"}}));
  ASSERT_EQ(installed.channels.size(), 1u);
  EXPECT_EQ(installed.channels[0].first, "chrome");
  EXPECT_EQ(installed.channels[0].second, folder_.path() / "bin" / "google-chrome");
}

// Names are padded to 16 columns before "- ". For example, "chromium" (8 characters) gets 8
// spaces. "chromium_headless_shell" (23 characters) is longer than the pad, so "- " follows it
// directly. The five channels always follow in a fixed order, each with its path or "not
// installed".
TEST_F(InstallTest, BrowserListShowsEveryBuildFolderThenTheFiveChannels) {
  SearchPath path((folder_.path() / "bin").string());
  EXPECT_EQ(BrowserList(),
            (std::vector<std::string>{
                "chromium        - 1255",
                "chromium_headless_shell- 1255",
                "ffmpeg          - 1013",
                "firefox         - 1572",
                "Chrome (stable) - " + (folder_.path() / "bin" / "google-chrome").string(),
                "Chrome (beta)   - not installed",
                "MSEdge (stable) - not installed",
                "MSEdge (beta)   - not installed",
                "MSEdge (dev)    - not installed",
            }));
}

// Names that are already present print the skip line and finish without starting the installer.
// Forcing a present browser, or asking for one that is absent, reaches the installer and fails for
// lack of Node.js. An unknown name is refused before any of that happens.
TEST_F(InstallTest, InstallSkipsWhatIsPresentAndRefusesUnknownNames) {
  // Without node on the search path any installer run would fail.
  SearchPath path((folder_.path() / "bin").string());
  for (const char* present : {"chromium", "chrome"}) {
    CaptureStdout();
    RunToCompletion(Install(present));
    EXPECT_EQ(GetCapturedStdout(), std::string(present) + " already installed ... skipping.\n");
  }
  EXPECT_THAT([] { RunToCompletion(Install("chromium", {.force = true})); },
              ::testing::ThrowsMessage<Error>(HasSubstr("Node.js")));
  EXPECT_THAT([] { RunToCompletion(Install("webkit")); },
              ::testing::ThrowsMessage<Error>(HasSubstr("Node.js")));
  EXPECT_THAT([] { RunToCompletion(Install("opera")); },
              ::testing::ThrowsMessage<Error>(HasSubstr("invalid for install: opera")));
}

// With the root removed, both calls fail on the missing folder before doing anything else.
TEST_F(InstallTest, InstallAndUninstallNeedTheInstallFolder) {
  fs::remove_all(root_);
  for (auto* work :
       {+[] { RunToCompletion(Install("chromium")); }, +[] { RunToCompletion(Uninstall()); }}) {
    EXPECT_THAT(work,
                ::testing::ThrowsMessage<Error>(HasSubstr("requires an installation directory")));
  }
}

// Empty streams add no block. Each block's text is ended with a newline if it lacks one, and the
// stdout block gets one more. So "o1\n" becomes "o1\n\n", "o" becomes "o\n\n", and stderr "e1"
// becomes "e1\n". The what() text joins the command's arguments with spaces and adds the exit
// status.
TEST(ChildProcessErrorTest, AddsTheOutputBlocksTheChildWrote) {
  struct Case {
    std::string out, err, text;
  };
  const Case cases[] = {
      {"", "", "Failed."},
      {"o1\n", "", "Failed.\nSTDOUT:\no1\n\n"},
      {"", "e1", "Failed.\nSTDERR:\ne1\n"},
      {"o", "e", "Failed.\nSTDOUT:\no\n\nSTDERR:\ne\n"},
  };
  for (const auto& c : cases) {
    ChildProcessError error({"node", "cli.js"}, 1, c.out, c.err);
    EXPECT_EQ(DescribeChildProcessError(error, "Failed."), c.text);
    EXPECT_STREQ(error.what(), "Command 'node cli.js' returned non-zero exit status 1.");
  }
}

// The driver's own tool as the installer child: one that ends at once, and
// its browser server, which runs until stopped (on loopback, no browser).
TEST(RunDriverCliTest, AChildThatOutlivesTheDeadlineIsStoppedWithAnError) {
  // The version query ends at once with status 0, within the default deadline.
  const ProcessOutput version = RunToCompletion(RunDriverCli({"--version"}));
  EXPECT_EQ(version.status, 0);
  EXPECT_THAT(version.out, HasSubstr("Version"));

  EXPECT_THAT(
      [] {
        // The server never exits on its own, so the 3 s deadline expires. The error quotes the
        // argument list, and the child is stopped.
        RunToCompletion(RunDriverCli({"run-server", "--port", "0", "--host", "127.0.0.1"},
                                     std::chrono::seconds(3)));
      },
      ::testing::ThrowsMessage<Error>(::testing::AllOf(
          HasSubstr("run-server --port 0 --host 127.0.0.1) did not finish within 3 s"),
          ::testing::EndsWith("and was stopped."))));
}

}  // namespace
}  // namespace vantrel
