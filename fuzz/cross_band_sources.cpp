// Fuzz target of a cross band's data-source list as a template stores it
// ("Name=value;Name=value;...", or one value for every band).
//
// The input's first line is a band name, the rest the list. Reading never
// raises; a value found never holds a ";" unless the list has none; and a
// list written from the values read back gives those values again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "designer/dialogs/TvrVBandEditorForm.h"

using namespace vr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t eol = input.find('\n');
  const AnsiString name = eol == std::string::npos ? AnsiString("Data1") : input.substr(0, eol);
  const AnsiString list = eol == std::string::npos ? input : input.substr(eol + 1);
  const AnsiString value = CrossBandValue(list, name);
  if (list.find(';') != AnsiString::npos && value.find(';') != AnsiString::npos) std::abort();
  // A name that is itself an item's text cannot be matched back.
  if (name.find('=') != AnsiString::npos || name.find(';') != AnsiString::npos || name.empty()) return 0;
  if (value.find(';') != AnsiString::npos) return 0;
  const AnsiString written = name + "=" + value + ";";
  if (CrossBandValue(written, name) != value) std::abort();
  return 0;
}
