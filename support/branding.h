// The branding record: vendor names, messages and addresses that a reseller
// may replace through branding_config.json beside the executable.
#pragma once

#include <filesystem>
#include <string>

namespace vantrel {

struct Branding {
  std::string report_headline = "AI Test Report";
  std::string support_email;
  std::string vendor = "Vantrel";
  std::string vendor_brand_image_url;
  std::string vendor_message =
      "Hello from your Vantrel Testing Agent team, we are here to help you test your website!";
  std::string vendor_url;
};

// The defaults with the keys of the branding file at `path` applied (a
// missing file or a folder of that name leaves the defaults). Raises Error
// "Failed to load basic configuration data." on an unreadable or invalid file.
Branding LoadBranding(const std::filesystem::path& path);

// The process-wide record from WORKING_PATH/branding_config.json, loaded on
// first use; a failed load keeps nothing, so a later call tries again.
const Branding& GetBrandingData();

}  // namespace vantrel
