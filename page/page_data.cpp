#include "page/page_data.h"

#include "page/screenshot_file.h"
#include "support/errors.h"
#include "support/file_write.h"
#include "support/image.h"
#include "support/json_write.h"

namespace vantrel::page_data {

namespace fs = std::filesystem;

std::optional<std::string> Snapshot::Text(const char* key) const {
  auto found = page_data_.find(key);
  if (found == page_data_.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

void Save(const PageData& page_data, const fs::path& out_dir) {
  const Snapshot snapshot(page_data);
  const std::string image = snapshot.Screenshot().value_or("");
  const std::string full_image = snapshot.FullScreenshot().value_or("");

  PageData rest = page_data;
  rest.erase(SCREENSHOT_KEY);
  rest.erase(FULL_SCREENSHOT_KEY);
  WriteJsonFile(out_dir / PAGE_DATA_FILE, rest);

  if (!image.empty()) WriteScreenshotFile(image, out_dir / SCREENSHOT_FILE);
  if (!full_image.empty()) WriteScreenshotFile(full_image, out_dir / SCREENSHOT_FULL_FILE);
}

PageData Load(const fs::path& in_dir) {
  const fs::path file = in_dir / PAGE_DATA_FILE;
  if (!fs::is_regular_file(file)) {
    throw Error("Failed to load page data as it does not exist or is not a file: " + file.string());
  }
  PageData page_data = ReadJsonFile(file);
  if (auto image = PngFileToBase64(in_dir / SCREENSHOT_FILE)) page_data[SCREENSHOT_KEY] = *image;
  if (auto image = PngFileToBase64(in_dir / SCREENSHOT_FULL_FILE))
    page_data[FULL_SCREENSHOT_KEY] = *image;
  return page_data;
}

}  // namespace vantrel::page_data
