// Fuzz target: the XML data packet reader and a client data set loaded from
// what it accepts (written back out, so the writer sees every value kind the
// reader makes). The budget is 1 MB here, so that the inputs of a run reach
// it: a few kilobytes of many fields and empty rows expand past it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/data/TClientDataSet.h"
#include "platform/data/TXmlDataPacket.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool budgeted = (vr::SetDataPacketBudget(int64_t{1} << 20), true);
  (void)budgeted;
  std::string in(reinterpret_cast<const char*>(data), size);
  try {
    vr::TClientDataSet ds;
    vr::TMemoryStream s(in);
    ds.LoadFromStream(s);
    vr::TMemoryStream out;
    ds.SaveToStream(out);
    vr::ReadDataPacket(out.Bytes());
  } catch (const vr::Exception&) {
  }
  return 0;
}
