// The embedder's read policy: a page may name paths chosen by the AI or by
// the page under test, so only the allowed folders and files are ever read.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "support/base64.h"
#include "support/html_embed.h"
#include "support/image.h"
#include "tests/support/test_files.h"

namespace vantrel {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

namespace fs = std::filesystem;

// A distinct one-colour JPEG whose base64 text can be searched for.
std::string Jpeg(unsigned char shade) {
  Image image{3, 3, 3, std::vector<unsigned char>(27, shade)};
  return EncodeJpeg(image);
}

struct PolicyFixture {
  testing::TempDir dir;
  fs::path run = dir.path() / "run";
  fs::path outside = dir.path() / "outside";
  std::string inside_jpeg = Jpeg(10);
  std::string secret_jpeg = Jpeg(120);
  std::string fallback_jpeg = Jpeg(240);
  std::string icon_jpeg = Jpeg(60);

  PolicyFixture() {
    fs::create_directories(run / "images");
    fs::create_directories(outside);
    testing::WriteFile(run / "images" / "inside.jpg", inside_jpeg);
    testing::WriteFile(run / "images" / "default.jpg", fallback_jpeg);
    testing::WriteFile(outside / "secret.jpg", secret_jpeg);
    testing::WriteFile(outside / "icon.jpg", icon_jpeg);
    fs::create_symlink(outside / "secret.jpg", run / "images" / "linked.jpg");
  }

  EmbedOptions Options() const {
    EmbedOptions options;
    options.allowed_roots = std::vector<fs::path>{run};
    options.allowed_files = {outside / "icon.jpg"};
    options.fallback_image = run / "images" / "default.jpg";
    return options;
  }

  std::string Embed(const std::string& body, const EmbedOptions& options) const {
    testing::WriteFile(run / "page.html", "<html><body>" + body + "</body></html>");
    ::testing::internal::CaptureStdout();
    EmbedLocalImages(run / "page.html", run / "out.html", options);
    ::testing::internal::GetCapturedStdout();
    return testing::ReadFile(run / "out.html");
  }
};

std::string Data(const std::string& jpeg) { return "data:image/jpeg;base64," + Base64Encode(jpeg); }

TEST(EmbedPolicyTest, SourcesOutsideTheAllowedPlacesAreNeverReadAndKeepTheDefault) {
  PolicyFixture fixture;
  const std::string escaping = "images/../../outside/secret.jpg";
  const std::string absolute = (fixture.outside / "secret.jpg").string();
  const std::string file_address = "file://" + absolute;
  const char* cases[] = {"escaping", "absolute", "file address", "link"};
  const std::string sources[] = {escaping, absolute, file_address, "images/linked.jpg"};
  for (int i = 0; i < 4; ++i) {
    std::string html = fixture.Embed("<img src=\"" + sources[i] + "\">", fixture.Options());
    EXPECT_THAT(html, Not(HasSubstr(Base64Encode(fixture.secret_jpeg)))) << cases[i];
    EXPECT_THAT(html, HasSubstr("<img src=\"" + Data(fixture.fallback_jpeg) + "\">")) << cases[i];
  }
}

TEST(EmbedPolicyTest, RunFilesTheUsersIconAndFileAddressesAreEmbedded) {
  PolicyFixture fixture;
  const std::string icon_address = "file://" + (fixture.outside / "icon.jpg").string();
  const std::string inside_address =
      "file://" + (fixture.run / "images" / "in%73ide.jpg").string() + "#top";
  std::string html = fixture.Embed("<img id=a src=\"images/inside.jpg\"><img id=b src=\"" +
                                       icon_address + "\"><img id=c src=\"" + inside_address +
                                       "\"><img id=d src=\"data:image/gif;base64,R0lGOD\">",
                                   fixture.Options());
  EXPECT_THAT(html, HasSubstr("<img id=a src=\"" + Data(fixture.inside_jpeg) + "\">"));
  EXPECT_THAT(html, HasSubstr("<img id=b src=\"" + Data(fixture.icon_jpeg) + "\">"));
  EXPECT_THAT(html, HasSubstr("<img id=c src=\"" + Data(fixture.inside_jpeg) + "\">"));
  EXPECT_THAT(html, HasSubstr("<img id=d src=\"data:image/gif;base64,R0lGOD\">"));
}

TEST(EmbedPolicyTest, WithoutAPolicyEveryLocalFileIsEmbeddedOnAnyNumberOfThreads) {
  PolicyFixture fixture;
  std::string body;
  for (int i = 0; i < 12; ++i)
    body += "<img src=\"../outside/secret.jpg\"><img src=\"images/inside.jpg\">";
  for (unsigned threads : {1u, 2u, 5u}) {
    EmbedOptions options;
    options.threads = threads;
    std::string html = fixture.Embed(body, options);
    std::string expected;
    for (int i = 0; i < 12; ++i) {
      expected += "<img src=\"" + Data(fixture.secret_jpeg) + "\"><img src=\"" +
                  Data(fixture.inside_jpeg) + "\">";
    }
    EXPECT_THAT(html, HasSubstr(expected)) << threads;
  }
}

}  // namespace
}  // namespace vantrel
