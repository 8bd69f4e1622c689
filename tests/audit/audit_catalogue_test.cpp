#include "audit/audit_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/agent_mapping.h"
#include "support/image.h"
#include "support/paths.h"

namespace vantrel {
namespace {

TEST(ProfileImageTest, FollowsTheMappingElseTheNameItself) {
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {"Alejandro", "images/alejandro.jpg"},
      {"Console Log Tester", "images/aisha.jpg"},
      {"Network Traffic Tester", "images/sharon.jpg"},
      {"GenAI Audit", "images/corwin.jpg"},
      {"AI Tester", "images/ai_tester.jpg"},
      {"Jane Doe", "images/jane_doe.jpg"},
      {std::nullopt, "images/corwin.jpg"},
      {"", "images/corwin.jpg"},
  };
  for (const auto& [name, path] : cases)
    EXPECT_EQ(GetProfileImage(name), path) << name.value_or("<none>");
}

TEST(AgentMappingTest, DataAuditsHaveNoRowUnderTheirAuditNames) {
  for (const char* audit :
       {"Console Log Audit", "Network Traffic Audit", "Element Accessibility Audit",
        "Element Privacy Audit", "Element Security Audit"}) {
    EXPECT_FALSE(MappedPersona(audit)) << audit;
  }
  EXPECT_EQ(MappedPersona("Form Audit"), "Isabella");
  EXPECT_EQ(AGENT_MAPPING.front().first, "Accessibility Audit");
  EXPECT_EQ(AGENT_MAPPING.back().first, "Element Accessibility Tester");
}

TEST(AuditCatalogueTest, EveryAuditHasAStableText) {
  std::vector<std::string_view> audits;
  for (const auto& basic : BASIC_CHECKS) audits.push_back(basic.audit);
  for (const auto& kind : PAGE_KINDS) {
    if (!kind.audit.empty()) audits.push_back(kind.audit);
  }
  ASSERT_EQ(audits.size(), 40u);
  for (auto audit : audits) {
    auto builder = AuditText(audit);
    ASSERT_TRUE(builder) << audit;
    std::string_view first = (*builder)();
    EXPECT_FALSE(first.empty()) << audit;
    EXPECT_EQ(first.data(), (*builder)().data()) << audit;
    EXPECT_EQ(first, (*builder)()) << audit;
  }
}

TEST(AuditCatalogueTest, TextsCarryTheirFixedInstructions) {
  const std::string visual_only =
      "using ONLY visual inspection (no interaction, no DOM inspection, no validation runs)";
  for (const auto& kind : PAGE_KINDS) {
    if (kind.audit.empty()) continue;
    EXPECT_NE(std::string((*AuditText(kind.audit))()).find(visual_only), std::string::npos)
        << kind.audit;
  }
  for (const char* audit : {"GDPR Audit", "OWASP Audit", "WCAG Audit"}) {
    std::string text((*AuditText(audit))());
    EXPECT_NE(text.find(visual_only), std::string::npos) << audit;
    EXPECT_NE(text.find("CRITICAL:"), std::string::npos) << audit;
  }
  for (const char* audit : {"Accessibility Audit", "Privacy Audit", "Security Audit"}) {
    EXPECT_NE(std::string((*AuditText(audit))()).find("\"copilot\""), std::string::npos) << audit;
  }
  for (const char* audit :
       {"Console Log Audit", "Network Traffic Audit", "Element Accessibility Audit",
        "Element Privacy Audit", "Element Security Audit"}) {
    std::string text((*AuditText(audit))());
    EXPECT_NE(text.find("the provided"), std::string::npos) << audit;
    EXPECT_NE(text.find("IMPORTANT:"), std::string::npos) << audit;
  }
}

TEST(AvatarImagesTest, EveryPictureTheRuleCanNameIsAJpegInTheImagesFolder) {
  auto files = ProfileImageFileNames();
  EXPECT_NE(std::find(files.begin(), files.end(), "ai_tester.jpg"), files.end());
  EXPECT_NE(std::find(files.begin(), files.end(), "corwin.jpg"), files.end());
  for (const auto& row : AGENT_MAPPING) {
    std::string expected = GetProfileImage(std::string(row.second)).substr(7);
    EXPECT_NE(std::find(files.begin(), files.end(), expected), files.end()) << expected;
  }
  for (const auto& file : files) {
    auto path = TemplatesPath() / "images" / file;
    ASSERT_TRUE(std::filesystem::is_regular_file(path)) << path;
    Image image = ReadImageFile(path);
    EXPECT_EQ(image.width, 256) << file;
    EXPECT_EQ(image.height, 256) << file;
  }
}

}  // namespace
}  // namespace vantrel
