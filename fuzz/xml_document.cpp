// Fuzz target of the XML document parser and its encoded load.
//
// The first byte picks the road: 0 the plain parser, 1 and 2 the rest
// encoded by us (unscrambled, scrambled) and loaded from a stream, 3 the rest
// taken as encoded text as it stands. A document that parses is written,
// parsed again and written again: both texts must be equal (the reader
// takes only element names that the writer writes back unchanged).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/TOstraXMLParser2.h"
#include "platform/rtl/Streams.h"

using namespace vr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int mode = data[0] & 3;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  TOstraXMLParser2 doc;
  try {
    if (mode == 0) {
      doc.SetXMLText(rest);
    } else if (mode == 3) {
      TMemoryStream s(rest);
      doc.LoadFromStream(s, (data[0] & 4) != 0);
    } else {
      TMemoryStream s(TOstraXMLParser2::EncodeText(rest, mode == 2));
      doc.LoadFromStream(s, mode == 2);
      if (doc.XMLText != rest) abort();
    }
  } catch (const EOstraXMLError&) {
    return 0;
  }
  std::string first;
  try {
    first = doc.GetXMLText();
  } catch (const EOstraXMLError&) {
    return 0;  // a value holding both quote characters
  }
  TOstraXMLParser2 again;
  again.SetXMLText(first);  // must not raise
  if (again.GetXMLText() != first) abort();
  return 0;
}
