// TransferRules: see TransferRules.h.
#include "platform/net/TransferRules.h"

#include "platform/net/CurlLibrary.h"

namespace vr {

void SetTransferRules(const TCurlLibrary& curl, void* curlHandle) {
  CURL* c = static_cast<CURL*>(curlHandle);
  curl.EasySetopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl.EasySetopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl.EasySetopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl.EasySetopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl.EasySetopt(c, CURLOPT_NOSIGNAL, 1L);
  curl.EasySetopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
}

}  // namespace vr
