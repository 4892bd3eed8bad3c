// The rules every HTTP request of the viewer and its host program keeps,
// set on a libcurl easy handle: http and https only, no redirect followed
// (a caller that follows them checks each hop itself), the peer's
// certificate and host name verified, no signals, a 30-second connect
// timeout. The handle is a `CURL*` of the loaded library (CurlLibrary.h);
// the header stays free of libcurl.
#pragma once

namespace vr {

struct TCurlLibrary;

void SetTransferRules(const TCurlLibrary& curl, void* curlHandle);

}  // namespace vr
