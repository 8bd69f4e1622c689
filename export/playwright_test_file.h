// One exported Playwright Test file: a passing test's trusted recording
// written as the test a person would keep in a repository. Each recorded
// step is a test.step, each action the matching Playwright call on a
// locator of its element, followed by web-first assertions of what the
// action changed (the address, the title, the elements that appeared or
// vanished); the validation, which the model judged, ends the test as
// assertions of the page it passed on. Parameters are read from the
// environment, never written out.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

#include "agent/replay_recording.h"

namespace vantrel {

// A passing test with its trusted recording, as the export reads it.
struct ExportedTest {
  std::string test_case_id;
  std::string name;
  std::string description;
  std::optional<std::string> validation;
  std::string url;    // the address it ran on
  TestValues values;  // its parameters (and url)
  // Where its parameters are read from, when not from ParameterVariable.
  std::map<std::string, std::string> variables;
  Recording recording;
};

struct PlaywrightTestFile {
  std::string text;
  // The environment variables its parameters are read from.
  std::set<std::string> variables;
};

// The test file of test; addresses of base_origin ("http://host:port")
// are written relative to the configuration's base URL.
PlaywrightTestFile PlaywrightTestFileOf(const ExportedTest& test, const std::string& base_origin);

// url relative to base_origin ("/path?query") when it is on it, else as it is.
std::string RelativeUrl(const std::string& url, const std::string& base_origin);

}  // namespace vantrel
