// TypeScript literals and comments of exported tests: every text comes back
// unchanged when Node evaluates the literal, and nothing leaves a comment.
#include "export/playwright_text.h"

#include <gtest/gtest.h>

#include "support/json.h"
#include "tests/export/result_validators.h"
#include "tests/support/test_files.h"

namespace vantrel::testing {
namespace {

// Each entry probes one hazard for a literal or comment: quotes, backticks and ${ that a template
// literal would expand, backslashes, line ends, line and paragraph separators, multi-byte
// characters, control bytes with an embedded nul, and the empty string. The nul entry is built by
// std::string concatenation because a plain char literal would end at the nul.
const std::vector<std::string> AWKWARD_TEXTS = {
    "plain",
    "it's \"quoted\"",
    "back`tick` and ${not_a_reference}",
    "back\\slash\\",
    "two\nlines\r\nand\ttab",
    "\xE2\x80\xA8line and paragraph\xE2\x80\xA9separators",
    "non-ASCII: caf\xC3\xA9, \xE6\x97\xA5\xE6\x9C\xAC, \xF0\x9F\x98\x80",
    std::string("control \x01 and \x7F and nul ") + '\0' + " end",
    "",
};

TEST(PlaywrightTextTest, NodeReadsEveryLiteralBackAsItsText) {
  TempDir dir;
  std::string script = "console.log(JSON.stringify([\n";
  // A trailing comma after the last element is valid in a JavaScript array, so every literal is
  // written the same way.
  for (const std::string& text : AWKWARD_TEXTS) script += "  " + TsString(text) + ",\n";
  script += "]));\n";
  WriteFile(dir.path() / "literals.js", script);
  // Node evaluates the literals and JSON.stringify prints them. Parsing that JSON gives exact
  // strings to compare byte for byte with the originals.
  const ProgramResult result =
      RunProgram(std::string(NODE_PROGRAM) + " " + Quoted((dir.path() / "literals.js").string()));
  // A failed script has no output worth parsing, so the test stops here. The script is printed so
  // the failure shows which literal broke it.
  ASSERT_EQ(result.status, 0) << result.err << script;
  const json read = json::parse(result.out);
  ASSERT_EQ(read.size(), AWKWARD_TEXTS.size());
  for (std::size_t i = 0; i < AWKWARD_TEXTS.size(); ++i)
    EXPECT_EQ(read[i].get<std::string>(), AWKWARD_TEXTS[i]) << i;
}

TEST(PlaywrightTextTest, ACommentTextCannotEndItsComment) {
  TempDir dir;
  std::string script;
  // Each text becomes a line comment. If TsCommentText let a line end or separator through, the
  // rest of the text would run as code and either fail or print something.
  for (const std::string& text : AWKWARD_TEXTS) script += "// " + TsCommentText(text) + "\n";
  script += "console.log('only this');\n";
  WriteFile(dir.path() / "comments.js", script);
  const ProgramResult result =
      RunProgram(std::string(NODE_PROGRAM) + " " + Quoted((dir.path() / "comments.js").string()));
  EXPECT_EQ(result.status, 0) << result.err << script;
  // Only the one console.log may print, which shows that no comment text became code.
  EXPECT_EQ(result.out, "only this\n");
}

TEST(PlaywrightTextTest, ParametersBecomeEnvironmentReads) {
  struct Case {
    std::string templated;
    std::string expression;
    std::set<std::string> variables;
  };
  // The expected names are uppercased, with spaces turned to underscores and a TEST_ prefix. A
  // name found in the map passed in, here b, uses its mapped variable instead. "test url" becomes
  // the path given as the second argument and reads no variable. An unclosed ${ stays plain text,
  // and the empty text gives ''.
  const std::vector<Case> cases = {
      {"${password}", "parameter('TEST_PASSWORD')", {"TEST_PASSWORD"}},
      {"Hello ${user name}!", "'Hello ' + parameter('TEST_USER_NAME') + '!'", {"TEST_USER_NAME"}},
      {"${a}${b}",
       "parameter('TEST_A') + parameter('TEST_B_OF_ONE_TEST')",
       {"TEST_A", "TEST_B_OF_ONE_TEST"}},
      {"${test url}#top", "'/login.html#top'", {}},
      {"no reference ${ here", "'no reference ${ here'", {}},
      {"", "''", {}},
  };
  for (const Case& c : cases) {
    std::set<std::string> read;
    // read is an out-parameter that collects the environment variables the expression reads. It is
    // compared with the expected set right after.
    EXPECT_EQ(TsTextExpression(c.templated, "/login.html", {{"b", "TEST_B_OF_ONE_TEST"}}, read),
              c.expression)
        << c.templated;
    EXPECT_EQ(read, c.variables) << c.templated;
  }
}

TEST(PlaywrightTextTest, APageTextHidesTheParameterValuesItHolds) {
  TsTexts texts({.url = "http://127.0.0.1/login.html", .parameters = {{"user", "tester"}}},
                "/login.html");
  // The value tester of parameter user is found inside the page text and replaced by a parameter
  // read, so the exported test does not spell the value out.
  EXPECT_EQ(texts.OfPageText("Welcome, tester"), "'Welcome, ' + parameter('TEST_USER')");
  // Referenced goes the other way, to the templated form, and puts ${user} where the value stood.
  EXPECT_EQ(texts.Referenced("Sign in as tester"), "Sign in as ${user}");
  // The address is no parameter: a text that holds it keeps it.
  EXPECT_EQ(texts.OfPageText("http://127.0.0.1/login.html"), "'http://127.0.0.1/login.html'");
  // The set gathers the reads across calls on this TsTexts. Only TEST_USER is in it, since the
  // address text read no parameter.
  EXPECT_EQ(texts.variables(), std::set<std::string>{"TEST_USER"});
}

}  // namespace
}  // namespace vantrel::testing
