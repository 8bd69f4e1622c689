// The AI spend ledger of a command, run as a user runs the built program:
// usage.json in the run folder, the table of --print-ai-stats, the price
// override of the configuration file, and the token budget's stop.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "support/json_write.h"
#include "tests/support/fake_ai_client.h"
#include "tests/support/run_program.h"
#include "tests/support/saved_run.h"
#include "tests/support/static_check_fixtures.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const char* RUN_ID = "TEAM/APP/20260101_000000/pages/HOME";

fs::path SavedRun(const TempDir& data) { return SaveCapturedRun(data.path() / RUN_ID); }

// static-checks on the saved run below data, against the fake's Anthropic.
std::string StaticChecks(const FakeAiProcess& fake, const TempDir& data,
                         const std::string& options) {
  return "env -u ANTHROPIC_API_KEY -u OPENAI_API_KEY -u GEMINI_API_KEY -u AZURE_OPENAI_API_KEY "
         "-u GOOGLE_APPLICATION_CREDENTIALS ANTHROPIC_BASE_URL=" +
         fake.base_url() + " " VANTREL_BINARY " static-checks --anthropic-key " +
         FAKE_ANTHROPIC_KEY + " --data-dir '" + data.path().string() + "' --run-id " + RUN_ID +
         " " + options;
}

// The audits answer with one issue each; the first audit meets a 500 first.
ordered_json AuditScenario() {
  ordered_json scenario = Scenario({{{"match", AUDIT_PROMPT}, {"times", 1}, {"status", 500}},
                                    Rule(AUDIT_PROMPT, {{"bug_title", "Overlap"}}),
                                    Rule(DEDUP_PROMPT, {{"unique_issues", {0}}}),
                                    Rule(REVIEW_PROMPT, {{"confidence_score", 10}})});
  scenario["usage"] = {{"input_tokens", 1000}, {"output_tokens", 200}};
  scenario["models"] = {{"anthropic", {"claude-sonnet-4-6", "vantrel-local-llm"}}};
  return scenario;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

TEST(AiSpendCommandTest, TheLedgerCountsThePhaseAndPricesItByTheTableOrTheOverride) {
  struct Case {
    const char* what;
    std::string options;
    ordered_json cfg;  // null: no configuration file
    std::string model;
    std::optional<std::pair<double, double>> price;  // per million: input, output
  };
  const Case cases[] = {
      {"the static table", "", nullptr, "claude-sonnet-4-6", std::pair(3.0, 15.0)},
      {"the configuration's override",
       "",
       {{"ai", {{"ai_prices", {{"claude-sonnet-4-6", {{"input", 2.0}, {"output", 10.0}}}}}}}},
       "claude-sonnet-4-6",
       std::pair(2.0, 10.0)},
      {"a model without a price", "--ai-model vantrel-local-llm", nullptr, "vantrel-local-llm",
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeAiProcess fake(AuditScenario());
    TempDir data;
    const fs::path run = SavedRun(data);
    std::string options = "--print-ai-stats " + c.options;
    if (!c.cfg.is_null()) {
      WriteJsonFile(data.path() / "cfg.json", c.cfg);
      options += " --cfg '" + (data.path() / "cfg.json").string() + "'";
    }
    const ProgramResult result = RunProgram(StaticChecks(fake, data, options));
    ASSERT_EQ(result.status, 0) << result.out << result.err;

    // Every request the service saw is in the ledger; the 500 is the retry.
    const long long sent = static_cast<long long>(fake.Requests().size());
    const ordered_json usage = ReadJsonFile(run / "usage.json");
    EXPECT_EQ(usage["run_end"], "completed");
    EXPECT_EQ(usage["token_budget"], nullptr);
    ASSERT_EQ(usage["entries"].size(), 1u) << usage.dump(2);
    const ordered_json& entry = usage["entries"][0];
    EXPECT_EQ(entry["phase"], "Static checks");
    EXPECT_EQ(entry["model"], c.model);
    EXPECT_EQ(entry["requests"], sent - 1);
    EXPECT_EQ(entry["retries"], 1);
    EXPECT_EQ(entry["failed_requests"], 0);
    EXPECT_EQ(entry["input_tokens"], 1000 * (sent - 1));
    EXPECT_EQ(entry["output_tokens"], 200 * (sent - 1));
    const ordered_json& totals = usage["totals"];
    EXPECT_EQ(totals["total_tokens"], 1200 * (sent - 1));
    if (c.price) {
      const double cost =
          (1000.0 * (sent - 1) * c.price->first + 200.0 * (sent - 1) * c.price->second) / 1e6;
      EXPECT_NEAR(entry["cost"].get<double>(), cost, 1e-9);
      EXPECT_NEAR(totals["cost"].get<double>(), cost, 1e-9);
      EXPECT_EQ(totals["cost_complete"], true);
    } else {
      EXPECT_EQ(entry["cost"], nullptr);
      EXPECT_EQ(totals["cost"], nullptr);
    }

    // The table comes after the command's closing lines and before the
    // client's statistics block, which stays last; one row per phase and
    // model and a totals row.
    const std::size_t closing = result.out.find("Issues: ");
    const std::size_t stats = result.out.find("LLM USAGE\n");
    const std::size_t table = result.out.find("AI SPEND\n");
    ASSERT_NE(table, std::string::npos) << result.out;
    EXPECT_LT(closing, table);
    EXPECT_LT(table, stats);
    const std::vector<std::string> lines = Lines(result.out.substr(table));
    ASSERT_GE(lines.size(), 5u);
    const std::string cost_cell =
        c.price ? "" : "unknown price";  // a priced cost is checked in the JSON above
    const std::vector<std::string> row = Words(lines[2]);
    ASSERT_GE(row.size(), 8u) << lines[2];
    EXPECT_EQ(std::vector<std::string>(row.begin(), row.begin() + 8),
              (std::vector<std::string>{"Static", "checks", c.model, std::to_string(sent - 1), "1",
                                        "0", std::to_string(1000 * (sent - 1)),
                                        std::to_string(200 * (sent - 1))}));
    if (!c.price) EXPECT_THAT(lines[2], ::testing::EndsWith("unknown price"));
    EXPECT_EQ(Words(lines[3])[0], "Total");
    // Aligned: the right-aligned last column ends every row at one place.
    EXPECT_EQ(lines[1].size(), lines[2].size());
    EXPECT_EQ(lines[2].size(), lines[3].size());
  }
}

TEST(AiSpendCommandTest, ATokenBudgetStopsTheCommandAndKeepsItsFilesAndLedger) {
  ordered_json scenario = AuditScenario();
  scenario["rules"].erase(0);  // no retry here
  FakeAiProcess fake(scenario);
  TempDir data;
  const fs::path run = SavedRun(data);
  const ProgramResult result = RunProgram(StaticChecks(fake, data, "--ai-token-budget 2000"));
  EXPECT_EQ(result.status, 3) << result.out << result.err;
  EXPECT_THAT(result.out + result.err,
              ::testing::ContainsRegex("The AI token budget of 2000 tokens is used up \\([0-9]+ "
                                       "tokens used\\) during Static checks; no further AI "
                                       "request was sent\\."));
  EXPECT_THAT(result.out, ::testing::Not(HasSubstr("Static checks complete.")));

  const ordered_json usage = ReadJsonFile(run / "usage.json");
  EXPECT_EQ(usage["run_end"], "token_budget");
  EXPECT_EQ(usage["token_budget"], 2000);
  EXPECT_EQ(usage["budget_stop"]["phase"], "Static checks");
  EXPECT_GE(usage["budget_stop"]["tokens_used"].get<long long>(), 2000);
  // Nothing was sent that the ledger does not hold, and the stop came early.
  const long long sent = static_cast<long long>(fake.Requests().size());
  EXPECT_EQ(usage["totals"]["requests"], sent);
  EXPECT_LT(sent, 10);
  for (const char* kept : {"page_data.json", "meta.json", "static_checks.log"}) {
    EXPECT_TRUE(fs::is_regular_file(run / kept)) << kept;
  }
  EXPECT_FALSE(fs::exists(run / "issues_reviewed.json"));
}

}  // namespace
}  // namespace vantrel::testing
