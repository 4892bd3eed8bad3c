// CurlLibrary: libcurl, loaded by the first HTTP request of a program. Most
// runs of the programs that can make a request make none (the main job only
// for --view-package over HTTP), and libcurl with the TLS, name and
// compression libraries it brings was a fifth of what the main job loaded
// and relocated at start. The functions are the library's own, called
// through this table; the types and constants come from its header.
#pragma once

#include <curl/curl.h>

#include <string>

namespace vr {

struct TCurlLibrary {
  decltype(&::curl_global_init) GlobalInit;
  decltype(&::curl_easy_init) EasyInit;
  decltype(&::curl_easy_cleanup) EasyCleanup;
  decltype(&::curl_easy_setopt) EasySetopt;
  decltype(&::curl_easy_perform) EasyPerform;
  decltype(&::curl_easy_getinfo) EasyGetinfo;
  decltype(&::curl_easy_strerror) EasyStrerror;
  decltype(&::curl_easy_header) EasyHeader;
  decltype(&::curl_slist_append) SlistAppend;
  decltype(&::curl_slist_free_all) SlistFreeAll;
  decltype(&::curl_url) Url;
  decltype(&::curl_url_cleanup) UrlCleanup;
  decltype(&::curl_url_set) UrlSet;
  decltype(&::curl_url_get) UrlGet;
  decltype(&::curl_free) Free;
};

// The shared library's name (its soname).
inline constexpr const char* kCurlLibraryName = "libcurl.so.4";

// libcurl, loaded and started (curl_global_init) once per process, or null
// when it cannot be loaded or started: `error` then says why. Thread-safe.
const TCurlLibrary* CurlLibrary(std::string& error);

}  // namespace vr
