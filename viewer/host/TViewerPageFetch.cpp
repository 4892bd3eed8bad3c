// TViewerPageFetch: GET with same-origin redirects. See TViewerPageFetch.h.
#include "viewer/host/TViewerPageFetch.h"

#include <memory>

#include "platform/net/HttpClient.h"
#include "viewer/host/TViewerHostSettings.h"

namespace vr {

// Parses the address as an origin before any request goes out, and fills the page only after the
// fetch succeeds, so a failure leaves the caller's page untouched.
bool FetchPage(const std::string& url, TFetchedPage& page, std::string& error) {
  TViewerOrigin origin;
  if (!ParseOrigin(url, origin, error)) return false;
  THttpRequest request;
  request.Url = url;
  request.FollowRedirects = kMaxPageRedirects;  // one origin only
  THttpReply reply;
  if (!HttpFetch(request, reply, error)) {
    // Replaces the fetch's message only for statuses from 400 up, such as 404; other failures keep
    // the text HttpFetch left.
    if (reply.Status >= 400) error = url + ": the server answered status " + std::to_string(reply.Status);
    return false;
  }
  page.Url = reply.Url;
  page.Body = std::move(reply.Body);
  page.ContentType = reply.ContentType;
  return true;
}

}  // namespace vr
