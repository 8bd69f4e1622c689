// libcurl, loaded on first use. Linking it directly pulls some thirty
// shared libraries (TLS, HTTP/2, Kerberos, LDAP, ...) into every start of
// the program, about 6 ms that commands which never speak HTTP (`version`,
// `browsers`, `launch`) would pay too. The types and constants still come
// from <curl/curl.h>; the functions come from this table.
#pragma once

#include <curl/curl.h>

namespace vantrel {

struct CurlLibrary {
  decltype(&::curl_global_init) global_init;
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_getinfo) easy_getinfo;
  decltype(&::curl_easy_strerror) easy_strerror;
  decltype(&::curl_multi_init) multi_init;
  decltype(&::curl_multi_cleanup) multi_cleanup;
  decltype(&::curl_multi_setopt) multi_setopt;
  decltype(&::curl_multi_add_handle) multi_add_handle;
  decltype(&::curl_multi_remove_handle) multi_remove_handle;
  decltype(&::curl_multi_socket_action) multi_socket_action;
  decltype(&::curl_multi_info_read) multi_info_read;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;
};

// The loaded library, initialised once (curl_global_init included). Raises
// Error naming the library when it cannot be loaded.
const CurlLibrary& Curl();

}  // namespace vantrel
