// What the fuzz targets over report objects' records share: the engine
// started once with every object kind, and the round trip that a record
// read from the input must survive.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "engine/TvrView.h"
#include "objects/ObjectKinds.h"
#include "platform/rtl/Streams.h"

namespace fuzzing {

// Installs the object kinds and starts the engine, on the first call only.
inline void StartEngineWithObjectKinds() {
  static const bool started = [] {
    vr::InstallObjectKinds();
    vr::StartEngine();
    return true;
  }();
  (void)started;
}

// The object read from the input and the one read from its writing.
struct TRoundTrip {
  std::unique_ptr<vr::TvrView> Read;
  std::unique_ptr<vr::TvrView> Again;
};

// Reads `bytes` into an object that `newKind()` makes (in the prepared
// page's form when `prepared`), writes it at the current stream version,
// reads that into another new object and writes it again: both writings
// must be the same bytes.
template <class NewKind>
TRoundTrip RecordRoundTrip(const std::string& bytes, NewKind newKind, bool prepared = false) {
  TRoundTrip r;
  vr::TMemoryStream in(bytes);
  r.Read = newKind();
  r.Read->PreparedMode = prepared;
  r.Read->LoadFromStream(in);
  vr::Engine().StreamVersion = vr::kCurrentStreamVersion;
  vr::TMemoryStream out;
  r.Read->SaveToStream(out);
  r.Again = newKind();
  r.Again->PreparedMode = prepared;
  out.SetPosition(0);
  r.Again->LoadFromStream(out);
  vr::TMemoryStream out2;
  r.Again->SaveToStream(out2);
  if (out2.Bytes() != out.Bytes()) std::abort();
  return r;
}

}  // namespace fuzzing
