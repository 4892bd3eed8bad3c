// TViewerPageFetch: GET with same-origin redirects. See TViewerPageFetch.h.
#include "viewer/host/TViewerPageFetch.h"

#include <curl/curl.h>

#include <memory>

#include "viewer/host/TViewerHostSettings.h"

namespace vr {

namespace {

size_t Collect(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

}  // namespace

bool FetchPage(const std::string& url, TFetchedPage& page, std::string& error) {
  static const bool started = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!started) {
    error = "the HTTP client did not start";
    return false;
  }
  TViewerOrigin origin;
  if (!ParseOrigin(url, origin, error)) return false;
  std::string current = url;
  for (int hop = 0; hop <= kMaxPageRedirects; ++hop) {
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
      error = "the HTTP client did not start";
      return false;
    }
    CURL* c = curl.get();
    char message[CURL_ERROR_SIZE] = {0};
    page.Body.clear();
    curl_easy_setopt(c, CURLOPT_URL, current.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 300L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, message);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &page.Body);
    const CURLcode rc = curl_easy_perform(c);
    if (rc != CURLE_OK) {
      error = current + ": " + (message[0] ? std::string(message) : std::string(curl_easy_strerror(rc)));
      return false;
    }
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 300 && status < 400) {
      char* next = nullptr;
      curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &next);
      if (!next) {
        error = current + ": a redirect without a target (status " + std::to_string(status) + ")";
        return false;
      }
      TViewerOrigin target;
      std::string why;
      if (!ParseOrigin(next, target, why) || !(target == origin)) {
        error = current + ": the page redirects to another server (" + std::string(next) + "), which is refused";
        return false;
      }
      current = next;
      continue;
    }
    if (status < 200 || status >= 300) {
      error = current + ": the server answered status " + std::to_string(status);
      return false;
    }
    char* type = nullptr;
    curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &type);
    page.ContentType = type ? type : "";
    page.Url = current;
    return true;
  }
  error = url + ": more than " + std::to_string(kMaxPageRedirects) + " redirects";
  return false;
}

}  // namespace vr
