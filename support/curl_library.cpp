#include "support/curl_library.h"

#include <dlfcn.h>

#include <string>

#include "support/errors.h"

namespace vantrel {
namespace {

#if defined(__APPLE__)
constexpr const char* kLibraryName = "libcurl.4.dylib";
#else
constexpr const char* kLibraryName = "libcurl.so.4";
#endif

template <typename Function>
void Bind(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  if (!function) throw Error(std::string("libcurl lacks the function ") + name);
}

CurlLibrary Load() {
  void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* reason = dlerror();
    throw Error(std::string("Cannot load ") + kLibraryName + ": " + (reason ? reason : "unknown"));
  }
  CurlLibrary curl{};
  Bind(library, "curl_global_init", curl.global_init);
  Bind(library, "curl_easy_init", curl.easy_init);
  Bind(library, "curl_easy_cleanup", curl.easy_cleanup);
  Bind(library, "curl_easy_setopt", curl.easy_setopt);
  Bind(library, "curl_easy_getinfo", curl.easy_getinfo);
  Bind(library, "curl_easy_strerror", curl.easy_strerror);
  Bind(library, "curl_multi_init", curl.multi_init);
  Bind(library, "curl_multi_cleanup", curl.multi_cleanup);
  Bind(library, "curl_multi_setopt", curl.multi_setopt);
  Bind(library, "curl_multi_add_handle", curl.multi_add_handle);
  Bind(library, "curl_multi_remove_handle", curl.multi_remove_handle);
  Bind(library, "curl_multi_socket_action", curl.multi_socket_action);
  Bind(library, "curl_multi_info_read", curl.multi_info_read);
  Bind(library, "curl_slist_append", curl.slist_append);
  Bind(library, "curl_slist_free_all", curl.slist_free_all);
  curl.global_init(CURL_GLOBAL_DEFAULT);
  return curl;  // the library stays loaded for the life of the process
}

}  // namespace

const CurlLibrary& Curl() {
  static const CurlLibrary curl = Load();
  return curl;
}

}  // namespace vantrel
