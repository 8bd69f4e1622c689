/*
 * Builds URL strings from paths with Boost.URL, whose set_path percent-encodes the slash-separated
 * generic path; FileUrl first makes the path absolute.
 */
#include "support/file_url.h"

#include <boost/url/url.hpp>

namespace vantrel {

std::string FileUrl(const std::filesystem::path& path) {
  boost::urls::url url("file:///");
  url.set_path(std::filesystem::absolute(path).generic_string());
  return std::string(url.buffer());
}

std::string RelativeUrl(const std::filesystem::path& relative) {
  boost::urls::url url;
  url.set_path(relative.generic_string());
  return std::string(url.buffer());
}

}  // namespace vantrel
