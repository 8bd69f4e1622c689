/*
 * Builds the branded information page that opens a recorded test and the ways a browser can open
 * it. TestCaseInfoValues gathers the seven template values, RenderTestCaseInfoPage writes the page
 * into the scratch folder under a name made by TestCaseFolderName and copies the agent's picture
 * folder beside it, and SelfContainedPageUrl turns a rendered page into a base64 data address. The
 * page path ties the calls together: SelfContainedPageUrl writes its embedded copy next to the
 * page it is given.
 */
#include "agent/case_info_page.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "agent/case_folder.h"
#include "support/agent_mapping.h"
#include "support/base64.h"
#include "support/branding.h"
#include "support/errors.h"
#include "support/html_embed.h"
#include "support/html_render.h"
#include "support/paths.h"

namespace vantrel {
namespace {

// The picture is named relative to the page; the templates folder holds the
// same relative layout, so the folder that holds it is copied as a whole
// (the report's other pictures live there too). Files already present stay.
void EnsureBesidePage(const std::filesystem::path& page_dir, const std::string& relative_image,
                      Log& log) {
  // The error_code overloads report instead of throwing, and each call sets or clears error, so
  // the log line below names the last step that failed.
  std::error_code error;
  if (std::filesystem::exists(page_dir / relative_image, error)) return;
  // For a picture named "a/b.png" the folder is "a", and all of templates/a is copied to
  // page_dir/a.
  const std::filesystem::path folder = std::filesystem::path(relative_image).parent_path();
  const std::filesystem::path source = TemplatesPath() / folder;
  std::filesystem::create_directories(page_dir / folder, error);
  if (!error) {
    // skip_existing leaves files already beside the page as they are, so a later test's render
    // never overwrites them.
    std::filesystem::copy(
        source, page_dir / folder,
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing,
        error);
  }
  if (error) {
    log.OnError({.msg = "Failed to copy the agent pictures from " + source.string() + " to " +
                        (page_dir / folder).string() + ": " + error.message()});
  }
}

}  // namespace

ordered_json TestCaseInfoValues(const std::string& title, const std::string& description,
                                const std::string& url) {
  const Branding& branding = GetBrandingData();
  return {{"brand_icon", branding.vendor_brand_image_url},
          {"brand_name", branding.vendor},
          {"brand_url", branding.vendor_url},
          {"title", title},
          {"test_case_description", description},
          {"test_case_url", url},
          {"agent_image_url", GetProfileImage(TEST_AGENT_NAME)}};
}

std::filesystem::path TestCaseInfoPagePath(const std::filesystem::path& scratch_dir,
                                           const std::string& test_case_id) {
  // The same escaping as the results folders keeps identifiers such as "../x" inside scratch_dir;
  // the prefix and ".html" add 21 bytes, and the "_embedded.html" copy adds 30.
  return scratch_dir / ("dc_info_branded_" + TestCaseFolderName(test_case_id) + ".html");
}

std::filesystem::path RenderTestCaseInfoPage(const std::filesystem::path& scratch_dir,
                                             const std::string& test_case_id,
                                             const ordered_json& values, Log& log) {
  const std::filesystem::path page = TestCaseInfoPagePath(scratch_dir, test_case_id);
  RenderTemplate(TEST_CASE_INFO_TEMPLATE, page, values);
  // The picture is read back from values, so whatever path the page was rendered with is the one
  // made to resolve; at() throws when the key is absent.
  EnsureBesidePage(scratch_dir, values.at("agent_image_url").get<std::string>(), log);
  return page;
}

std::string SelfContainedPageUrl(const std::filesystem::path& page) {
  std::filesystem::path embedded = page;
  // "dc_info_branded_x.html" gives "dc_info_branded_x_embedded.html" in the same folder.
  embedded.replace_filename(page.stem().string() + "_embedded.html");
  // Only the page's own folder holds pictures it may show.
  EmbedLocalImages(page, embedded, {.allowed_roots = std::vector{page.parent_path()}});
  std::ifstream file(embedded, std::ios::binary);
  if (!file) throw Error("Cannot read " + embedded.string());
  // Read in binary so the bytes reach the base64 encoding unchanged.
  const std::string html((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return "data:text/html;base64," + Base64Encode(html);
}

}  // namespace vantrel
