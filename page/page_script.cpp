#include "page/page_script.h"

#include <fstream>
#include <map>
#include <sstream>

#include "support/errors.h"
#include "support/paths.h"

namespace vantrel {

const std::string& PageScript(const std::string& file_name) {
  // Only the event loop's thread reads scripts, so the cache needs no lock.
  static std::map<std::string, std::string> scripts;
  auto found = scripts.find(file_name);
  if (found != scripts.end()) return found->second;

  const auto path = StaticPath() / file_name;
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  if (!file || text.str().empty()) throw Error("Failed to read the page script " + path.string());
  return scripts.emplace(file_name, text.str()).first->second;
}

}  // namespace vantrel
