// The first run on a machine, as a user makes it: `sc` takes Debian's
// Chromium from the PATH and says so, installs nothing unasked, and an
// unreachable page or a machine without a browser ends in one message a
// person can act on, with the run folder named and no half-written video.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/browser_server_process.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// An AI key whose service is never reached: the run ends before its first request.
std::string ScCommand(const std::string& url, const fs::path& data, const std::string& more) {
  return "env -u CHROME_PATH ANTHROPIC_API_KEY=sk-ant-unused ANTHROPIC_BASE_URL=http://127.0.0.1:" +
         std::to_string(testing::ClosedLoopbackPort()) + " " + more + " " VANTREL_BINARY " sc " +
         url + " --headless --quiet --data-dir '" + data.string() + "'";
}

std::vector<fs::path> FilesEndingIn(const fs::path& root, const std::string& ending) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.path().string().ends_with(ending)) found.push_back(entry.path());
  }
  return found;
}

TEST(FirstRunTest, AnUnreachablePageIsSaidPlainlyAndItsRunFolderNamed) {
  if (!fs::exists("/usr/bin/chromium")) GTEST_SKIP() << "Debian's chromium is not installed";
  testing::TempDir data;
  const std::string url = "http://127.0.0.1:" + std::to_string(testing::ClosedLoopbackPort()) + "/";
  const testing::ProgramResult result = testing::RunProgram(ScCommand(url, data.path(), ""));
  EXPECT_EQ(result.status, 3) << result.out << result.err;
  EXPECT_THAT(result.out, HasSubstr("Browser: /usr/bin/chromium (system Chromium)\n"));
  EXPECT_THAT(result.err, HasSubstr("ERROR: Could not open " + url + ": connection refused\n"));
  EXPECT_THAT(result.out + result.err, Not(HasSubstr("For assistance")))
      << "the support lines are for unexpected failures";
  EXPECT_THAT(result.out + result.err, Not(HasSubstr("Stack trace:")));

  const std::string folder_line = "Run folder: ";
  const std::size_t at = result.out.find(folder_line);
  ASSERT_NE(at, std::string::npos) << result.out;
  const std::string line = result.out.substr(at, result.out.find('\n', at) - at);
  EXPECT_THAT(line, HasSubstr(" (kept with its log, standard_checks.log)"));
  const fs::path run = line.substr(folder_line.size(), line.find(" (kept") - folder_line.size());
  EXPECT_TRUE(fs::is_regular_file(run / "standard_checks.log")) << run;
  EXPECT_TRUE(FilesEndingIn(data.path(), ".webm").empty()) << "the partial video is removed";
}

TEST(FirstRunTest, WithoutABrowserNothingIsInstalledAndTheWaysOutAreNamed) {
  testing::TempDir dir;
  // A PATH with node (the driver needs it) and no browser at all.
  const fs::path bin = dir.path() / "bin";
  fs::create_directories(bin);
  const testing::ProgramResult node = testing::RunProgram("command -v node");
  ASSERT_EQ(node.status, 0) << "node is needed to run the driver";
  fs::create_symlink(node.out.substr(0, node.out.find('\n')), bin / "node");
  const fs::path install = dir.path() / "browsers";
  const testing::ProgramResult result = testing::RunProgram(
      ScCommand("http://127.0.0.1:9/", dir.path() / "data", "PATH='" + bin.string() + "'") +
      " --disable-video-recording --browser-install-path '" + install.string() + "'");
  EXPECT_EQ(result.status, 3) << result.out << result.err;
  EXPECT_THAT(result.err, HasSubstr("ERROR: No chromium browser could be launched ("));
  for (const char* way : {"apt-get install chromium", "--browser-executable or CHROME_PATH",
                          "run 'vantrel browsers install chromium'", "add --install-browser"}) {
    EXPECT_THAT(result.err, HasSubstr(way));
  }
  EXPECT_THAT(result.out, Not(HasSubstr("installing its managed build")));
  EXPECT_TRUE(FilesEndingIn(install, "chrome").empty()) << "no browser was downloaded";
}

}  // namespace
}  // namespace vantrel
