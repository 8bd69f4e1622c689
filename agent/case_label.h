// How a test case is named to people: on the progress display and in the
// test reports that CI systems show.
#pragma once

#include <string>

#include "records/test_case.h"

namespace vantrel {

// Its name as generation and import write it, else its title, else its
// identifier, else "Untitled".
std::string TestCaseLabel(const TestCase& test_case);

}  // namespace vantrel
