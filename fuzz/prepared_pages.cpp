// Fuzz target: the prepared-pages file read from arbitrary bytes, in either
// form. A file that reads has every page rebuilt from its object stream and
// replayed, and read into a record of its export; saved again and read back, it gives the same page streams.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/EngineState.h"
#include "engine/TvrEMFPages.h"
#include "engine/EngineStart.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    vr::StartEngine();
    return true;
  }();
  (void)started;
  vr::TvrEMFPages pages;
  vr::TRestore<vr::TvrEngineState> saved(vr::Engine());  // each input starts from the same engine
  try {
    vr::TMemoryStream in(std::string(reinterpret_cast<const char*>(data), size));
    pages.LoadFromStream(in);
  } catch (const vr::Exception&) {
    if (pages.Count() != 0) std::abort();  // a damaged file leaves no pages
    return 0;
  }
  for (int i = 0; i < pages.Count(); ++i) {
    try {
      pages.BuildPage(i);
      pages.ExportPage(i);
    } catch (const vr::Exception&) {
      // a page whose objects do not read
    }
    // The same page read into a record of its export, as the readers of an
    // export beside the build read it: every object a call names is held.
    vr::TvrRecordedExport record;
    try {
      pages.RecordPage(i, record);
    } catch (const vr::Exception&) {
      // a page whose objects do not read
    }
    for (const vr::TvrRecordedExport::TCall& c : record.Calls) {
      if (c.Kind == vr::TvrRecordedExport::rkTextLine && !c.View) continue;
      bool held = false;
      for (const auto& o : record.Objects) held = held || o.get() == c.View;
      if (!held) std::abort();
    }
  }
  {
    vr::TMemoryStream out;
    pages.SaveToStream(out);
    out.SetPosition(0);
    vr::TvrEMFPages again;
    again.LoadFromStream(out);
    if (again.Count() != pages.Count()) std::abort();
    for (int i = 0; i < pages.Count(); ++i)
      if (again.Pages(i).Stream->Bytes() != pages.Pages(i).Stream->Bytes()) std::abort();
  }
  return 0;
}
