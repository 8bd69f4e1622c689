// Writes the persona profile pictures into the images folder given as the
// first argument: one JPEG for every picture the profile-image rule can name
// and for every name of the picture lists given after it (plain text files,
// one file name a line, '#' starting a comment line).
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "support/agent_mapping.h"
#include "tools/avatars/avatar.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: " << argv[0] << " <images folder> [picture list ...]\n";
    return 2;
  }
  try {
    std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    std::vector<std::string> files = vantrel::ProfileImageFileNames();
    for (int i = 2; i < argc; ++i) {
      std::ifstream list(argv[i]);
      if (!list) throw std::runtime_error(std::string("cannot read ") + argv[i]);
      for (std::string line; std::getline(list, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() != '#') files.push_back(line);
      }
    }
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
