// Snapshots for tests, written as the JSON of page_data.json.
#pragma once

#include "page/page_data.h"
#include "support/json_fields.h"

namespace vantrel::testing {

inline PageData PageDataOf(const ordered_json& value) {
  PageData page_data;
  FromJson(value, page_data, JsonPath("page_data"));
  return page_data;
}

}  // namespace vantrel::testing
