// CurlLibrary: see CurlLibrary.h.
#include "platform/net/CurlLibrary.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/LibraryOnDemand.h"

namespace vr {

namespace {

// Fills a table of libcurl functions on the first call and keeps the outcome, success or failure,
// so later calls get the same table or the same error text without a new attempt.
struct TLoaded {
  TCurlLibrary Library{};
  bool Ready = false;
  std::string Error;
};

TLoaded Load() {
  TLoaded out;
  TCurlLibrary& l = out.Library;
  try {
    // Never closed: a started libcurl stays for the process.
    void* handle = OpenLibraryOnDemand(kCurlLibraryName, "the HTTP client");
    // Generic because each slot has its own function pointer type.
    auto take = [&](auto& slot, const char* name) { TakeLibraryFunction(handle, kCurlLibraryName, slot, name); };
    take(l.GlobalInit, "curl_global_init");
    take(l.EasyInit, "curl_easy_init");
    take(l.EasyCleanup, "curl_easy_cleanup");
    take(l.EasySetopt, "curl_easy_setopt");
    take(l.EasyPerform, "curl_easy_perform");
    take(l.EasyGetinfo, "curl_easy_getinfo");
    take(l.EasyStrerror, "curl_easy_strerror");
    take(l.EasyHeader, "curl_easy_header");
    take(l.SlistAppend, "curl_slist_append");
    take(l.SlistFreeAll, "curl_slist_free_all");
    take(l.Url, "curl_url");
    take(l.UrlCleanup, "curl_url_cleanup");
    take(l.UrlSet, "curl_url_set");
    take(l.UrlGet, "curl_url_get");
    take(l.Free, "curl_free");
  } catch (const Exception& e) {
    // The table may be half filled here; Ready stays false, so it is not handed out.
    out.Error = "the HTTP client did not start: " + e.Message();
    return out;
  }
  if (l.GlobalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    out.Error = "the HTTP client did not start";
    return out;
  }
  out.Ready = true;
  return out;
}

}  // namespace

const TCurlLibrary* CurlLibrary(std::string& error) {
  // Concurrent first callers wait for one Load. An Exception escaping it would leave this static
  // unset, and the next call would load again.
  static const TLoaded loaded = Load();
  if (!loaded.Ready) {
    error = loaded.Error;
    return nullptr;
  }
  // Points into the static, so callers must not free it; `error` is left untouched.
  return &loaded.Library;
}

}  // namespace vr
