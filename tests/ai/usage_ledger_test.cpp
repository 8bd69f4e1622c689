// The AI spend ledger: what the request layer counts per phase and model
// against the fake AI service, the token budget, the price table's matching
// and overrides, and the cost arithmetic of usage.json and the table.
#include "ai/usage_ledger.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "ai/model_catalog.h"
#include "ai/request.h"
#include "ai/usage_file.h"
#include "ai/usage_report.h"
#include "support/errors.h"
#include "support/json_write.h"
#include "support/paths.h"
#include "support/progress.h"
#include "tests/support/await_all.h"
#include "tests/support/entry_names.h"
#include "tests/support/fake_ai_client.h"
#include "tests/support/no_retry_waits.h"
#include "tests/support/test_files.h"

namespace vantrel::testing {
namespace {

using ::testing::HasSubstr;

// The fake's default model name for the Anthropic client of FakeAiClient.
constexpr const char* MODEL = "claude-sonnet-4-6";

ordered_json Usage(int input, int output) {
  return {{"input_tokens", input}, {"output_tokens", output}};
}

// Requests made through the real request layer while a phase shows.
class LedgerWithFakeAiTest : public ::testing::Test {
 protected:
  std::optional<ordered_json> Ask(FakeAiClient& ai, const std::string& prompt,
                                  int num_retries = 5) {
    return RunToCompletion(RequestJson(ai.Context(progress_), prompt, std::nullopt, std::nullopt,
                                       {.num_retries = num_retries}));
  }

  Progress progress_{ProgressOptions{}, std::cerr};
};

TEST_F(LedgerWithFakeAiTest, CountsRequestsRetriesFailuresAndTokensPerPhaseAndModel) {
  FakeAiClient ai({
      {{"match", "audit"}, {"times", 1}, {"status", 500}},
      {{"match", "audit"}, {"answer", {{"ok", true}}}, {"usage", Usage(300, 40)}},
      {{"match", "feedback"}, {"status", 529}},
  });
  progress_.BeginPhase("Static checks", 3, 7);
  EXPECT_TRUE(Ask(ai, "audit one"));  // a 500 first, then the answer
  EXPECT_TRUE(Ask(ai, "audit two"));
  progress_.BeginPhase("Feedback", 4, 7);
  EXPECT_EQ(Ask(ai, "feedback", 1), std::nullopt);  // overloaded twice: gives up

  const auto& entries = ai.ledger().entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].phase, "Static checks");
  EXPECT_EQ(entries[0].model, MODEL);
  const UsageCounts& audits = entries[0].counts;
  EXPECT_EQ(audits.requests, 2);
  EXPECT_EQ(audits.retries, 1);
  EXPECT_EQ(audits.failed_requests, 0);
  EXPECT_EQ(audits.input_tokens, 600);  // the 500 carried no usage
  EXPECT_EQ(audits.output_tokens, 80);
  EXPECT_EQ(entries[1].phase, "Feedback");
  const UsageCounts& feedback = entries[1].counts;
  EXPECT_EQ(feedback.requests, 1);
  EXPECT_EQ(feedback.retries, 1);
  EXPECT_EQ(feedback.failed_requests, 1);
  EXPECT_EQ(feedback.tokens(), 0);
  EXPECT_EQ(ai.ledger().Totals().tokens(), 680);
  EXPECT_EQ(ai.Requests().size(), 5u);
}

TEST_F(LedgerWithFakeAiTest, WithoutAPhaseRequestsCountUnderTheFallback) {
  FakeAiClient ai({});
  ai.ledger().SetFallbackPhase("gen-setup-script");
  RunToCompletion(RequestJson(ai.Context(), "convert"));
  ASSERT_EQ(ai.ledger().entries().size(), 1u);
  EXPECT_EQ(ai.ledger().entries()[0].phase, "gen-setup-script");
}

TEST_F(LedgerWithFakeAiTest, TheBudgetStopsTheNextRequestOnceTheTokensReachIt) {
  FakeAiClient ai({{{"match", ""}, {"answer", {{"ok", true}}}, {"usage", Usage(100, 20)}}});
  ai.ledger().Reset({.token_budget = 240, .prices = {}});
  progress_.BeginPhase("Feedback");
  EXPECT_TRUE(Ask(ai, "first"));   // 0 used
  EXPECT_TRUE(Ask(ai, "second"));  // 120 used, under 240
  try {
    Ask(ai, "third");  // 240 used: the budget is reached
    FAIL() << "the third request was sent";
  } catch (const TokenBudgetExhausted& stop) {
    EXPECT_STREQ(stop.what(),
                 "The AI token budget of 240 tokens is used up (240 tokens used) during Feedback; "
                 "no further AI request was sent.");
  }
  EXPECT_EQ(ai.Requests().size(), 2u);
  ASSERT_TRUE(ai.ledger().budget_stop());
  EXPECT_EQ(BudgetStopNotice(*ai.ledger().budget_stop()),
            "The AI token budget of 240 tokens ended this run during Feedback.");
  EXPECT_EQ(ai.ledger().entries()[0].counts.requests, 2);
  // Every later request is refused as well, whatever the caller does with it.
  EXPECT_THROW(Ask(ai, "fourth"), TokenBudgetExhausted);
  EXPECT_EQ(ai.Requests().size(), 2u);
}

// A retry is a new attempt: the budget is checked before it too. While the
// first request waits to retry, the second one's answer spends the budget.
TEST_F(LedgerWithFakeAiTest, TheBudgetAlsoStopsARetry) {
  FakeAiClient ai({{{"match", "overloaded"}, {"status", 503}},
                   {{"match", "costly"}, {"answer", {{"ok", true}}}, {"usage", Usage(500, 0)}}});
  ai.ledger().Reset({.token_budget = 400, .prices = {}});
  RetryClockOf slow([](std::chrono::milliseconds) -> Task<void> {
    co_await SleepFor(std::chrono::milliseconds(300));
  });
  bool stopped = false;
  auto overloaded = [&]() -> Task<void> {
    try {
      co_await RequestJson(ai.Context(progress_, slow), "overloaded");
    } catch (const TokenBudgetExhausted&) {
      stopped = true;
    }
  };
  auto costly = [&]() -> Task<void> {
    co_await SleepFor(std::chrono::milliseconds(50));
    co_await RequestJson(ai.Context(progress_, slow), "costly");
  };
  std::vector<Task<void>> both;
  both.push_back(overloaded());
  both.push_back(costly());
  RunToCompletion(AwaitAll(std::move(both)));
  EXPECT_TRUE(stopped);
  EXPECT_EQ(ai.Requests().size(), 2u);  // the retry was never sent
  const UsageCounts totals = ai.ledger().Totals();
  EXPECT_EQ(totals.requests, 2);
  EXPECT_EQ(totals.retries, 0);
  EXPECT_EQ(totals.failed_requests, 1);
  EXPECT_EQ(totals.input_tokens, 500);
}

// A service that reports no usage, or counts no call can have spent, must not
// make the budget a dead letter: the tokens are estimated from the sizes.
TEST_F(LedgerWithFakeAiTest, WithoutReadableUsageTheTokensAreEstimatedAndTheBudgetHolds) {
  const std::string prompt(4000, 'p');  // 1000 tokens at four characters each
  struct Case {
    const char* name;
    ordered_json usage;
    long long input, output, estimated;
  };
  const Case cases[] = {
      {"reported", Usage(300, 40), 300, 40, 0},
      {"none", nullptr, 1000, 3, 1},  // the answer {"ok": true} is 12 characters
      {"negative", Usage(-123, 5), 1000, 3, 1},
      {"absurd", Usage(2000000000, 5), 1000, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeAiClient ai({{{"match", ""}, {"answer", {{"ok", true}}}, {"usage", c.usage}}});
    ai.ledger().Reset({.token_budget = 1500, .prices = {}});
    EXPECT_TRUE(Ask(ai, prompt));
    const UsageCounts totals = ai.ledger().Totals();
    EXPECT_EQ(totals.input_tokens, c.input);
    EXPECT_EQ(totals.output_tokens, c.output);
    EXPECT_EQ(totals.estimated_answers, c.estimated);
    const ordered_json record = UsageRecord(ai.ledger(), RunEnd::kCompleted);
    EXPECT_EQ(record["totals"]["tokens_estimated"], c.estimated > 0);
    EXPECT_EQ(record["totals"]["cost_complete"], false);  // no price table here either way
    if (c.estimated > 0) {
      EXPECT_THAT(UsageTable(ai.ledger()),
                  HasSubstr("The tokens of 1 answer are estimated from the text sizes"));
      EXPECT_TRUE(Ask(ai, prompt));  // 1003 used, under the budget
      EXPECT_THROW(Ask(ai, prompt), TokenBudgetExhausted);
    }
  }
}

PriceTable SmallTable() {
  return PriceTable::FromJson(
      ordered_json::parse(R"({"taken": "2025-07-01", "source": "test", "models": {
        "gpt-4o": {"input": 2.5, "output": 10},
        "claude-3-5-sonnet": {"input": 3, "output": 15},
        "claude-3-5-sonnet-20241022": {"input": 1, "output": 1},
        "gemini-2.5-flash": {"input": 0.3, "output": 2.5}}})"),
      "test table");
}

TEST(PriceTableTest, MatchesExactNamesAndDatedVersionsOnly) {
  struct Case {
    std::string model;
    std::optional<double> input_price;
  };
  const Case cases[] = {
      {"gpt-4o", 2.5},
      {"gpt-4o-2024-08-06", 2.5},  // a dated version
      {"claude-3-5-sonnet-latest", 3},
      {"claude-3-5-sonnet-20241022", 1},  // its own entry wins
      {"claude-3-5-sonnet-20240620", 3},
      {"gemini-2.5-flash-001", 0.3},
      {"gpt-4o-mini", std::nullopt},  // another model, not a version
      {"gemini-2.5-flash-lite", std::nullopt},
      {"gpt-4", std::nullopt},
      {"GPT-4O", std::nullopt},
      {"gpt-4o-", std::nullopt},
  };
  const PriceTable table = SmallTable();
  for (const Case& c : cases) {
    auto price = table.PriceOf(c.model);
    ASSERT_EQ(price.has_value(), c.input_price.has_value()) << c.model;
    if (price) EXPECT_DOUBLE_EQ(price->input_per_million, *c.input_price) << c.model;
  }
}

TEST(PriceTableTest, TheStaticTableLoadsAndOverridesReplaceOrAdd) {
  PriceTable table = PriceTable::Load(StaticPath() / AI_PRICES_FILE,
                                      ordered_json::parse(R"({"gpt-4o": {"input": 1, "output": 2},
                              "local-llm": {"input": 0, "output": 0}})"));
  EXPECT_FALSE(table.taken().empty());
  EXPECT_FALSE(table.source().empty());
  EXPECT_TRUE(table.overridden());
  EXPECT_DOUBLE_EQ(table.PriceOf("gpt-4o")->output_per_million, 2);
  EXPECT_DOUBLE_EQ(table.PriceOf("local-llm")->input_per_million, 0);
  // The default models of the four services all have a price.
  for (ProviderKind kind : {ProviderKind::kAnthropic, ProviderKind::kAzureOpenAI,
                            ProviderKind::kGemini, ProviderKind::kOpenAI}) {
    const std::string model = TheModelCatalog().For(kind).default_model;
    EXPECT_TRUE(PriceTable::Load(StaticPath() / AI_PRICES_FILE, nullptr).PriceOf(model)) << model;
  }
}

// A copy without the file runs with unknown costs (and the overrides).
TEST(PriceTableTest, WithoutTheFileOnlyTheOverridesHaveAPrice) {
  TempDir dir;
  const PriceTable table = PriceTable::Load(
      dir.path() / AI_PRICES_FILE, ordered_json::parse(R"({"local": {"input": 1, "output": 1}})"));
  EXPECT_FALSE(table.PriceOf("gpt-4o"));
  EXPECT_TRUE(table.PriceOf("local"));
  WriteFile(dir.path() / AI_PRICES_FILE, "{\"models\": ");
  EXPECT_THROW(PriceTable::Load(dir.path() / AI_PRICES_FILE, nullptr), ConfigError);
}

TEST(PriceTableTest, AFaultyOverrideNamesTheEntry) {
  struct Case {
    const char* overrides;
    const char* message;
  };
  const Case cases[] = {
      {R"([1])", "Configuration key \"ai_prices\" must be an object of models"},
      {R"({"m": 3})", "Configuration key \"ai_prices\", model \"m\", must be an object."},
      {R"({"m": {"input": 1}})", "model \"m\", needs \"output\""},
      {R"({"m": {"input": "1", "output": 2}})", "model \"m\", needs \"input\""},
      {R"({"m": {"input": -1, "output": 2}})", "model \"m\", needs \"input\""},
  };
  for (const Case& c : cases) {
    try {
      PriceTable::Load(StaticPath() / AI_PRICES_FILE, ordered_json::parse(c.overrides));
      ADD_FAILURE() << c.overrides;
    } catch (const ConfigError& failure) {
      EXPECT_THAT(failure.what(), HasSubstr(c.message)) << c.overrides;
    }
  }
}

// A ledger with known counts in two phases, one model priced, one not.
class LedgerReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ledger_.Reset({.token_budget = 5000000, .prices = SmallTable()});
    progress_.BeginPhase("Static checks", 3, 7);
    UsageCounts& priced = ledger_.CountsFor("gpt-4o-2024-08-06", progress_);
    priced = {.requests = 12,
              .retries = 2,
              .failed_requests = 1,
              .input_tokens = 1000000,
              .output_tokens = 250000};
    progress_.BeginPhase("Feedback", 4, 7);
    UsageCounts& unpriced = ledger_.CountsFor("local-llm", progress_);
    unpriced = {.requests = 3, .input_tokens = 900, .output_tokens = 100};
  }
  UsageLedger ledger_;
  Progress progress_{ProgressOptions{}, std::cerr};
};

TEST_F(LedgerReportTest, TheRecordPricesEachEntryAndTotalsWhatIsPriced) {
  const ordered_json record = UsageRecord(ledger_, RunEnd::kCompleted);
  EXPECT_EQ(record["run_end"], "completed");
  EXPECT_EQ(record["token_budget"], 5000000);
  EXPECT_EQ(record["budget_stop"], nullptr);
  EXPECT_EQ(record["prices_taken"], "2025-07-01");
  ASSERT_EQ(record["entries"].size(), 2u);
  const ordered_json& priced = record["entries"][0];
  EXPECT_EQ(priced["phase"], "Static checks");
  EXPECT_EQ(priced["model"], "gpt-4o-2024-08-06");
  EXPECT_EQ(priced["total_tokens"], 1250000);
  EXPECT_DOUBLE_EQ(priced["price_per_million"]["input"].get<double>(), 2.5);
  // 1,000,000 at 2.50 and 250,000 at 10.00 per million.
  EXPECT_DOUBLE_EQ(priced["cost"].get<double>(), 5.0);
  EXPECT_EQ(record["entries"][1]["cost"], nullptr);
  EXPECT_EQ(record["entries"][1]["price_per_million"], nullptr);
  const ordered_json& totals = record["totals"];
  EXPECT_EQ(totals["requests"], 15);
  EXPECT_EQ(totals["retries"], 2);
  EXPECT_EQ(totals["failed_requests"], 1);
  EXPECT_EQ(totals["input_tokens"], 1000900);
  EXPECT_EQ(totals["output_tokens"], 250100);
  EXPECT_DOUBLE_EQ(totals["cost"].get<double>(), 5.0);
  EXPECT_EQ(totals["cost_complete"], false);
}

TEST_F(LedgerReportTest, TheTableAlignsItsColumnsAndSaysWhatHasNoPrice) {
  const std::string table = UsageTable(ledger_);
  std::istringstream lines(table);
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  ASSERT_GE(rows.size(), 6u) << table;
  EXPECT_EQ(rows[0], "AI SPEND");
  EXPECT_EQ(rows[1],
            "Phase          Model              Requests  Retries  Failed  Input tokens  "
            "Output tokens        Cost (USD)");
  EXPECT_EQ(rows[2],
            "Static checks  gpt-4o-2024-08-06        12        2       1       1000000  "
            "       250000            5.0000");
  EXPECT_EQ(rows[3],
            "Feedback       local-llm                 3        0       0           900  "
            "          100     unknown price");
  EXPECT_EQ(rows[4],
            "Total                                   15        2       1       1000900  "
            "       250100  5.0000 + unknown");
  EXPECT_THAT(rows[5], HasSubstr("taken 2025-07-01"));
}

TEST_F(LedgerReportTest, TheFileIsWrittenWholeAlsoWhenTheCommandFails) {
  TempDir run;
  try {
    UsageFile usage(run.path(), ledger_);
    throw std::runtime_error("the command failed");
  } catch (const std::runtime_error&) {
  }
  const ordered_json written = ReadJsonFile(run.path() / USAGE_FILE);
  EXPECT_EQ(written, UsageRecord(ledger_, RunEnd::kFailed));
  EXPECT_EQ(written["run_end"], "failed");
  EXPECT_FALSE(std::filesystem::exists(run.path() / "usage.json.partial"));
  { UsageFile usage(run.path(), ledger_); }
  EXPECT_EQ(ReadJsonFile(run.path() / USAGE_FILE)["run_end"], "completed");
  // A failed CI gate alone ends a command whose work completed.
  try {
    UsageFile usage(run.path(), ledger_);
    ledger_.RecordFailedGates({"Gate failed: 1 executed test failed."});
    throw std::runtime_error("the gate failed");
  } catch (const std::runtime_error&) {
  }
  const ordered_json gated = ReadJsonFile(run.path() / USAGE_FILE);
  EXPECT_EQ(gated["run_end"], "completed");
  EXPECT_EQ(gated["failed_gates"], ordered_json({"Gate failed: 1 executed test failed."}));
  EXPECT_EQ(EntryNames(run.path()), std::vector<std::string>{USAGE_FILE});
}

// A second command on a run that a live one holds is refused; the run is
// free again once the first one ends.
TEST_F(LedgerReportTest, ASecondCommandOnARunIsRefusedWhileTheFirstLives) {
  TempDir run;
  {
    UsageFile first(run.path(), ledger_);
    try {
      UsageFile second(run.path(), ledger_);
      ADD_FAILURE() << "two commands hold one run";
    } catch (const Error& refused) {
      EXPECT_EQ(std::string(refused.what()), "Another command is working on the run " +
                                                 run.path().string() +
                                                 "; start this one when it has ended.");
    }
  }
  UsageFile again(run.path(), ledger_);
}

}  // namespace
}  // namespace vantrel::testing
