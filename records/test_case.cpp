#include "records/test_case.h"

#include <string>
#include <utility>

namespace vantrel {

void TestCase::Set(std::string_view key, ordered_json value) {
  fields_[std::string(key)] = std::move(value);
}

void FromJson(const ordered_json& value, TestCase& out, const JsonPath& path) {
  out.fields_ = ObjectAt(value, path);
}

}  // namespace vantrel
