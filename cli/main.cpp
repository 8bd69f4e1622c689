/*
 * Passes every argument but the program name to Main and returns its exit code.
 */
#include "cli/entry.h"

int main(int argc, char** argv) {
  return vantrel::Main(std::vector<std::string>(argv + 1, argv + argc));
}
