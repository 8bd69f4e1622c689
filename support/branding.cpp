/*
 * Builds the branding record from built-in defaults, compiled-in addresses and an optional JSON
 * file, and keeps one process-wide copy.
 */
#include "support/branding.h"

#include <fstream>
#include <optional>

#include "support/errors.h"
#include "support/json.h"
#include "support/json_depth.h"
#include "support/paths.h"

namespace vantrel {

Branding LoadBranding(const std::filesystem::path& path) {
  Branding branding;
  branding.support_email = VANTREL_SUPPORT_EMAIL;
  branding.vendor_url = VANTREL_VENDOR_URL;
  branding.vendor_brand_image_url = VANTREL_VENDOR_BRAND_IMAGE_URL;
  std::error_code error;
  // A missing path, a folder, or a failed status check all leave the defaults without an error.
  if (!std::filesystem::is_regular_file(path, error)) return branding;
  try {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw Error("unreadable");
    json data = ParseJson<json>(file, path.string());
    const std::pair<const char*, std::string*> fields[] = {
        {"report_headline", &branding.report_headline},
        {"support_email", &branding.support_email},
        {"vendor", &branding.vendor},
        {"vendor_brand_image_url", &branding.vendor_brand_image_url},
        {"vendor_message", &branding.vendor_message},
        {"vendor_url", &branding.vendor_url},
    };
    for (const auto& [key, field] : fields) {
      // Only the listed keys are read and others are ignored. A value that is not a string throws
      // inside the try.
      if (data.contains(key)) *field = data.at(key).get<std::string>();
    }
  } catch (const std::exception&) {
    // Every failure inside the try, whether opening, parsing or type, is reported with this one
    // message.
    throw Error("Failed to load basic configuration data.");
  }
  return branding;
}

const Branding& GetBrandingData() {
  static std::optional<Branding> branding;
  // Once a load succeeds, the record is kept, and later changes to the file are not seen.
  if (!branding) branding = LoadBranding(WorkingPath() / "branding_config.json");
  return *branding;
}

}  // namespace vantrel
