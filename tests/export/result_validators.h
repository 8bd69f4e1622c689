// The validators the result-file tests check against: xmllint with the
// Jenkins JUnit XSD, the SARIF 2.1.0 JSON schema with ajv (both installed
// from npm into the build tree by tests/export/CMakeLists.txt), and
// xmllint's XPath for reading a JUnit file back.
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/run_program.h"

namespace vantrel::testing {

inline std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Status 0 when the file conforms; the validator's complaints in out/err.
inline ProgramResult ValidateJUnit(const std::filesystem::path& file) {
  return RunProgram(std::string(XMLLINT_PROGRAM) + " --noout --schema " + Quoted(JUNIT_XSD) + " " +
                    Quoted(file.string()));
}

inline ProgramResult ValidateSarif(const std::filesystem::path& file) {
  return RunProgram(std::string(NODE_PROGRAM) + " " + Quoted(SARIF_VALIDATOR) + " " +
                    Quoted(VALIDATOR_MODULES) + " " + Quoted(file.string()));
}

// The value of an XPath expression over an XML file (strings, counts),
// without the line end xmllint adds.
inline std::string XPath(const std::filesystem::path& file, const std::string& expression) {
  std::string value = RunProgram(std::string(XMLLINT_PROGRAM) + " --xpath " + Quoted(expression) +
                                 " " + Quoted(file.string()))
                          .out;
  if (value.ends_with('\n')) value.pop_back();
  return value;
}

}  // namespace vantrel::testing
