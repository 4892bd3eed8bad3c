// Fuzz target: the records of the shape, check box and rounded rectangle
// objects (the common object record in front, the rounded rectangle's after
// the text object's) read from arbitrary bytes, as a template or a prepared
// page holds them. The first byte chooses the kind, the second the stream
// version and the template or prepared form; the rest is the record. A
// record that reads must write and read back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/EngineState.h"
#include "objects/TvrCheckBoxView.h"
#include "objects/TvrRoundRectView.h"
#include "fuzz/FuzzObjects.h"
#include "objects/TvrShapeView.h"
#include "platform/rtl/Exceptions.h"

namespace {

std::unique_ptr<vr::TvrView> NewKind(uint8_t selector) {
  switch (selector % 3) {
    case 0: return std::make_unique<vr::TvrShapeView>();
    case 1: return std::make_unique<vr::TvrCheckBoxView>();
    default: return std::make_unique<vr::TvrRoundRectView>();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  auto& e = vr::Engine();
  vr::TRestore<uint8_t> savedVersion(e.StreamVersion);  // each input starts from the same engine
  // Versions 20 to 41 and the two forms.
  e.StreamVersion = static_cast<uint8_t>(20 + (data[1] >> 1) % 22);
  const bool prepared = (data[1] & 1) != 0;
  std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
  try {
    // Written at the current version, the record reads back the same.
    fuzzing::RecordRoundTrip(bytes, [&] { return NewKind(data[0]); }, prepared);
  } catch (const vr::Exception&) {
    // a clear error for a broken record
  }
  return 0;
}
