// Writes the persona profile pictures into the images folder given as the
// only argument: one JPEG for every picture the profile-image rule can name.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "sc/persona_pictures.h"
#include "support/agent_mapping.h"
#include "tools/avatars/avatar.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " <images folder>\n";
    return 2;
  }
  try {
    std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    std::vector<std::string> files = vantrel::ProfileImageFileNames();
    for (const char* file : vantrel::PANEL_IMAGE_NAMES) files.push_back(file);
    files.push_back(vantrel::CUSTOM_PERSONA_IMAGE);
    files.push_back(vantrel::CUSTOM_TESTER_IMAGE);
    for (const auto& file : files) {
      std::string stem = std::filesystem::path(file).stem().string();
      std::ofstream out(folder / file, std::ios::binary | std::ios::trunc);
      out << vantrel::EncodeJpeg(vantrel::DrawAvatar(stem));
      if (!out) throw std::runtime_error("cannot write " + (folder / file).string());
    }
  } catch (const std::exception& failure) {
    std::cerr << "vantrel_avatars: " << failure.what() << '\n';
    return 1;
  }
  return 0;
}
