// Fuzz target: the records of the two chart kinds and the chart's settings
// stream read from arbitrary bytes, as a template or a prepared page holds
// them. The first byte chooses the reader (data-bound chart, batch chart,
// the settings alone), the second the template or prepared form; the rest is
// the record. A record that reads must write and read back to the same bytes,
// and drawing what was read never raises.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/EngineState.h"
#include "fuzz/FuzzObjects.h"
#include "objects/TChart.h"
#include "objects/TOstraChartView.h"
#include "objects/TvrChartView.h"
#include "platform/graphics/TMetafile.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"

namespace {

std::unique_ptr<vr::TvrView> NewKind(uint8_t selector) {
  if (selector % 3 == 0) return std::make_unique<vr::TOstraChartView>();
  return std::make_unique<vr::TvrChartView>();
}

std::string Settings(const std::string& bytes) {
  vr::TMemoryStream in(bytes);
  vr::TChart chart;
  chart.LoadFromStream(in);
  vr::TMemoryStream out;
  chart.SaveToStream(out);
  return out.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  auto& e = vr::Engine();
  vr::TRestore<uint8_t> savedVersion(e.StreamVersion);  // each input starts from the same engine
  e.StreamVersion = vr::kCurrentStreamVersion;
  const bool prepared = (data[1] & 1) != 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
  try {
    if (data[0] % 3 == 2) {
      const std::string once = Settings(bytes);
      if (Settings(once) != once) std::abort();
    } else {
      const std::unique_ptr<vr::TvrView> again =
          fuzzing::RecordRoundTrip(bytes, [&] { return NewKind(data[0]); }, prepared).Again;
      // Drawn small: sizes come from the record.
      again->SetBounds(0, 0, std::clamp(again->Width, 0, 300), std::clamp(again->Height, 0, 300));
      vr::TMetafile page(300, 300);
      vr::TMetafileCanvas canvas(page);
      again->Draw(canvas);
    }
  } catch (const vr::Exception&) {
    // a clear error for a broken record
  }
  return 0;
}
