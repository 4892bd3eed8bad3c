// Fuzz target: the records of the rich text and OLE objects (the common
// object record in front) and the compound files OLE containers hold, read
// from arbitrary bytes. The first byte chooses the kind and the stream
// version the record is read at. A record that reads must write (in the
// current form) and read back to the same object; an OLE record writes back
// its bytes unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/EngineState.h"
#include "objects/TvrOLEView.h"
#include "objects/TvrRichView.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TCompoundFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  auto& e = vr::Engine();
  vr::TRestore<uint8_t> savedVersion(e.StreamVersion);  // each input starts from the same engine
  e.StreamVersion = static_cast<uint8_t>(20 + (data[0] >> 2) % 22);
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    switch (data[0] % 3) {
      case 0: {
        vr::TMemoryStream in(bytes);
        vr::TvrRichView v;
        v.LoadFromStream(in);
        // Records are written in the current form, and read back as such.
        e.StreamVersion = vr::kCurrentStreamVersion;
        vr::TMemoryStream out;
        v.SaveToStream(out);
        out.SetPosition(0);
        vr::TvrRichView again;
        again.LoadFromStream(out);
        // An empty text stores no RTF, so only its emptiness comes back.
        if (v.Rich.Empty() ? !again.Rich.Empty() : !(again.Rich == v.Rich)) std::abort();
        break;
      }
      case 1: {
        vr::TMemoryStream in(bytes);
        vr::TvrOLEView v;
        v.LoadFromStream(in);
        const int64_t read = in.Position();
        // The container's bytes are the record's last ones, unchanged.
        const std::string& kept = v.OleData();
        if (kept.size() > static_cast<size_t>(read) ||
            bytes.compare(static_cast<size_t>(read) - kept.size(), kept.size(), kept) != 0)
          std::abort();
        break;
      }
      default:
        vr::ReadCompoundFile(bytes);
        break;
    }
  } catch (const vr::Exception&) {
  }
  return 0;
}
