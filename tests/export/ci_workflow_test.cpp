// The example GitHub Actions workflow parses as YAML and has the shape the
// README promises: a job matrix over URLs that installs with the setup
// script, runs the check script on its URL, and hands the files it leaves
// to the artifact, code-scanning and test-report steps; and a site split
// into a matrix of shards whose site runs one job merges.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/json.h"
#include "tests/export/result_validators.h"

namespace vantrel::testing {
namespace {

using ::testing::HasSubstr;

constexpr const char* WORKFLOW = EXAMPLES_DIR "/github-actions/vantrel.yml";

// The workflow as JSON, through Debian's PyYAML.
ordered_json Workflow() {
  const ProgramResult parsed = RunProgram(
      std::string(PYTHON3_PROGRAM) +
      " -c 'import json, sys, yaml; json.dump(yaml.safe_load(open(sys.argv[1])), sys.stdout)' " +
      Quoted(WORKFLOW));
  EXPECT_EQ(parsed.status, 0) << parsed.err;
  return ordered_json::parse(parsed.out);
}

// The steps that use an action, by the action's name without its version.
const ordered_json* StepUsing(const ordered_json& steps, const std::string& action) {
  for (const auto& step : steps) {
    if (step.value("uses", "").starts_with(action + "@")) return &step;
  }
  return nullptr;
}

TEST(CiWorkflowTest, AMatrixOfUrlsEachCheckedAndUploaded) {
  const ordered_json workflow = Workflow();
  ASSERT_TRUE(workflow.contains("jobs"));
  ASSERT_TRUE(workflow["jobs"].contains("site-check"));
  const ordered_json& job = workflow["jobs"]["site-check"];
  EXPECT_EQ(job["container"], "debian:12");
  const ordered_json& urls = job["strategy"]["matrix"]["url"];
  ASSERT_TRUE(urls.is_array());
  EXPECT_GE(urls.size(), 2u);
  for (const auto& url : urls) EXPECT_TRUE(url.get<std::string>().starts_with("https://"));
  EXPECT_EQ(job["strategy"]["fail-fast"], false);  // one failing URL must not cancel the others
  EXPECT_EQ(job["env"]["URL"], "${{ matrix.url }}");
  EXPECT_EQ(workflow["permissions"]["security-events"], "write");

  const ordered_json& steps = job["steps"];
  std::string runs;
  for (const auto& step : steps) runs += step.value("run", "") + "\n";
  EXPECT_THAT(runs, HasSubstr("bash scripts/setup\n"));
  // The URL reaches the shell as a variable, never pasted into the script.
  EXPECT_THAT(runs,
              HasSubstr("bash examples/github-actions/check-url.sh \"$URL\" vantrel-results\n"));
  EXPECT_THAT(runs, ::testing::Not(HasSubstr("${{ matrix.url }}")));

  ASSERT_NE(StepUsing(steps, "actions/checkout"), nullptr);
  const ordered_json* artifact = StepUsing(steps, "actions/upload-artifact");
  ASSERT_NE(artifact, nullptr);
  EXPECT_EQ((*artifact)["with"]["path"], "vantrel-results/");
  EXPECT_EQ((*artifact)["if"], "always()");
  const ordered_json* sarif = StepUsing(steps, "github/codeql-action/upload-sarif");
  ASSERT_NE(sarif, nullptr);
  EXPECT_EQ((*sarif)["with"]["sarif_file"], "vantrel-results/results.sarif");
  EXPECT_THAT((*sarif)["with"]["category"].get<std::string>(), HasSubstr("steps.results.outputs"));
  const ordered_json* junit = StepUsing(steps, "mikepenz/action-junit-report");
  ASSERT_NE(junit, nullptr);
  EXPECT_EQ((*junit)["with"]["report_paths"], "vantrel-results/junit.xml");
  // A failed gate fails the check step; the results are shown all the same.
  EXPECT_THAT((*sarif)["if"].get<std::string>(), HasSubstr("always()"));
  EXPECT_THAT((*junit)["if"].get<std::string>(), HasSubstr("always()"));
}

std::string Runs(const ordered_json& job) {
  std::string runs;
  for (const auto& step : job["steps"]) runs += step.value("run", "") + "\n";
  return runs;
}

TEST(CiWorkflowTest, ASiteIsDiscoveredCheckedInShardsAndMergedWithItsResultFiles) {
  const ordered_json workflow = Workflow();
  const ordered_json& jobs = workflow["jobs"];
  ASSERT_TRUE(jobs.contains("discover") && jobs.contains("site-shard") &&
              jobs.contains("site-merge"));
  EXPECT_THAT(Runs(jobs["discover"]), HasSubstr("vantrel discover \"$SITE_URL\" --out pages.json"));
  ASSERT_NE(StepUsing(jobs["discover"]["steps"], "actions/upload-artifact"), nullptr);

  const ordered_json& shard = jobs["site-shard"];
  EXPECT_EQ(shard["needs"], "discover");
  EXPECT_EQ(shard["strategy"]["fail-fast"], false);
  const ordered_json& shards = shard["strategy"]["matrix"]["shard"];
  ASSERT_TRUE(shards.is_array());
  // SHARDS names the matrix's length, so every shard splits the file alike.
  EXPECT_EQ(shard["env"]["SHARDS"], std::to_string(shards.size()));
  for (std::size_t i = 0; i < shards.size(); ++i) EXPECT_EQ(shards[i], i + 1);
  const std::string shard_runs = Runs(shard);
  EXPECT_THAT(shard_runs, HasSubstr("sc --pages-file pages.json --shard \"$SHARD/$SHARDS\""));
  EXPECT_THAT(shard_runs, HasSubstr("--browser-ws-endpoint \"$BROWSER_WS_ENDPOINT\""));
  ASSERT_NE(StepUsing(shard["steps"], "actions/download-artifact"), nullptr);
  const ordered_json* upload = StepUsing(shard["steps"], "actions/upload-artifact");
  ASSERT_NE(upload, nullptr);
  EXPECT_EQ((*upload)["if"], "always()");

  const ordered_json& merge = jobs["site-merge"];
  EXPECT_EQ(merge["needs"], "site-shard");
  EXPECT_EQ(merge["if"], "always()");
  const std::string merge_runs = Runs(merge);
  EXPECT_THAT(merge_runs, HasSubstr("vantrel merge \"${folders[@]}\""));
  EXPECT_THAT(merge_runs,
              HasSubstr("--junit vantrel-site/junit.xml --sarif vantrel-site/results.sarif"));
  const ordered_json* sarif = StepUsing(merge["steps"], "github/codeql-action/upload-sarif");
  ASSERT_NE(sarif, nullptr);
  EXPECT_EQ((*sarif)["with"]["sarif_file"], "vantrel-site/results.sarif");
  const ordered_json* junit = StepUsing(merge["steps"], "mikepenz/action-junit-report");
  ASSERT_NE(junit, nullptr);
  EXPECT_EQ((*junit)["with"]["report_paths"], "vantrel-site/junit.xml");
}

}  // namespace
}  // namespace vantrel::testing
