// Fuzz target: the report server's two readers of outside bytes beside its
// data engines: the connection file (looked up by a few names) and, after
// the first NUL byte, a data packet whose data set the data engine collects
// and writes again. What the data engine writes must always read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/data/TClientDataSet.h"
#include "platform/data/TXmlDataPacket.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "server/TDataBaseConfig.h"
#include "server/TDataEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string in(reinterpret_cast<const char*>(data), size);
  size_t cut = in.find('\0');
  std::string config = in.substr(0, cut);
  std::string packet = cut == std::string::npos ? std::string() : in.substr(cut + 1);

  vr::TDataBaseConfig c;
  c.LoadFromText(config);
  for (const char* name : {"default", "Sales", "", "sale"}) c.GetConnectionString(name);

  vr::TClientDataSet ds;
  try {
    vr::TMemoryStream s(packet);
    ds.LoadFromStream(s);
  } catch (const vr::Exception&) {
    return 0;
  }
  vr::TDataEngine engine;
  try {
    ds.First();
    engine.CollectFields(ds);
  } catch (const vr::EDatabaseError&) {
    return 0;  // a field name no packet can carry
  }
  const std::string written = engine.PacketText();
  try {
    vr::TDataPacket back = vr::ReadDataPacket(written);
    if (back.Rows.size() != engine.Rows().size()) std::abort();
  } catch (const vr::Exception&) {
    if (!engine.Fields().empty()) std::abort();  // only a packet without fields may be refused
  }
  return 0;
}
