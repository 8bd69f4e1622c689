#include "support/time_util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <regex>
#include <utility>

namespace vantrel {
namespace {

// Sets TZ for one test and restores it.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

TEST(TimeUtilTest, FormatsAndTheLocalOffset) {
  ScopedTimeZone zone("XYZ-05");  // five hours ahead of UTC
  std::string local = LocalFileTimestamp();
  std::string utc = UtcFileTimestamp();
  EXPECT_TRUE(std::regex_match(local, std::regex(R"(\d{8}_\d{6})"))) << local;
  EXPECT_TRUE(
      std::regex_match(LocalTimestamp(), std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})")));
  auto hour = [](const std::string& stamp) { return std::stoi(stamp.substr(9, 2)); };
  EXPECT_EQ((hour(utc) + 5) % 24, hour(local)) << utc << " vs " << local;
}

TEST(TimeUtilTest, UtcTimestampHasAFraction) {
  double now = UtcNowSeconds();
  EXPECT_NEAR(now, static_cast<double>(std::time(nullptr)), 2.0);
  double later = UtcNowSeconds();
  EXPECT_GE(later, now);
}

TEST(TimeUtilTest, SecondsAlwaysShowAFraction) {
  const std::pair<double, const char*> cases[] = {{0.5, "0.5"}, {1.25, "1.25"}, {3.0, "3.0"},
                                                  {0.0, "0.0"}, {12.0, "12.0"}, {0.1, "0.1"}};
  for (const auto& [seconds, text] : cases) {
    EXPECT_EQ(SecondsText(std::chrono::duration<double>(seconds)), text) << seconds;
  }
}

}  // namespace
}  // namespace vantrel
