// TViewerPageFetch: the GET of a server page for vessa-viewer, through
// libcurl. A redirect is followed only to the same origin (at most a few
// times); one to another server fails, as does any status but 2xx and any
// scheme but http and https. https verifies its peer.
#pragma once

#include <string>

namespace vr {

// How many redirects of one page are followed.
inline constexpr int kMaxPageRedirects = 5;

struct TFetchedPage {
  std::string Url;          // the address the body came from (after redirects)
  std::string Body;
  std::string ContentType;  // of the answer, may be empty
};

// False with a message in error when the page could not be fetched.
bool FetchPage(const std::string& url, TFetchedPage& page, std::string& error);

}  // namespace vr
