#include "support/file_write.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "support/errors.h"
#include "tests/support/entry_names.h"
#include "tests/support/test_files.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

// Runs WriteFileAtomically in a child whose files may grow to limit bytes, as
// a nearly full disk allows; returns the error text it raised ("" for none).
std::string WriteUnderSizeLimit(const fs::path& path, const std::string& content, rlim_t limit) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_ends[0]);
    std::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of killing the child
    const rlimit size{limit, limit};
    setrlimit(RLIMIT_FSIZE, &size);
    std::string message;
    try {
      WriteFileAtomically(path, content);
    } catch (const FileWriteError& failure) {
      message = failure.what();
    }
    [[maybe_unused]] auto written = write(pipe_ends[1], message.data(), message.size());
    _exit(0);
  }
  close(pipe_ends[1]);
  std::string message;
  char buffer[512];
  for (ssize_t got; (got = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) {
    message.append(buffer, static_cast<std::size_t>(got));
  }
  close(pipe_ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return message;
}

TEST(FileWriteTest, ReplacesTheFileWholeAndLeavesNoTemporaryFile) {
  // The longest name the file system takes is written through a temporary
  // file as well.
  for (const std::string& name : {std::string("check_summary.json"), std::string(255, 'n')}) {
    SCOPED_TRACE(name);
    TempDir dir;
    const fs::path file = dir.path() / name;
    WriteFileAtomically(file, "first");
    WriteFileAtomically(file, std::string(100000, 'x'));
    EXPECT_EQ(ReadFile(file), std::string(100000, 'x'));
    EXPECT_EQ(EntryNames(dir.path()), (std::vector<std::string>{name}));
  }
}

TEST(FileWriteTest, AFailedWriteKeepsTheOldFileAndNamesTheFileAndTheFreeSpace) {
  TempDir dir;
  const fs::path file = dir.path() / "page_data.json";
  WriteFile(file, "{\"old\": true}");
  struct Case {
    const char* name;
    fs::path path;
    rlim_t limit;
    const char* reason;
  };
  const Case cases[] = {
      {"file-size limit", file, 8192, "File too large"},
      {"missing folder", dir.path() / "gone" / "page_data.json", RLIM_INFINITY,
       "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string message = WriteUnderSizeLimit(c.path, std::string(100000, 'x'), c.limit);
    EXPECT_THAT(message, HasSubstr("Failed to write " + c.path.string() + ": " + c.reason + " ("));
    EXPECT_THAT(message, MatchesRegex(".*\\([0-9.]+ (bytes|KB|MB|GB|TB) free on its disk\\)\\."));
    EXPECT_EQ(ReadFile(file), "{\"old\": true}");
    EXPECT_EQ(EntryNames(dir.path()), (std::vector<std::string>{"page_data.json"}));
  }
}

}  // namespace
}  // namespace vantrel::testing
