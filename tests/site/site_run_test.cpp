/*
 * Tests for the site.json record. They check a round trip through ToJson and FromJson, check that
 * a bad page state or label is refused with an error naming its JSON path, and check writing and
 * reading the record in a folder. TwoPageRun holds one done and one failed page, so that both the
 * present and the absent failure field are covered.
 */
#include "site/site_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/errors.h"
#include "tests/support/test_files.h"

namespace vantrel {
namespace {

// The shard is set, and only the failed page carries a failure text.
SiteRun TwoPageRun() {
  return {.version = "1.0.0",
          .origin = "http://127.0.0.1:8080",
          .shard = "1/2",
          .routes = {{.route = "/products/:id", .pages_found = 40, .pages_checked = 2}},
          .pages = {{.page = {.url = "http://127.0.0.1:8080/products/1", .route = "/products/:id"},
                     .label = "products-1",
                     .state = SitePageState::kDone},
                    {.page = {.url = "http://127.0.0.1:8080/broken", .route = "/broken"},
                     .label = "broken",
                     .state = SitePageState::kFailed,
                     .failure = "HTTP 500"}}};
}

TEST(SiteRunTest, ReadsBackWhatItWrites) {
  const ordered_json written = ToJson(TwoPageRun());
  SiteRun read;
  FromJson(written, read, JsonPath("site.json"));
  EXPECT_EQ(ToJson(read), written);
  EXPECT_EQ(read.pages[1].state, SitePageState::kFailed);
  EXPECT_EQ(read.pages[1].failure, "HTTP 500");
  EXPECT_EQ(read.routes[0].pages_found, 40);
  EXPECT_EQ(written["pages"][0]["state"], "done");
  // A page without a failure writes no failure key at all, rather than a null.
  EXPECT_FALSE(written["pages"][0].contains("failure"));
}

TEST(SiteRunTest, AnUnknownPageStateIsNamedWithItsPath) {
  ordered_json written = ToJson(TwoPageRun());
  written["pages"][1]["state"] = "halfway";
  SiteRun read;
  try {
    FromJson(written, read, JsonPath("site.json"));
    FAIL() << "an unknown state was read";
  } catch (const JsonFieldError& error) {
    // The error's path is built from the JsonPath root given to FromJson, down to the array index
    // and the field.
    EXPECT_NE(std::string(error.what()).find("pages[1].state"), std::string::npos) << error.what();
  }
}

TEST(SiteRunTest, ALabelThatLeavesThePagesFolderIsRefused) {
  // Each label would name no folder, the folder itself, a parent, or a path of more than one part
  // below pages/ with either separator, or it holds a control character.
  for (const char* label : {"", ".", "..", "../../etc", "a/b", "a\\b", "tab\there"}) {
    ordered_json written = ToJson(TwoPageRun());
    written["pages"][0]["label"] = label;
    SiteRun read;
    EXPECT_THROW(FromJson(written, read, JsonPath("site.json")), JsonFieldError) << label;
  }
}

TEST(SiteRunTest, TheFolderKeepsTheLastRecordWrittenAndAFolderWithoutOneIsNoSiteRun) {
  testing::TempDir folder;
  SiteRun run = TwoPageRun();
  WriteSiteRun(folder.path(), run);
  // The second write replaces the first, so the read gives back the pending state.
  run.pages[0].state = SitePageState::kPending;
  WriteSiteRun(folder.path(), run);
  EXPECT_EQ(ToJson(ReadSiteRun(folder.path())), ToJson(run));

  testing::TempDir one_page_run;
  try {
    // A fresh directory has no site.json, which ReadSiteRun reports as a ConfigError naming the
    // folder.
    ReadSiteRun(one_page_run.path());
    FAIL() << "a folder without site.json was read";
  } catch (const ConfigError& error) {
    EXPECT_EQ(std::string(error.what()),
              one_page_run.path().string() + " is not a site run: it has no site.json.");
  }
}

}  // namespace
}  // namespace vantrel
