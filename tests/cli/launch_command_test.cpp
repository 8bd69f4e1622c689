// `vantrel launch` run as a user runs it, headless through the configuration
// file, with Debian's Chromium against the fixture website: it waits until
// the page is gone, and a stop signal leaves none of its child processes.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <thread>

#include "tests/support/fixture_site_process.h"
#include "tests/support/process_tree.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::Descendants;
using ::testing::HasSubstr;
using testing::ProcessInfo;

class LaunchCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists("/usr/bin/chromium")) GTEST_SKIP() << "Debian's chromium is not installed";
    testing::WriteFile(dir_.path() / "cfg.json", R"({"browser_cfg": {"headless": true}})");
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // Starts `vantrel launch <url>` and waits until it says the page is open.
  void Launch(const std::string& url) {
    std::string out = (dir_.path() / "out").string();
    std::string cfg = (dir_.path() / "cfg.json").string();
    std::string install = (dir_.path() / "browsers").string();
    std::vector<std::string> words = {VANTREL_BINARY,
                                      "launch",
                                      url,
                                      "--cfg",
                                      cfg,
                                      "--browser-executable",
                                      "/usr/bin/chromium",
                                      "--browser-install-path",
                                      install};
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    ASSERT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    for (auto deadline = std::chrono::steady_clock::now() + 60s;
         std::chrono::steady_clock::now() < deadline;) {
      if (Output().find("Opened " + url) != std::string::npos) return;
      if (waitpid(pid_, &status_, WNOHANG) == pid_) {
        pid_ = -1;
        FAIL() << "launch ended early: " << Output();
      }
      std::this_thread::sleep_for(100ms);
    }
    FAIL() << "the page did not open in time: " << Output();
  }

  std::string Output() const { return testing::ReadFile(dir_.path() / "out"); }

  // Waits for the program to end; its exit status, or -1 when it did not end in time.
  int WaitForExit(std::chrono::seconds limit) {
    for (auto deadline = std::chrono::steady_clock::now() + limit;
         std::chrono::steady_clock::now() < deadline;) {
      if (waitpid(pid_, &status_, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
      }
      std::this_thread::sleep_for(100ms);
    }
    return -1;
  }

  static std::vector<pid_t> StillRunning(const std::map<pid_t, ProcessInfo>& recorded) {
    std::vector<pid_t> running;
    for (auto deadline = std::chrono::steady_clock::now() + 10s;;) {
      running.clear();
      for (const auto& [pid, info] : recorded) {
        if (testing::StillRunning(pid, info)) running.push_back(pid);
      }
      if (running.empty() || std::chrono::steady_clock::now() > deadline) return running;
      std::this_thread::sleep_for(100ms);
    }
  }

  testing::TempDir dir_;
  testing::FixtureSiteProcess site_;
  pid_t pid_ = -1;
  int status_ = 0;
};

TEST_F(LaunchCommandTest, ReturnsWhenTheBrowserGoesAwayWithThePage) {
  const std::string url = site_.Url127() + "/login.html";
  ASSERT_NO_FATAL_FAILURE(Launch(url));
  auto children = Descendants(pid_);
  // The browser's main process is the driver's child; ending it closes the page.
  pid_t browser = 0;
  for (const auto& [pid, info] : children) {
    if (info.name == "chromium" && children.count(info.parent) &&
        children.at(info.parent).name == "node")
      browser = pid;
  }
  ASSERT_NE(browser, 0) << "no browser among the launch's child processes";
  kill(browser, SIGTERM);
  EXPECT_EQ(WaitForExit(30s), 0) << Output();
  EXPECT_THAT(StillRunning(children), ::testing::IsEmpty());
}

TEST_F(LaunchCommandTest, SigintClosesTheSessionAndLeavesNoChildProcess) {
  const std::string url = site_.UrlLocalhost() + "/long-page.html?visit=1";
  ASSERT_NO_FATAL_FAILURE(Launch(url));
  auto children = Descendants(pid_);
  ASSERT_GE(children.size(), 2u) << "the driver and the browser should be running";
  kill(pid_, SIGINT);
  EXPECT_EQ(WaitForExit(30s), 0) << Output();
  EXPECT_THAT(Output(), HasSubstr("Stopped by a signal; the browser was closed."));
  EXPECT_THAT(StillRunning(children), ::testing::IsEmpty());
}

TEST_F(LaunchCommandTest, AnAddressTheBrowserRefusesFailsTheCommand) {
  auto result =
      testing::RunProgram(std::string(VANTREL_BINARY) + " launch not-a-url --cfg '" +
                          (dir_.path() / "cfg.json").string() +
                          "' --browser-executable /usr/bin/chromium --browser-install-path '" +
                          (dir_.path() / "browsers").string() + "'");
  EXPECT_EQ(result.status, 3) << result.out << result.err;
  EXPECT_THAT(result.err, HasSubstr("ERROR: "));
  EXPECT_THAT(result.err, HasSubstr("invalid URL"));
}

}  // namespace
}  // namespace vantrel
