// Fuzz target: the grid-table object's record (the common record, the grid
// record with its cell records, the band records) and the bare grid record,
// read from arbitrary bytes as a template holds them. The first byte chooses
// the bare grid or the whole object, the template version (38: the older band
// form and no fixed cells, or the current one) and, for the bare grid,
// whether fixed cells are skipped. A record that reads must write and read
// back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/EngineState.h"
#include "fuzz/FuzzObjects.h"
#include "objects/TOstraGrideView.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"

namespace {

// Reads `bytes` into a new object or grid and writes it again.
std::string ReadAndWrite(const std::string& bytes, bool bareGrid, bool skipFixed) {
  vr::TMemoryStream in(bytes);
  vr::TMemoryStream out;
  if (bareGrid) {
    vr::TRMGridEx grid;
    grid.LoadFromStream(in, skipFixed);
    vr::Engine().StreamVersion = vr::kCurrentStreamVersion;
    grid.SaveToStream(out);
  } else {
    vr::TOstraGrideView view;
    view.LoadFromStream(in);
    vr::Engine().StreamVersion = vr::kCurrentStreamVersion;
    view.SaveToStream(out);
  }
  return out.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzzing::StartEngineWithObjectKinds();
  auto& e = vr::Engine();
  vr::TRestore<uint8_t> savedVersion(e.StreamVersion);  // each input starts from the same engine
  vr::TRestore<vr::TvrReport*> savedReport(e.CurReport, nullptr);
  const bool bareGrid = (data[0] & 1) != 0;
  const bool skipFixed = (data[0] & 2) != 0;
  const uint8_t version = (data[0] & 4) ? vr::kVersionGridBands - 1 : vr::kCurrentStreamVersion;
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    e.StreamVersion = version;
    const std::string once = ReadAndWrite(bytes, bareGrid, skipFixed);
    const std::string twice = ReadAndWrite(once, bareGrid, false);
    if (twice != once) std::abort();
  } catch (const vr::Exception&) {
    // a clear error for a broken record
  }
  return 0;
}
