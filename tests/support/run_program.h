// Runs a program as a user would, from a shell, and captures its outputs.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "tests/support/test_files.h"

namespace vantrel::testing {

struct ProgramResult {
  int status = -1;
  std::string out;
  std::string err;
};

// command is a shell command line; its outputs are captured in files.
inline ProgramResult RunProgram(const std::string& command) {
  TempDir dir;
  auto out = dir.path() / "stdout";
  auto err = dir.path() / "stderr";
  int raw = std::system(
      (command + " </dev/null >'" + out.string() + "' 2>'" + err.string() + "'").c_str());
  ProgramResult result;
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = ReadFile(out);
  result.err = ReadFile(err);
  return result;
}

}  // namespace vantrel::testing
