// Fuzz target: the cross-tab object's record and its computation. With the
// first byte even, the rest is a cross-tab record (the common record in
// front) that must write and read back to the same bytes. With it odd, the
// rest is text: three lines of row, column and cell field specifications,
// then records of four ";"-separated values (two texts, a number, a text)
// that the grid is computed over; any keys, marks and values must give a
// grid or the variant error, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "objects/ObjectKinds.h"
#include "objects/TvrCross.h"
#include "objects/TvrCrossView.h"
#include "platform/data/TClientDataSet.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TextHelpers.h"

namespace {

void Record(const std::string& bytes) {
  vr::TMemoryStream in(bytes);
  vr::TvrCrossView v;
  v.LoadFromStream(in);
  vr::TMemoryStream out;
  v.SaveToStream(out);
  vr::TvrCrossView again;
  out.SetPosition(0);
  again.LoadFromStream(out);
  vr::TMemoryStream out2;
  again.SaveToStream(out2);
  if (out2.Bytes() != out.Bytes()) std::abort();
}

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
  static const bool started = [] {
    vr::InstallObjectKinds();
    vr::StartEngine();
    return true;
  }();
  (void)started;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    if (data[0] & 1) Grid(rest);
    else Record(rest);
  } catch (const vr::Exception&) {
    // a clear error: a broken record, or a text summed into a number
  }
  return 0;
}
