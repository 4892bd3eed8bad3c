// Fuzz target: the cross-tab object's record and its computation. With the
// first byte even, the rest is a cross-tab record (the common record in
// front) that must write and read back to the same bytes. With it odd, the
// rest is text: three lines of row, column and cell field specifications,
// then records of four ";"-separated values (two texts, a number, a text)
// that the grid is computed over; any keys, marks and values must give a
// grid or the variant error, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "engine/EngineState.h"
#include "fuzz/FuzzObjects.h"
#include "objects/TvrCross.h"
#include "objects/TvrCrossView.h"
#include "platform/data/TClientDataSet.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TextHelpers.h"

namespace {

void Grid(const std::string& text) {
  std::istringstream lines(text);
  std::string rows, columns, cells, line;
  std::getline(lines, rows);
  std::getline(lines, columns);
  std::getline(lines, cells);
  vr::TClientDataSet ds;
  ds.FieldDefs() = {{"a", vr::ftString, 40}, {"b", vr::ftString, 40}, {"n", vr::ftFloat}, {"t", vr::ftString, 40}};
  ds.CreateDataSet();
  for (int count = 0; std::getline(lines, line) && count < 200; ++count) {
    vr::TStringList v;
    vr::SplitSemicolonText(line, v);
    auto at = [&v](int i) { return i < v.Count() ? vr::Variant(v[i]) : vr::Variant::Null(); };
    double n = 0;
    const vr::Variant number = v.Count() > 2 && vr::TryStrToFloat(v[2], n) ? vr::Variant(n) : vr::Variant::Null();
    ds.AppendRecord({at(0), at(1), number, at(3)});
  }
  vr::TvrCross cross(&ds, rows, columns, cells);
  if (cross.RowFields.Count() > vr::kMaxCrossFields || cross.ColumnFields.Count() > vr::kMaxCrossFields) return;
  cross.Build();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzzing::StartEngineWithObjectKinds();
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    if (data[0] & 1) Grid(rest);
    else fuzzing::RecordRoundTrip(rest, [] { return std::make_unique<vr::TvrCrossView>(); });
  } catch (const vr::Exception&) {
    // a clear error: a broken record, or a text summed into a number
  }
  return 0;
}
