// A run folder as the scrape phase leaves it, for the command tests that
// start from a saved capture.
#pragma once

#include <filesystem>

#include "page/page_data.h"
#include "support/json.h"
#include "support/json_write.h"
#include "tests/support/page_records.h"
#include "tests/support/static_check_fixtures.h"

namespace vantrel::testing {

// Writes page data (the page at 127.0.0.1:9 with two screenshots) and meta
// into run, made when missing; returns run.
inline std::filesystem::path SaveCapturedRun(const std::filesystem::path& run,
                                             const ordered_json& meta = {{"app_name", "APP"}}) {
  std::filesystem::create_directories(run);
  page_data::Save(testing::PageDataOf({{"url", "http://127.0.0.1:9/"},
                                       {"app_name", "APP"},
                                       {"imgB64", PngBase64(40)},
                                       {"full_imgB64", PngBase64(50)}}),
                  run);
  WriteJsonFile(run / "meta.json", meta);
  return run;
}

}  // namespace vantrel::testing
