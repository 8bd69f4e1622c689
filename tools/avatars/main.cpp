// The build-time helper of the portrait pipeline.
//   vantrel_avatars names <names file> [picture list ...]
//     writes the file name of every picture the images folder must hold: one
//     per name the profile-image rule can give, one per picture the feedback
//     panel may choose, and every name of the picture lists (plain text, one
//     file name a line, '#' starting a comment line).
//   vantrel_avatars jpeg <names file> <png folder> <images folder>
//     turns the drawn PNG portraits into the JPEG files of the images folder.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "feedback/persona_pictures.h"
#include "support/agent_mapping.h"
#include "support/image.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> ReadList(const fs::path& path) {
  std::ifstream list(path);
  if (!list) throw std::runtime_error("cannot read " + path.string());
  std::vector<std::string> names;
  for (std::string line; std::getline(list, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.front() != '#') names.push_back(line);
  }
  return names;
}

void WriteNames(const fs::path& names_file, const std::vector<fs::path>& lists) {
  std::vector<std::string> files = vantrel::ProfileImageFileNames();
  for (const char* file : vantrel::PANEL_IMAGE_NAMES) files.push_back(file);
  for (const auto& list : lists) {
    for (auto& name : ReadList(list)) files.push_back(std::move(name));
  }
  std::vector<std::string> unique;
  for (auto& file : files) {
    if (std::find(unique.begin(), unique.end(), file) == unique.end()) unique.push_back(file);
  }
  fs::create_directories(names_file.parent_path());
  std::ofstream out(names_file, std::ios::trunc);
  for (const auto& file : unique) out << file << '\n';
  if (!out) throw std::runtime_error("cannot write " + names_file.string());
}

void WriteJpegs(const fs::path& names_file, const fs::path& png_dir, const fs::path& images_dir) {
  fs::create_directories(images_dir);
  for (const auto& file : ReadList(names_file)) {
    const fs::path png = png_dir / (fs::path(file).stem().string() + ".png");
    std::ofstream out(images_dir / file, std::ios::binary | std::ios::trunc);
    out << vantrel::EncodeJpeg(vantrel::ReadImageFile(png));
    if (!out) throw std::runtime_error("cannot write " + (images_dir / file).string());
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (!((mode == "names" && argc >= 3) || (mode == "jpeg" && argc == 5))) {
    std::cerr << "usage: " << argv[0] << " names <names file> [picture list ...]\n"
              << "       " << argv[0] << " jpeg <names file> <png folder> <images folder>\n";
    return 2;
  }
  try {
    if (mode == "names") {
      WriteNames(argv[2], std::vector<fs::path>(argv + 3, argv + argc));
    } else {
      WriteJpegs(argv[2], argv[3], argv[4]);
    }
  } catch (const std::exception& failure) {
    std::cerr << "vantrel_avatars: " << failure.what() << '\n';
    return 1;
  }
  return 0;
}
