// Fuzz target of vessa-viewer's page reader: the bytes are a server page
// (markup, the object tag and its parameters, character references, the
// scripts' calls on the control). The first byte picks the character set
// the answer names (none, UTF-8, GBK, Latin-1). Whatever the bytes: no
// crash, every call names a method, and a call that is understood carries
// no problem text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "viewer/host/TViewerPageSource.h"

using namespace vr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const char* const types[] = {"", "text/html; charset=utf-8", "text/html; charset=gbk",
                                      "text/html;charset=iso-8859-1"};
  const std::string page(reinterpret_cast<const char*>(data) + 1, size - 1);
  const TViewerPageSource source = TViewerPageSource::Parse(page, types[data[0] & 3]);
  for (const TPageCall& call : source.Calls()) {
    if (call.Method.empty()) std::abort();
    if (call.Understood && !call.Problem.empty()) std::abort();
  }
  (void)DecodeHtmlEntities(page);
  return 0;
}
