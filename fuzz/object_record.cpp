// Fuzz target: the text object's record (with the common object record in
// front) read from arbitrary bytes, as a template or a prepared page holds
// it. The first byte chooses the stream version and the template or
// prepared form; the rest is the record. A record that reads must write and
// read back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/EngineState.h"
#include "engine/TvrMemoView.h"
#include "fuzz/FuzzObjects.h"
#include "platform/rtl/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  auto& e = vr::Engine();
  vr::TRestore<uint8_t> savedVersion(e.StreamVersion);  // each input starts from the same engine
  // Versions 20 to 41 and the two forms.
  e.StreamVersion = static_cast<uint8_t>(20 + (data[0] >> 1) % 22);
  const bool prepared = (data[0] & 1) != 0;
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    // Written at the current version, the record reads back the same.
    fuzzing::RecordRoundTrip(bytes, [] { return std::make_unique<vr::TvrMemoView>(); }, prepared);
  } catch (const vr::Exception&) {
    // a clear error for a broken record
  }
  return 0;
}
