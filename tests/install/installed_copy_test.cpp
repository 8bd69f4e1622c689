// An installed copy as a packager makes it (`cmake --install --strip` into a
// fresh prefix): the packager's layout with nothing from the build tree, and
// the installed program runs a headless check of the fixture website with
// video, finding its data and the system ffmpeg from its own folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "support/json_write.h"
#include "tests/support/fake_ai_process.h"
#include "tests/support/fixture_site_process.h"
#include "tests/support/run_program.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

class InstalledCopyTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    prefix_ = std::make_unique<TempDir>();
    install_ =
        RunProgram(std::string(CMAKE_PROGRAM) +
                   " --install " VANTREL_BUILD_DIR " --strip --prefix " + Quoted(prefix_->path()));
  }
  static void TearDownTestSuite() { prefix_.reset(); }
  void SetUp() override { ASSERT_EQ(install_.status, 0) << install_.out << install_.err; }

  static fs::path Prefix() { return prefix_->path(); }
  static fs::path Program() { return Prefix() / "bin" / "vantrel"; }
  static fs::path Data() { return Prefix() / VANTREL_DATA_INSTALL_DIR; }

  static std::unique_ptr<TempDir> prefix_;
  static ProgramResult install_;
};

std::unique_ptr<TempDir> InstalledCopyTest::prefix_;
ProgramResult InstalledCopyTest::install_;

TEST_F(InstalledCopyTest, TheLayoutIsAPackagersWithNothingFromTheBuildTree) {
  EXPECT_TRUE(fs::is_regular_file(Program()));
  for (const char* part : {"static/templates", "static/prompts", "static/image_lists",
                           "driver/node_modules/playwright-core"}) {
    EXPECT_TRUE(fs::is_directory(Data() / part)) << part;
  }
  std::vector<std::string> build_files;
  for (const auto& entry : fs::recursive_directory_iterator(Prefix())) {
    const std::string name = entry.path().filename().string();
    if (name == "CMakeFiles" || name == "cmake_install.cmake" || name == "CMakeCache.txt")
      build_files.push_back(entry.path().string());
  }
  EXPECT_THAT(build_files, ::testing::IsEmpty());
  // Stripped: no debug information in the program.
  const ProgramResult sections = RunProgram("readelf -S --wide " + Quoted(Program()));
  ASSERT_EQ(sections.status, 0) << sections.err;
  EXPECT_THAT(sections.out, HasSubstr(".text"));
  EXPECT_THAT(sections.out, Not(HasSubstr(".debug_info")));
  // The driver's ffmpeg is the system's, linked at install time.
  std::vector<fs::path> ffmpegs;
  for (const auto& entry : fs::recursive_directory_iterator(Data() / "managed-browsers")) {
    if (entry.path().filename() == "ffmpeg-linux") ffmpegs.push_back(entry.path());
  }
  ASSERT_EQ(ffmpegs.size(), 1u);
  EXPECT_TRUE(fs::is_symlink(ffmpegs[0]));
  EXPECT_TRUE(fs::exists(ffmpegs[0])) << "the link leads to an ffmpeg";
}

// The installed copy's folder is not the user's: runs go to the user's data
// folder by default, as --data-dir's help says.
TEST_F(InstalledCopyTest, TheDefaultDataFolderIsTheUsersOwn) {
  TempDir home;
  const struct {
    std::string environment;
    fs::path data;
  } cases[] = {
      {"XDG_DATA_HOME=" + Quoted(home.path() / "xdg"), home.path() / "xdg" / "vantrel"},
      {"-u XDG_DATA_HOME", home.path() / ".local" / "share" / "vantrel"},
      {"XDG_DATA_HOME=relative", home.path() / ".local" / "share" / "vantrel"},
  };
  for (const auto& c : cases) {
    const ProgramResult help = RunProgram("env " + c.environment + " HOME=" + Quoted(home.path()) +
                                          " " + Quoted(Program()) + " sc -h");
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_THAT(help.out, HasSubstr("(default: \"" + c.data.string() + "\")")) << c.environment;
  }
}

TEST_F(InstalledCopyTest, TheInstalledProgramChecksTheFixtureSiteHeadlessWithVideo) {
  const ProgramResult version = RunProgram(Quoted(Program()) + " version");
  EXPECT_EQ(version.status, 0) << version.out << version.err;
  EXPECT_THAT(version.out, HasSubstr("0."));

  FixtureSiteProcess site;
  FakeAiProcess fake(ReadJsonFile(SITE_CHECK_SCENARIO));
  TempDir work;
  const fs::path data = work.path() / "runs";
  // Started from elsewhere, so nothing is found through the working folder.
  const ProgramResult run =
      RunProgram("cd " + Quoted(work.path()) +
                 " && env -u OPENAI_API_KEY -u GEMINI_API_KEY -u AZURE_OPENAI_API_KEY "
                 "-u GOOGLE_APPLICATION_CREDENTIALS -u PLAYWRIGHT_BROWSERS_PATH CI=1 "
                 "ANTHROPIC_API_KEY=sk-ant-demo ANTHROPIC_BASE_URL=" +
                 fake.base_url() + " " + Quoted(Program()) + " sc " + site.Url127() +
                 "/login.html --headless --browser-executable /usr/bin/chromium --app-name DemoApp "
                 "--data-dir " +
                 Quoted(data));
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_THAT(run.out + run.err, Not(HasSubstr("Video recording is off")));
  EXPECT_THAT(run.out + run.err, Not(HasSubstr("Executable doesn't exist")));
  std::vector<fs::path> videos, reports;
  for (const auto& entry : fs::recursive_directory_iterator(data)) {
    const fs::path extension = entry.path().extension();
    if (extension == ".webm" || extension == ".mp4") videos.push_back(entry.path());
    if (entry.path().filename() == "report.html") reports.push_back(entry.path());
  }
  EXPECT_FALSE(videos.empty()) << "the run recorded video through the installed ffmpeg";
  EXPECT_EQ(reports.size(), 1u) << run.out;
}

}  // namespace
}  // namespace vantrel::testing
