/*
 * Opens libcurl by its platform's file name on the first call to Curl(), binds each function the
 * table names, and runs curl_global_init once through the bound pointer before the table is kept
 * as a function-local static.
 */
#include "support/curl_library.h"

#include "support/shared_library.h"

namespace vantrel {
namespace {

#if defined(__APPLE__)
constexpr const char* LIBRARY_NAME = "libcurl.4.dylib";
#else
constexpr const char* LIBRARY_NAME = "libcurl.so.4";
#endif

CurlLibrary Load() {
  const SharedLibrary library(LIBRARY_NAME);
  CurlLibrary curl{};
  library.Bind("curl_global_init", curl.global_init);
  library.Bind("curl_easy_init", curl.easy_init);
  library.Bind("curl_easy_cleanup", curl.easy_cleanup);
  library.Bind("curl_easy_setopt", curl.easy_setopt);
  library.Bind("curl_easy_getinfo", curl.easy_getinfo);
  library.Bind("curl_easy_strerror", curl.easy_strerror);
  library.Bind("curl_multi_init", curl.multi_init);
  library.Bind("curl_multi_cleanup", curl.multi_cleanup);
  library.Bind("curl_multi_setopt", curl.multi_setopt);
  library.Bind("curl_multi_add_handle", curl.multi_add_handle);
  library.Bind("curl_multi_remove_handle", curl.multi_remove_handle);
  library.Bind("curl_multi_socket_action", curl.multi_socket_action);
  library.Bind("curl_multi_info_read", curl.multi_info_read);
  library.Bind("curl_slist_append", curl.slist_append);
  library.Bind("curl_slist_free_all", curl.slist_free_all);
  // Runs after the binds because it goes through the table, and before any easy or multi handle
  // exists; Load runs only from the static's initialiser, so this happens once.
  curl.global_init(CURL_GLOBAL_DEFAULT);
  return curl;  // the library stays loaded for the life of the process
}

}  // namespace

const CurlLibrary& Curl() {
  // Initialised once per process, thread-safely by the language's rules for local statics; a load
  // that raises leaves it unset, so a later call tries again.
  static const CurlLibrary curl = Load();
  return curl;
}

}  // namespace vantrel
