// Fuzz target of the SQL builder's stored design (a data source's
// DesignSourceDesc).
//
// The input is read twice: as the binary form, and as the stored base64 text
// (which may decode to the legacy text form). Reading never raises; a
// refused input gives an empty design; a design that was read writes bytes
// that read back to the same bytes again, and its SQL text can be built.
#include <cstdint>
#include <string>
#include <string_view>

#include "design-forms/builder/TOstraSQL.h"
#include "design-forms/builder/TQueryDesignStream.h"
#include "fuzz/FuzzReader.h"

using namespace vr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  TQueryDesign d;
  AnsiString error;
  if (ReadQueryDesign(input, d, error)) {
    std::string once = WriteQueryDesign(d);
    TQueryDesign again;
    fuzzing::Check(ReadQueryDesign(once, again, error));
    fuzzing::Check(WriteQueryDesign(again) == once);
    BuildSqlText(d, {true, 2});
  } else {
    fuzzing::Check(d.Tables.empty() && d.Links.empty() && d.Rows.Fields.empty() && !error.empty());
  }
  TQueryDesign stored;
  ReadStoredDesign(input, stored, error);
  BuildSqlText(stored, {false, 1});
  return 0;
}
