// The report command, run as a user runs the built program; a stand-in
// opener on PATH records what a desktop browser would have been asked.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/json_write.h"
#include "support/run_lock.h"
#include "tests/support/report_fixtures.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const char* RUN_ID = "TEAM/APP/20260101_000000/pages/HOME";

struct ReportRun {
  TempDir data;
  TempDir bin;
  // A data folder whose name a shell would split and run: the opener must
  // still get the address as its one argument.
  fs::path data_dir = data.path() / "my runs;touch pwned";
  fs::path run = data_dir / "TEAM/APP/20260101_000000/pages/HOME";

  ReportRun() {
    WriteSavedPage(run, "http://127.0.0.1:9/");
    WriteJsonFile(run / "meta.json", {{"app_name", "APP"}, {"created", 1767225600.0}});
    WriteJsonFile(run / "issues_reviewed.json", ReviewedIssues({TestIssue("Low contrast", 4)}));
    const fs::path opener = bin.path() / "xdg-open";
    WriteFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" +
                          (bin.path() / "opened").string() + "\"\n");
    chmod(opener.c_str(), 0755);
  }

  // env: variables set for the run (DISPLAY, CI) on top of a clean desktop.
  ProgramResult Report(const std::string& env, const std::string& options) const {
    return RunProgram("env -u CI -u DISPLAY -u WAYLAND_DISPLAY PATH='" + bin.path().string() +
                      ":/usr/bin:/bin' " + env + " " VANTREL_BINARY " report --data-dir '" +
                      data_dir.string() + "' " + options);
  }
  bool Opened() const { return fs::exists(bin.path() / "opened"); }
};

TEST(ReportCommandTest, WritesTheRecordAndTheReportAndOpensABrowserOnlyWhenAsked) {
  ReportRun run;
  auto result =
      run.Report("DISPLAY=:99", std::string("--run-id ") + RUN_ID +
                                    " --target-name Shop --target-icon-url https://x.test/i.png");
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  const std::string address = "file://" + (run.run / "report.html").string();
  EXPECT_THAT(result.out, HasSubstr("Begin report generation.\nPreparing information.\n"
                                    "Generating report.\n"));
  EXPECT_THAT(result.out, HasSubstr("Report generation complete.\nReport: " + address + "\n"));
  EXPECT_FALSE(run.Opened());
  ordered_json record = ReadJsonFile(run.run / "report.json");
  EXPECT_EQ(record.size(), 14u);
  EXPECT_EQ(record["target_name"], "Shop");
  EXPECT_EQ(record["issues_per_page"][0]["bug_title"], "Low contrast");
  EXPECT_TRUE(ReadJsonFile(run.run / "meta.json").contains("report_time"));
  EXPECT_THAT(ReadFile(run.run / "report.html"), HasSubstr("Low contrast"));

  result = run.Report("DISPLAY=:99", std::string("--run-id ") + RUN_ID + " --open-in-browser");
  ASSERT_EQ(result.status, 0) << result.out;
  ASSERT_TRUE(run.Opened());
  EXPECT_EQ(ReadFile(run.bin.path() / "opened"), "1\n" + address + "\n");
  EXPECT_THAT(result.out, HasSubstr("Opening local report HTML in browser.\n"
                                    "Open report HTML complete.\n"));
  EXPECT_FALSE(fs::exists(run.data_dir / "pwned"));
}

// The folder sc printed ("Run folder: ...") is the run's handle too, as an
// absolute path or relative to where the user stands, inside the data folder.
TEST(ReportCommandTest, TheRunFolderAsPrintedIsAcceptedAsTheRunId) {
  ReportRun run;
  const std::string address = "file://" + (run.run / "report.html").string();
  const std::string relative = fs::path("my runs;touch pwned") / RUN_ID;
  const std::string report = "env -u CI -u DISPLAY " VANTREL_BINARY " report --data-dir '" +
                             run.data_dir.string() + "' --run-id ";
  for (const std::string& command :
       {report + "'" + run.run.string() + "'",
        "cd '" + run.data.path().string() + "' && " + report + "'" + relative + "'"}) {
    auto result = RunProgram(command);
    ASSERT_EQ(result.status, 0) << command << result.out << result.err;
    EXPECT_THAT(result.out, HasSubstr("Report: " + address + "\n"));
  }
  // A folder outside the data folder is no run of it.
  auto outside = RunProgram(report + "'" + run.bin.path().string() + "'");
  EXPECT_EQ(outside.status, 3) << outside.out << outside.err;
  EXPECT_THAT(outside.err, HasSubstr("Invalid run id (must be relative to the data folder)"));
}

// A phase working on the run (static checks writing the AI issues) holds it:
// the report waits for no half-written run, it is refused as every other
// command on that run is, and runs once the run is free.
TEST(ReportCommandTest, ARunThatAnotherCommandHoldsIsRefusedUntilItEnds) {
  ReportRun run;
  const std::string options = std::string("--run-id ") + RUN_ID;
  {
    const RunLock working_phase(run.run);
    const ProgramResult refused = run.Report("", options);
    EXPECT_EQ(refused.status, 3) << refused.out << refused.err;
    EXPECT_THAT(refused.err, HasSubstr("Another command is working on the run " + run.run.string() +
                                       "; start this one when it has ended."));
    EXPECT_FALSE(fs::exists(run.run / "report.html"));
    EXPECT_FALSE(fs::exists(run.run / "report.json"));
    EXPECT_FALSE(ReadJsonFile(run.run / "meta.json").contains("report_time"));
  }
  const ProgramResult after = run.Report("", options);
  ASSERT_EQ(after.status, 0) << after.out << after.err;
  EXPECT_TRUE(fs::exists(run.run / "report.html"));
  EXPECT_FALSE(fs::exists(run.run / RUN_LOCK_FILE));
}

TEST(ReportCommandTest, WithoutADisplayOrInCiTheAddressIsShownInstead) {
  ReportRun run;
  for (const char* env : {"", "DISPLAY=:99 CI=true"}) {
    auto result = run.Report(env, std::string("--run-id ") + RUN_ID + " --open-in-browser");
    ASSERT_EQ(result.status, 0) << result.out;
    EXPECT_FALSE(run.Opened()) << env;
    EXPECT_THAT(result.out,
                HasSubstr("the report is at: file://" + (run.run / "report.html").string()))
        << env;
  }
}

TEST(ReportCommandTest, BadRunsFailWithTheirMessages) {
  ReportRun run;
  const fs::path data = run.data_dir;
  fs::create_directories(data / "TEAM/noshot");
  page_data::Save(testing::PageDataOf({{"url", "http://127.0.0.1:9/"}}), data / "TEAM/noshot");
  fs::create_directories(data / "TEAM/dir/issues_reviewed.json");
  WriteSavedPage(data / "TEAM/dir", "http://127.0.0.1:9/");
  struct Case {
    std::string options;
    std::string message;
  };
  const Case cases[] = {
      {"", "No run_id was provided; required."},
      {"--run-id TEAM/none",
       "Path \"" + (data / "TEAM/none").string() +
           "\" not found or not a directory: " + (data / "TEAM/none").string()},
      {"--run-id TEAM/noshot", "Cannot generate report, scrape screenshot is missing: " +
                                   (data / "TEAM/noshot/screenshot.png").string()},
      {"--run-id TEAM/dir", "Attempting to load reviewed issues. Exists but is not a file: " +
                                (data / "TEAM/dir/issues_reviewed.json").string()},
  };
  for (const auto& c : cases) {
    auto result = run.Report("", c.options);
    EXPECT_EQ(result.status, 3) << c.options;
    EXPECT_THAT(result.err, HasSubstr("ERROR: " + c.message + "\n")) << c.options;
  }
}

}  // namespace
}  // namespace vantrel::testing
