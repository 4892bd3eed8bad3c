// Fuzz target: the RTF reader over arbitrary bytes. What reads must find the
// same group end, write, read back to the same document, and lay out and
// split by character ranges without losing a character; the parts printed
// one by one show every paragraph's marker once, as the whole does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/graphics/TRichDocument.h"
#include "platform/graphics/TRichLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  vr::TRichDocument doc;
  size_t end = 0;
  try {
    doc = vr::ReadRtf(bytes, &end);
  } catch (const vr::ERtfError&) {
    return 0;
  }
  if (end > size) std::abort();
  const vr::TRichDocument again = vr::ReadRtf(vr::WriteRtf(doc));
  if (again.Text() != doc.Text() || again.CharCount() != doc.CharCount()) std::abort();
  if (again.Markers() != doc.Markers()) std::abort();
  const vr::TRichLayout layout(doc, 1 + static_cast<int>(size % 300));
  const int n = doc.CharCount();
  int total = 0;
  std::vector<AnsiString> shown;
  for (int from = 0; from < n;) {
    int next = layout.FitRange(from, 60);
    if (next <= from) next = from + 1;  // a line taller than the height: take it alone
    total += doc.Range(from, next).CharCount();
    for (const AnsiString& m : doc.Part(from, next).Markers())
      if (!m.empty()) shown.push_back(m);
    from = next;
  }
  if (total != n) std::abort();
  std::vector<AnsiString> whole;
  for (const AnsiString& m : doc.Markers())
    if (!m.empty()) whole.push_back(m);
  if (n > 0 && shown != whole) std::abort();
  return 0;
}
