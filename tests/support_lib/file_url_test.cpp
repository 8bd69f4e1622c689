#include "support/file_url.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(FileUrlTest, EncodesWhatAUrlWouldReadOtherwise) {
  EXPECT_EQ(FileUrl("/tmp/scratch/dc_info_branded_t1.html"),
            "file:///tmp/scratch/dc_info_branded_t1.html");
  EXPECT_EQ(FileUrl("/tmp/a b/dc_info_branded_..%2Fx#?.html"),
            "file:///tmp/a%20b/dc_info_branded_..%252Fx%23%3F.html");
  EXPECT_EQ(FileUrl("/tmp/caf\xC3\xA9.html"), "file:///tmp/caf%C3%A9.html");
}

TEST(FileUrlTest, ARelativePathStaysRelative) {
  EXPECT_EQ(RelativeUrl("ai_exec_results/search/replay.mp4"), "ai_exec_results/search/replay.mp4");
  EXPECT_EQ(RelativeUrl("ai_exec_results/50%25 off/#1.webm"),
            "ai_exec_results/50%2525%20off/%231.webm");
  // A first segment with a colon would read as a scheme.
  EXPECT_EQ(RelativeUrl("c:d/video.webm"), "c%3Ad/video.webm");
}

}  // namespace
}  // namespace vantrel
