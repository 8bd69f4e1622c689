// Replay end to end: a test recorded by the agent on the fixture site (real
// Chromium, the fake AI service) is replayed on the same page without the
// AI, healed on a variant whose button was renamed and moved, and fails on
// the variant whose button is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "agent/replay_drift.h"
#include "agent/replay_recording.h"
#include "agent/step_loop.h"
#include "support/json_write.h"
#include "tests/support/browser_harness.h"
#include "tests/support/fake_ai_client.h"
#include "tests/support/sign_in_agent.h"
#include "tests/support/test_files.h"

namespace vantrel {
namespace {

using testing::BrowserHarness;
using testing::FakeAiClient;
using testing::TempDir;

// Builds the test definition from the shared sign-in test case: its steps and expected input
// parameters become the Script, its validation conditions are copied as a string, and the given
// URL is the page the test opens. Recording and replay runs build it from the same case, so the
// step texts of a recording match the script's.
TestDefinition SignIn(const std::string& url) {
  const ordered_json test_case = testing::SignInTestCase("sign-in");
  return {.script = Script::FromJson(test_case["test_steps"],
                                     test_case["expected_test_input_parameters"]),
          .url = url,
          .validation_conditions = test_case["validation_conditions"].get<std::string>()};
}

// What a run leaves for the assertions: its result, the address the browser ended on, and how many
// requests reached the fake AI service.
struct Outcome {
  TestResult result;
  std::string final_url;
  std::size_t ai_requests = 0;
};

// Runs the sign-in test once in the shared browser, writing into out_dir. With a null replay the
// agent runs the test with the AI; otherwise the given recording is passed in to be replayed. Each
// call gets a new FakeAiClient, so ai_requests counts this run's requests only.
Outcome Execute(const std::string& url, const std::filesystem::path& out_dir,
                const Recording* replay) {
  FakeAiClient ai(testing::SignInAgentRules());
  Outcome run;
  BrowserHarness::Get().Run([&](PageSession& page) -> Task<void> {
    try {
      run.result = co_await vantrel::Execute(
          page, SignIn(url),
          {.out_dir = out_dir, .max_actions = 20, .replay = replay, .ai = ai.Context()});
    } catch (const ExecutionError& failure) {
      run.result = FailedResult(failure);
    }
    // Read after a failure too, so the tests can check where the browser stopped.
    run.final_url = page.Url();
  });
  // Read once Run has returned.
  run.ai_requests = ai.Requests().size();
  return run;
}

// Builds the recording from what the run wrote to dir, handing over the test's parameter values;
// the checks below prove these values are not kept verbatim in the stored JSON.
Recording Recorded(const std::filesystem::path& dir, const std::string& url) {
  return RecordingOf(dir, "sign-in", ValuesOf(SignIn(url)));
}

// Written before Recorded is called on the same directory.
void WriteResult(const std::filesystem::path& dir, const TestResult& result) {
  WriteJsonFile(dir / "results.json", ToJson(result));
}

// The agent first records the sign-in test on the fixture page with the fake AI. That one
// recording is then replayed three ways: on the same page, on a variant with the button renamed
// and moved, and on a variant with the button removed. Each replay runs in a fresh directory, so
// the drift file it reads belongs to that run alone.
TEST(ReplayTest, ReplaysWithoutTheAiHealsARenamedButtonAndFailsWithoutOne) {
  const std::string page = BrowserHarness::Get().site().Url127() + testing::REPLAY_LOGIN_PAGE;
  TempDir recorded_dir;
  // No recording is given, so the agent drives the test and must ask the AI at least once.
  const Outcome agent = Execute(page, recorded_dir.path(), nullptr);
  ASSERT_TRUE(agent.result.success) << agent.result.reason;
  EXPECT_GT(agent.ai_requests, 0u);
  WriteResult(recorded_dir.path(), agent.result);
  const Recording recording = Recorded(recorded_dir.path(), page);
  // Three steps, the second with one action and the third with two, make the four recorded actions
  // counted in ai_saved below. The stored step text keeps ${password} in place of the password.
  ASSERT_EQ(recording.steps.size(), 3u);
  EXPECT_EQ(recording.steps[0].text, "go_to_url: ${test url}");
  EXPECT_EQ(recording.steps[2].text, "Enter the password ${password} and sign in");
  ASSERT_EQ(recording.steps[2].actions.size(), 2u);
  EXPECT_EQ(recording.steps[2].actions[1].target->text, "Sign in");
  // No parameter value is stored as it is; the address to open is the test's.
  const std::string stored = ToFileJson(recording.ToJson());
  EXPECT_EQ(stored.find("secret"), std::string::npos);
  EXPECT_EQ(stored.find("tester"), std::string::npos);
  EXPECT_EQ(recording.steps[0].actions[0].params["url"],
            ordered_json({{"template", "${test url}"}}));
  // The stored form reads back as it was written.
  EXPECT_EQ(Recording::FromJson(recording.ToJson()).ToJson(), recording.ToJson());

  {
    SCOPED_TRACE("unchanged page");
    TempDir dir;
    // Replaying on the page it was recorded on asks the AI nothing and still reaches /account.
    const Outcome replay = Execute(page, dir.path(), &recording);
    EXPECT_TRUE(replay.result.success) << replay.result.reason;
    EXPECT_EQ(replay.ai_requests, 0u);
    EXPECT_TRUE(replay.final_url.ends_with("/account")) << replay.final_url;
    EXPECT_NE(replay.result.summary.find("every step matched the recording"), std::string::npos);
    const std::optional<Drift> drift = ReadDrift(dir.path());
    ASSERT_TRUE(drift);
    EXPECT_EQ(drift->Count(StepOutcome::kReplayed), 3) << ToFileJson(drift->ToJson());
    EXPECT_EQ(drift->ai_requests, 0);
    EXPECT_EQ(drift->ai_saved, 2 * 4 + 1);  // an action and its step check each, the validation
    EXPECT_TRUE(drift->recorded_validation);
  }
  {
    SCOPED_TRACE("button renamed and moved");
    // The variant page names the button "Log in", not "Sign in", and places it elsewhere.
    const std::string variant = page + "?variant=renamed";
    TempDir dir;
    const Outcome healed = Execute(variant, dir.path(), &recording);
    EXPECT_TRUE(healed.result.success) << healed.result.reason;
    EXPECT_TRUE(healed.final_url.ends_with("/account")) << healed.final_url;
    // The click and its step check, then the validation: the page changed.
    EXPECT_EQ(healed.ai_requests, 3u);
    const std::optional<Drift> drift = ReadDrift(dir.path());
    ASSERT_TRUE(drift);
    // Steps one and two replay; step three heals. The recorded target and the agent's pick are
    // both kept in its drift entry.
    EXPECT_EQ(drift->Count(StepOutcome::kReplayed), 2);
    ASSERT_EQ(drift->Count(StepOutcome::kHealed), 1);
    EXPECT_EQ(drift->steps[2].step_num, 3);
    EXPECT_EQ(drift->steps[2].why, "the element of click_element is not found");
    EXPECT_EQ(drift->steps[2].recorded["text"], "Sign in");
    EXPECT_EQ(drift->steps[2].found["text"], "Log in");  // the agent's choice, beside it
    EXPECT_FALSE(drift->recorded_validation);
    EXPECT_EQ(drift->ai_requests, 3);
    EXPECT_EQ(drift->ai_saved, 2 * 3);  // the three actions replayed
    // The run's own recording is the healed one.
    WriteResult(dir.path(), healed.result);
    // Built with the variant URL as the test URL, the directory's recording now holds the button
    // the agent chose.
    const Recording renewed = Recorded(dir.path(), variant);
    ASSERT_EQ(renewed.steps.size(), 3u);
    EXPECT_EQ(renewed.steps[2].actions.back().target->text, "Log in");
  }
  {
    SCOPED_TRACE("button removed");
    TempDir dir;
    // With no button left, the click cannot be replayed or healed, and the run ends in failure
    // before reaching /account.
    const Outcome removed = Execute(page + "?variant=removed", dir.path(), &recording);
    EXPECT_FALSE(removed.result.success);
    EXPECT_FALSE(removed.final_url.ends_with("/account")) << removed.final_url;
    const std::optional<Drift> drift = ReadDrift(dir.path());
    ASSERT_TRUE(drift);
    ASSERT_EQ(drift->Count(StepOutcome::kFailed), 1);
    EXPECT_EQ(drift->steps.back().why, "the element of click_element is not found");
  }
}

// A row of the table below. Each row alters a copy of the good recording, or the URL, and gives
// the replay's expected success, AI request count, whether the recorded verdict was reused, the
// first drift reason, and a fragment the result's reason must contain.
struct KeptCase {
  const char* name;
  bool replayed;  // false: the recording is not used, the agent runs the test
  std::function<void(Recording&)> change;
  std::string url;
  bool success;
  std::size_t ai_requests;
  bool recorded_validation;
  std::string drift;  // the first drifted step's why, or "" when none drifted
  std::string reason;
};

TEST(ReplayTest, AReplayKeepsNoVerdictItDidNotCheck) {
  const std::string page = BrowserHarness::Get().site().Url127() + testing::REPLAY_LOGIN_PAGE;
  TempDir recorded_dir;
  const Outcome agent = Execute(page, recorded_dir.path(), nullptr);
  ASSERT_TRUE(agent.result.success) << agent.result.reason;
  WriteResult(recorded_dir.path(), agent.result);
  const Recording recording = Recorded(recorded_dir.path(), page);
  // The recording keeps the page the verdict was given on: here the account page after sign-in.
  ASSERT_TRUE(recording.validated_page);
  EXPECT_TRUE(recording.validated_page->page.url.ends_with("/account"));

  // The same fixture site under its other address; the expected drift reason below shows the
  // replay treats it as another origin than page.
  const std::string elsewhere = BrowserHarness::Get().site().UrlLocalhost() + "/index.html";
  const std::vector<KeptCase> cases = {
      {"the page the verdict was given on", true, [](Recording&) {}, page, true, 0, true, "", ""},
      // The site stopped showing what the validation was about.
      {"the final page's text changed", true,
       [](Recording& r) { r.validated_page->text_sha256 = "0"; }, page, true, 1, false, "", ""},
      {"a recording that keeps no final page", true, [](Recording& r) { r.validated_page.reset(); },
       page, true, 1, false, "", ""},
      {"fewer steps than the test", false, [](Recording& r) { r.steps.pop_back(); }, page, true,
       agent.ai_requests, false, "", ""},
      {"a step going to another origin", true,
       [&](Recording& r) { r.steps[0].actions[0].params["url"] = elsewhere; }, page, true, 3, false,
       "the recording goes to another origin (" + elsewhere + ")", ""},
      {"a dead site", true, [](Recording&) {}, "http://127.0.0.1:1/replay/login.html", false, 0,
       false, "the test's page could not be opened", "The test's page could not be opened"},
  };
  // In the "ai_requests" column, 0 means both the steps and the recorded verdict were reused. 1
  // means only the validation was asked again. Three requests in the origin case show the AI was
  // asked for more than the validation. The shortened recording is not used at all, so the run
  // makes exactly as many requests as the original agent run.
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // A copy, so each case starts from the unaltered recording.
    Recording changed = recording;
    test.change(changed);
    TempDir dir;
    const Outcome replay = Execute(test.url, dir.path(), &changed);
    EXPECT_EQ(replay.result.success, test.success) << replay.result.reason;
    // An empty expected reason always matches, because find("") returns 0.
    EXPECT_NE(replay.result.reason.find(test.reason), std::string::npos) << replay.result.reason;
    EXPECT_EQ(replay.ai_requests, test.ai_requests);
    const std::optional<Drift> drift = ReadDrift(dir.path());
    // A drift file exists only when the recording was actually used.
    ASSERT_EQ(drift.has_value(), test.replayed);
    if (!drift) continue;
    EXPECT_EQ(drift->recorded_validation, test.recorded_validation);
    // The first step that was not plainly replayed; its why is compared, or "" if every step
    // replayed.
    const auto drifted = std::find_if(drift->steps.begin(), drift->steps.end(), [](const auto& s) {
      return s.outcome != StepOutcome::kReplayed;
    });
    EXPECT_EQ(drifted == drift->steps.end() ? "" : drifted->why, test.drift);
  }
}

// Builds a minimal valid one-step recording by hand, proves it loads, then shows that each damaged
// JSON form is refused with an error naming the reason.
TEST(ReplayTest, ARecordingThatCannotBeTrustedIsRefusedWithItsReason) {
  Recording recording{.test_case_id = "t", .result = {.success = true}};
  recording.steps.push_back({.text = "go_to_url: ${test url}",
                             .actions = {{.name = "go_to_url",
                                          .params = {{"url", {{"template", "${test url}"}}}},
                                          .status = "ok"}}});
  const ordered_json good = recording.ToJson();
  EXPECT_NO_THROW(Recording::FromJson(good));
  // Changed through the Recording and serialized again by ToJson, so the refusal must come from a
  // check on its contents.
  Recording emptied = recording;
  emptied.steps[0].actions.clear();
  struct Case {
    const char* name;
    ordered_json json;
    std::string reason;
  };
  ordered_json other_version = good;
  other_version["version"] = "0.1";
  ordered_json edited = good;
  edited["steps"][0]["text"] = "go_to_url: https://elsewhere.test";
  ordered_json cut = good;
  cut.erase("steps");
  const std::vector<Case> cases = {
      {"other version", other_version, "the recording was made by version 0.1"},
      {"hand-edited", edited, "the recording was changed after it was written"},
      {"truncated", cut, "the recording lacks 'steps'"},
      {"not an object", ordered_json::array(), "the recording is not a JSON object"},
      // re-sealed: the checksum is a guard against slips, which anyone can recompute
      {"a step emptied of its actions", emptied.ToJson(), "a step of the recording has no actions"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    try {
      Recording::FromJson(test.json);
      // Reached only if FromJson returned without throwing.
      ADD_FAILURE() << "accepted";
    } catch (const Error& failure) {
      EXPECT_NE(std::string(failure.what()).find(test.reason), std::string::npos) << failure.what();
    }
  }
}

}  // namespace
}  // namespace vantrel
