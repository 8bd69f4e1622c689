// The branded page that opens every recorded test: the test case's title,
// description and start URL with the vendor's branding and the test agent's
// picture. Rendered into the worker's scratch folder and opened by file URL.
#pragma once

#include <filesystem>
#include <string>

#include "support/json.h"
#include "support/log.h"

namespace vantrel {

inline constexpr const char* TEST_CASE_INFO_TEMPLATE = "test_case_info.html";
inline constexpr const char* TEST_AGENT_NAME = "corwin";

// The seven template values: brand_icon, brand_name, brand_url, title,
// test_case_description, test_case_url, agent_image_url.
ordered_json TestCaseInfoValues(const std::string& title, const std::string& description,
                                const std::string& url);

// <scratch_dir>/dc_info_branded_<TestCaseFolderName(test_case_id)>.html
std::filesystem::path TestCaseInfoPagePath(const std::filesystem::path& scratch_dir,
                                           const std::string& test_case_id);

// Renders the page to TestCaseInfoPagePath and makes the agent's picture,
// which the page names relative to itself, resolve there: the templates'
// images are copied beside the page when the picture is missing (a failed
// copy is reported through log and leaves the page without its picture).
// Raises Error when the template cannot be rendered. Returns the page's path.
std::filesystem::path RenderTestCaseInfoPage(const std::filesystem::path& scratch_dir,
                                             const std::string& test_case_id,
                                             const ordered_json& values, Log& log = Log::Silent());

// The rendered page as one data: address with its pictures embedded, for a
// browser that cannot read this machine's files (a browser server's).
// Raises Error when the page cannot be read.
std::string SelfContainedPageUrl(const std::filesystem::path& page);

}  // namespace vantrel
