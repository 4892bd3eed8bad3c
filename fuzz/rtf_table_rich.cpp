// Fuzz target: the RTF table export's rewriting of an embedded rich text
// onto the document's font and colour tables, and the escaping of a cell's
// plain text. Neither may fail on any bytes, and an escaped text may hold
// no unescaped brace.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "hosts/TvrRtfAdvExport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  vr::TvrRtfAdvExport filter;
  filter.RewriteRichText(bytes);
  const std::string escaped = vr::TvrRtfAdvExport::EscapeText(bytes);
  for (size_t i = 0; i < escaped.size(); ++i) {
    if (escaped[i] == '\\') {
      ++i;
      continue;
    }
    if (escaped[i] == '{' || escaped[i] == '}') std::abort();
  }
  return 0;
}
