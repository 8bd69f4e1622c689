// The picture names offered to the AI for generated personas and tester
// profiles. The lists are data files of the static folder (one file name a
// line), shared with the program that draws the pictures into the images
// folder, so the offered names and the shipped pictures cannot drift apart.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vantrel {

inline constexpr const char* PERSONA_IMAGES_LIST = "persona_images.txt";
inline constexpr const char* TESTER_IMAGES_LIST = "tester_images.txt";
// Pictures of records whose answer named none.
inline constexpr const char* DEFAULT_PERSONA_IMAGE = "custom_persona.jpg";
inline constexpr const char* DEFAULT_TESTER_IMAGE = "custom_tester.jpg";

// STATIC_PATH/image_lists/<file_name>
std::filesystem::path ImageListPath(const std::string& file_name);

// The names of a list file, in order; blank lines and lines starting with
// '#' are skipped. Raises when the file cannot be read.
std::vector<std::string> ReadImageList(const std::filesystem::path& path);

}  // namespace vantrel
