// Fuzz target: the records of the money grid and the barcode object (with
// the text object's or the common record in front) read from arbitrary
// bytes, as a template or a prepared page holds them, then drawn on a
// recording canvas. The first byte chooses the kind, the stream version and
// the template or prepared form. A record that reads must write and read
// back to the same bytes; drawing may refuse a symbol with the engine's
// error but must not crash or hang (any cell count, zoom or rotation).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/EngineState.h"
#include "fuzz/FuzzObjects.h"
#include "objects/TOstraMoneyView.h"
#include "objects/TvrBarCodeView.h"
#include "platform/graphics/TMetafile.h"
#include "platform/rtl/Exceptions.h"

namespace {

std::unique_ptr<vr::TvrView> NewKind(bool barcode) {
  if (barcode) return std::make_unique<vr::TvrBarCodeView>();
  return std::make_unique<vr::TOstraMoneyView>();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzzing::StartEngineWithObjectKinds();
  auto& e = vr::Engine();
  vr::TRestore<uint8_t> savedVersion(e.StreamVersion);  // each input starts from the same engine
  const bool barcode = (data[0] & 0x80) != 0;
  const bool prepared = (data[0] & 1) != 0;
  e.StreamVersion = static_cast<uint8_t>(20 + ((data[0] & 0x7F) >> 1) % 22);
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    const std::unique_ptr<vr::TvrView> v =
        fuzzing::RecordRoundTrip(bytes, [barcode] { return NewKind(barcode); }, prepared).Read;
    // Objects too large to draw on any page are left out, as a page holds
    // no such object.
    if (v->Width < 5000 && v->Height < 5000) {
      vr::TMetafile page(800, 1200);
      vr::TMetafileCanvas canvas(page);
      v->Draw(canvas);
    }
  } catch (const vr::Exception&) {
    // a clear error for a broken record or a text the symbology refuses
  }
  return 0;
}
