// The refusing conversion of Qt text to the system's text.
#include "platform/ui/QtText.h"

#include "platform/rtl/Exceptions.h"

namespace vr {

bool FromQStringRefusing(const QString& s, AnsiString& out) {
  const std::u16string_view all(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<size_t>(s.size()));
  try {
    out = Utf16ToCp936(all);  // the usual case: every character has its form
    return true;
  } catch (const EEncodingError&) {
  }
  // Character by character, so that only the ones without a form go.
  out.clear();
  bool whole = true;
  for (size_t i = 0; i < all.size();) {
    const size_t start = i;
    NextCodePoint(all, i);
    try {
      out += Utf16ToCp936(all.substr(start, i - start));
    } catch (const EEncodingError&) {
      whole = false;
    }
  }
  return whole;
}

}  // namespace vr
