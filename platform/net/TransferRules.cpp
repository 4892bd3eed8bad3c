// TransferRules: see TransferRules.h.
#include "platform/net/TransferRules.h"

#include <curl/curl.h>

namespace vr {

void SetTransferRules(void* curlHandle) {
  CURL* c = static_cast<CURL*>(curlHandle);
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
}

}  // namespace vr
