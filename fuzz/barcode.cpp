// Fuzz target: arbitrary texts (a template's barcode text) encoded in every
// symbology. The first byte picks the options (bit 0 Checksum, bit 1 no
// check method, bits 2..4 Modul, bits 5..7 the angle in steps of 45 degrees);
// the rest is the text. Encoding errors are expected; anything else is not.
#include <cstddef>
#include <cstdint>

#include "objects/TvrBarcode.h"
#include "platform/rtl/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t options = data[0];
  const AnsiString text(reinterpret_cast<const char*>(data + 1), size - 1);
  for (int t = 0; t < vr::kBarcodeTypeCount; ++t) {
    vr::TvrBarcode b;
    b.SetTyp(static_cast<vr::TvrBarcodeType>(t));
    b.SetText(text);
    b.SetChecksum(options & 1);
    if (options & 2) b.SetCheckSumMethod(vr::csmNone);
    b.SetModul(1 + ((options >> 2) & 7));
    b.SetAngle(45.0 * (options >> 5));
    b.SetHeight(50);
    try {
      const int32_t width = b.Width();
      const AnsiString rewritten = b.Text();
      // The rewritten text is stable and gives the same symbol again.
      if (b.Width() != width || b.Text() != rewritten) __builtin_trap();
      if (b.Elements().empty()) __builtin_trap();
    } catch (const vr::Exception&) {
    }
  }
  return 0;
}
