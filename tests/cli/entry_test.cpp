#include "cli/entry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/base_group.h"
#include "cli/option_binder.h"
#include "support/errors.h"
#include "support/version.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace vantrel {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using ::testing::internal::CaptureStderr;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStderr;
using ::testing::internal::GetCapturedStdout;

// Test commands: "probe" takes the base group and raises when asked to;
// "sc" records the URL it was given, as the default command.
struct Calls {
  std::vector<std::string> commands;
  std::optional<std::string> url;
};

// The probe command's own switches.
struct ProbeArgs {
  Option<bool> fail{"fail", COMMAND_LINE_ONLY};
  Option<bool> bug{"bug", COMMAND_LINE_ONLY};
};

std::vector<CommandModule> TestModules(Calls& calls) {
  auto probe_args = std::make_shared<ProbeArgs>();
  CommandModule probe{
      [probe_args](CLI::App& root, CommandLine& line) {
        auto* command = root.add_subcommand("probe", "A test command.");
        base_group::GetParser(*command, line);
        OptionBinder(*command, line.known).Flag(probe_args->fail, "Raise.");
        OptionBinder(*command, line.known).Flag(probe_args->bug, "Raise a non-program error.");
        return std::vector<std::string>{"probe"};
      },
      [&calls, probe_args](const std::string& command, const CommandLine&, AiServices&) {
        calls.commands.push_back(command);
        std::cout << "probe output" << std::endl;
        if (probe_args->fail.On()) throw Error("probe failed on purpose");
        if (probe_args->bug.On()) throw std::logic_error("a bug");
      }};
  CommandModule sc{[](CLI::App& root, CommandLine& line) {
                     auto* command =
                         root.add_subcommand("sc", "Run standard checks on a specific URL");
                     base_group::GetParser(*command, line);
                     OptionBinder(*command, line.known).Positional(line.sc.url, "The URL.", false);
                     OptionBinder(*command, line.known).Flag(line.browser.headless, "Headless.");
                     return std::vector<std::string>{"sc"};
                   },
                   [&calls](const std::string& command, const CommandLine& line, AiServices&) {
                     calls.commands.push_back(command);
                     if (line.sc.url.given) calls.url = line.sc.url.given;
                   }};
  return {probe, sc};
}

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

Outcome RunCaptured(const std::vector<std::string>& words, Calls& calls) {
  CaptureStdout();
  CaptureStderr();
  int status = Run(words, TestModules(calls));
  std::string err = GetCapturedStderr();
  return {status, GetCapturedStdout(), std::move(err)};
}

std::string Intro() {
  return std::string("Version ") + VERSION + "\n" + GetBrandingData().vendor_message + "\n\n";
}

TEST(EntryTest, MissingConfigFileIsASetupFailureOnStandardError) {
  Calls calls;
  Outcome outcome = RunCaptured({"probe", "--cfg", "no/such/cfg.json"}, calls);
  EXPECT_EQ(outcome.status, EXIT_SETUP_FAILED);
  EXPECT_TRUE(calls.commands.empty());
  EXPECT_EQ(outcome.out, Intro());
  EXPECT_EQ(outcome.err,
            "ERROR: JSON configuration file provided but does not exist or not a file: " +
                (std::filesystem::current_path() / "no/such/cfg.json").string() + "\n")
      << "an expected failure prints no stack trace and no support lines";

  Outcome debugged = RunCaptured({"probe", "--cfg", "no/such/cfg.json", "--debug"}, calls);
  EXPECT_THAT(debugged.err, HasSubstr("\n\nStack trace:\n"));
  EXPECT_THAT(debugged.err, HasSubstr("base_group")) << "the trace names where the failure arose";
}

// The program's own errors are expected outcomes: their message, the trace
// only with --debug. Anything else is a bug and keeps its details, trace
// and the support lines for the bug report. All on standard error.
TEST(EntryTest, ACommandFailureExitsThreeOnStandardErrorWithSupportLinesOnlyForBugs) {
  struct Case {
    std::vector<std::string> words;
    std::string starts;
    bool traced;
  };
  const Case cases[] = {
      {{"probe", "--fail"}, "ERROR: probe failed on purpose\n", false},
      {{"probe", "--fail", "--debug"}, "ERROR: probe failed on purpose\n", true},
      {{"probe", "--bug"}, "ERROR: Executing command probe\n\nError details: a bug\n", true},
  };
  for (const auto& c : cases) {
    Calls calls;
    Outcome outcome = RunCaptured(c.words, calls);
    EXPECT_EQ(outcome.status, EXIT_COMMAND_FAILED);
    const bool bug = c.words[1] == "--bug";
    EXPECT_EQ(outcome.out, Intro() + "probe output\n") << c.words.back();
    EXPECT_THAT(outcome.err, StartsWith(c.starts));
    EXPECT_EQ(outcome.err.find("Stack trace:") != std::string::npos, c.traced) << c.words.back();
    EXPECT_EQ(outcome.err.find("For assistance, please email ") != std::string::npos, bug)
        << c.words.back();
  }
}

TEST(EntryTest, AnythingButACommandRunsTheDefaultCommand) {
  struct Case {
    std::vector<std::string> words;
    std::optional<std::string> url;
  };
  const Case cases[] = {
      {{}, std::nullopt},
      {{"example.com", "--headless"}, "example.com"},
      {{"https://example.com/a"}, "https://example.com/a"},
  };
  for (const auto& c : cases) {
    Calls calls;
    Outcome outcome = RunCaptured(c.words, calls);
    EXPECT_EQ(outcome.status, EXIT_SUCCESS_CODE);
    EXPECT_EQ(calls.commands, std::vector<std::string>{"sc"});
    EXPECT_EQ(calls.url, c.url);
    EXPECT_THAT(outcome.out, StartsWith(Intro()));
  }
}

TEST(EntryTest, AWordCloseToACommandNameGetsAHintInsteadOfTheDefaultCommand) {
  struct Case {
    std::vector<std::string> words;
    std::string hint;  // empty: the default command runs
  };
  const Case cases[] = {
      {{"prob"}, "unknown command 'prob'; did you mean 'probe'?"},
      {{"porbe", "--fail"}, "unknown command 'porbe'; did you mean 'probe'?"},
      {{"help", "prbe"}, "unknown command 'prbe'; did you mean 'probe'?"},
      {{"prob.example"}, ""},
      {{"localhost:8080"}, ""},
      {{"intranet"}, ""},
  };
  for (const auto& c : cases) {
    Calls calls;
    Outcome outcome = RunCaptured(c.words, calls);
    const std::string& err = outcome.err;
    if (c.hint.empty()) {
      EXPECT_EQ(calls.commands, std::vector<std::string>{"sc"}) << c.words.front();
      EXPECT_EQ(calls.url, c.words.front());
    } else {
      EXPECT_EQ(outcome.status, EXIT_SETUP_FAILED);
      EXPECT_TRUE(calls.commands.empty());
      EXPECT_THAT(err, StartsWith(c.hint + "\n"));
      EXPECT_EQ(outcome.out, "") << "no intro on usage errors";
    }
  }
}

// A mistyped key of the configuration file is named, with the key meant,
// before the command runs as it would without the key.
TEST(EntryTest, AnUnknownConfigurationKeyIsNamedOnStandardErrorAndTheCommandRuns) {
  testing::TempDir dir;
  testing::WriteFile(dir.path() / "cfg.json", R"({"tem": "qa", "quiet": true})");
  Calls calls;
  Outcome outcome = RunCaptured({"probe", "--cfg", (dir.path() / "cfg.json").string()}, calls);
  const std::string& err = outcome.err;
  EXPECT_EQ(outcome.status, EXIT_SUCCESS_CODE);
  EXPECT_EQ(calls.commands, std::vector<std::string>{"probe"});
  EXPECT_EQ(err, "WARNING: Unknown configuration key \"tem\" (ignored). Did you mean \"team\"?\n");
}

TEST(EntryTest, HelpAtEachLevelExitsZero) {
  Calls calls;
  Outcome top = RunCaptured({"-h"}, calls);
  EXPECT_EQ(top.status, 0);
  EXPECT_THAT(top.out, HasSubstr("vantrel by Vantrel - AI-powered automated testing."));
  EXPECT_LT(top.out.find("probe"), top.out.find("sc ")) << "commands in registration order";
  Outcome sub = RunCaptured({"sc", "--help"}, calls);
  EXPECT_EQ(sub.status, 0);
  EXPECT_THAT(sub.out, HasSubstr("--headless"));
  EXPECT_TRUE(calls.commands.empty());
}

// The built program, run as a user would.
TEST(ProgramTest, VersionPrintsOneLineAndTakesNoOptions) {
  auto version = testing::RunProgram(VANTREL_BINARY " version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "Version 0.9.13.2-1\n");
  auto usage = testing::RunProgram(VANTREL_BINARY " version --debug");
  EXPECT_EQ(usage.status, 2);
  EXPECT_EQ(usage.out, "") << "no intro on usage errors";
  EXPECT_THAT(usage.err, HasSubstr("--debug"));
}

// Start-up stays native and small: commands that never speak HTTP do not
// load libcurl and its thirty-odd libraries.
TEST(ProgramTest, VersionLoadsNeitherCurlNorItsTlsStack) {
  auto run = testing::RunProgram("LD_DEBUG=libs " VANTREL_BINARY " version");
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(run.err, HasSubstr("libc.so")) << "the loader's trace was captured";
  EXPECT_THAT(run.err, ::testing::Not(HasSubstr("libcurl")));
  EXPECT_THAT(run.err, ::testing::Not(HasSubstr("libssl")));
}

TEST(ProgramTest, VersionSwitchAndHelpCommandWorkAsInOtherTools) {
  auto version = testing::RunProgram(VANTREL_BINARY " --version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "Version 0.9.13.2-1\n");
  auto help = testing::RunProgram(VANTREL_BINARY " help scrape");
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, HasSubstr("--setup-prompt"));
  auto top = testing::RunProgram(VANTREL_BINARY " help");
  EXPECT_EQ(top.status, 0);
  EXPECT_THAT(top.out, HasSubstr("Display current version"));
  auto typo = testing::RunProgram(VANTREL_BINARY " scrapee https://example.com");
  EXPECT_EQ(typo.status, 2);
  EXPECT_THAT(typo.err, HasSubstr("unknown command 'scrapee'; did you mean 'scrape'?"));
}

// What a newcomer types first, and what comes back: the exit code and the
// first line of the message on its stream (usage errors on standard error).
TEST(ProgramTest, FirstRunMistakesEndWithTheirExitCodeAndAMessageToActOn) {
  testing::TempDir home;
  const std::string data = "'" + (home.path() / "data").string() + "'";
  const std::string url = "http://127.0.0.1:9/ --data-dir " + data;
  struct Case {
    std::string arguments;
    int status;
    std::string first_line;
    std::string also = "";  // a later line of the same stream
    bool on_stdout = false;
  };
  const Case cases[] = {
      {"", 2,
       "ERROR: No URL to check: give one on the command line or as \"url\" in the --cfg file.",
       "  vantrel https://example.com --headless"},
      {"sc --quiet", 2,
       "ERROR: No URL to check: give one on the command line or as \"url\" in the --cfg file."},
      {"help nosuch", 2, "unknown command 'nosuch'."},
      {"help scrapee", 2, "unknown command 'scrapee'; did you mean 'scrape'?"},
      {"--version", 0, "Version 0.9.13.2-1", "", true},
      {"sc " + url + " --max-test 5", 2, "The following arguments were not expected: 5 --max-test",
       "Did you mean '--max-tests'?"},
      {"sc htp:/example", 2, "ERROR: Invalid url provided: htp:/example"},
      {"sc " + url + " --fail-on-priority 11", 2,
       "ERROR: Invalid fail on priority (11); must be between 1 and 10.",
       "Run 'vantrel sc -h' for its options."},
      {"sc " + url + " --max-tests 99", 2, "Note: --max-tests 99 is capped at 50.",
       "ERROR: No AI credentials given"},
      {"sc " + url, 2, "ERROR: No AI credentials given"},
  };
  for (const auto& c : cases) {
    auto result = testing::RunProgram("env -i PATH=/usr/bin:/bin HOME='" + home.path().string() +
                                      "' " VANTREL_BINARY " " + c.arguments);
    const std::string& stream = c.on_stdout ? result.out : result.err;
    EXPECT_EQ(result.status, c.status) << c.arguments << "\n" << result.out << result.err;
    EXPECT_THAT(stream.substr(0, stream.find('\n')), StartsWith(c.first_line)) << c.arguments;
    if (!c.also.empty()) EXPECT_THAT(stream, HasSubstr("\n" + c.also)) << c.arguments;
    EXPECT_THAT(result.out + result.err, ::testing::Not(HasSubstr("Stack trace:"))) << c.arguments;
  }
}

TEST(ProgramTest, TopLevelHelpListsTheCommands) {
  auto help = testing::RunProgram(VANTREL_BINARY " -h");
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, HasSubstr("vantrel by Vantrel - AI-powered automated testing."));
  EXPECT_THAT(help.out, HasSubstr("Display current version"));
}

TEST(ProgramTest, InvalidBrandingFileStopsTheStartWithExitTwo) {
  testing::TempDir dir;
  std::filesystem::copy_file(VANTREL_BINARY, dir.path() / "vantrel");
  std::filesystem::permissions(dir.path() / "vantrel", std::filesystem::perms::owner_all);
  testing::WriteFile(dir.path() / "branding_config.json", "{broken");
  auto result = testing::RunProgram("'" + (dir.path() / "vantrel").string() + "' version");
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out,
            "Version 0.9.13.2-1\nThere was an issue loading configuration data ... exiting.\n");
  testing::WriteFile(dir.path() / "branding_config.json", R"({"vendor": "Acme"})");
  auto help = testing::RunProgram("'" + (dir.path() / "vantrel").string() + "' -h");
  EXPECT_THAT(help.out, HasSubstr("vantrel by Acme - AI-powered automated testing."));
}

}  // namespace
}  // namespace vantrel
