// Fuzz target: the records of the dialog-page controls, the lookup control,
// the database objects (connection, table, query), the user control and the
// query-condition object, read from arbitrary bytes as a template holds
// them. The first byte chooses the kind. A record that reads must write and
// read back to the same bytes; the objects are then drawn on a recording
// canvas. Nothing may reach a database: no connection is named that exists.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/EngineState.h"
#include "fuzz/FuzzObjects.h"
#include "objects/TOstraSimpleWhere.h"
#include "objects/TvrADODatabase.h"
#include "objects/TvrADOQuery.h"
#include "objects/TvrADOTable.h"
#include "objects/TvrDBLookupControl.h"
#include "objects/TvrDialogControls.h"
#include "platform/graphics/TMetafile.h"
#include "platform/rtl/Exceptions.h"

namespace {

constexpr int kKinds = 15;

std::unique_ptr<vr::TvrView> NewKind(int kind) {
  using namespace vr;
  switch (kind) {
    case 0: return std::make_unique<TvrLabelControl>();
    case 1: return std::make_unique<TvrEditControl>();
    case 2: return std::make_unique<TvrMemoControl>();
    case 3: return std::make_unique<TvrButtonControl>();
    case 4: return std::make_unique<TvrCheckBoxControl>();
    case 5: return std::make_unique<TvrRadioButtonControl>();
    case 6: return std::make_unique<TvrListBoxControl>();
    case 7: return std::make_unique<TvrComboBoxControl>();
    case 8: return std::make_unique<TvrDateEditControl>();
    case 9: return std::make_unique<TvrDBLookupControl>();
    case 10: return std::make_unique<TvrADODatabase>();
    case 11: return std::make_unique<TvrADOTable>();
    case 12: return std::make_unique<TvrADOQuery>();
    case 13: return std::make_unique<TOstraUserControl>();
    default: return std::make_unique<TOstraSimpleWhere>();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const bool started = [] {
    fuzzing::StartEngineWithObjectKinds();
    // Warnings of long lists are not shown anywhere.
    vr::Engine().ReportErrorHook = [](const auto&, const auto&, const auto&, int) {};
    return true;
  }();
  (void)started;
  auto& e = vr::Engine();
  const int kind = data[0] % kKinds;
  e.StreamVersion = vr::kCurrentStreamVersion;
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    const std::unique_ptr<vr::TvrView> v = fuzzing::RecordRoundTrip(bytes, [kind] { return NewKind(kind); }).Read;
    if (v->Width < 5000 && v->Height < 5000 && v->Width > -5000 && v->Height > -5000) {
      vr::TMetafile page(800, 1200);
      vr::TMetafileCanvas canvas(page);
      v->Draw(canvas);
    }
  } catch (const vr::Exception&) {
    // a clear error for a broken record
  }
  return 0;
}
