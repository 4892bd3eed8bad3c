// Fuzz target of the designer's data-dictionary file (.lrd), as the
// designer window's open command reads one the user picked.
//
// The input is the file: a version byte, then the dictionary (the current
// form behind its marker, or the old form). The promise: reading either
// raises the engine's error, leaving the dictionary empty, or gives one that
// the designer saves and reads back the same: its variables with their
// categories, its field aliases and its data-source aliases, in order.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "engine/TvrDataDictionary.h"
#include "fuzz/FuzzReader.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/UiService.h"

using namespace vr;
using fuzzing::Check;

namespace {

std::string Entries(const TvrVariables& list) {
  std::string out;
  for (int i = 0; i < list.Count(); ++i) {
    const Variant v = list.GetValue(i);
    out += list.GetName(i) + "\x01" + (v.IsNullOrEmpty() ? AnsiString() : v.AsString()) + "\x02";
  }
  return out;
}

std::string Contents(const TvrDataDictionary& d) {
  return Entries(d.Variables) + "\x03" + Entries(d.FieldAliases) + "\x03" + Entries(d.DataSourceAliases);
}

// The dictionary files of the run, removed when it ends.
struct TScratch {
  std::string In = "/dev/shm/vessa-fuzz-dict-" + std::to_string(::getpid()) + ".lrd";
  std::string Out = "/dev/shm/vessa-fuzz-dict-" + std::to_string(::getpid()) + "-saved.lrd";
  ~TScratch() {
    ::unlink(In.c_str());
    ::unlink(Out.c_str());
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    StartEngine();
    InstallUiService(std::make_unique<THeadlessUiService>());
    return true;
  }();
  (void)ready;
  static const TScratch scratch;
  TRestore<TvrEngineState> saved(Engine());
  WriteFileBytes(scratch.In, std::string_view(reinterpret_cast<const char*>(data), size));
  TvrDataDictionary read;
  try {
    read.LoadFromFile(scratch.In);
  } catch (const Exception&) {
    Check(read.Variables.Count() == 0 && read.FieldAliases.Count() == 0 && read.DataSourceAliases.Count() == 0);
    return 0;
  }
  read.SaveToFile(scratch.Out);
  TvrDataDictionary back;
  back.LoadFromFile(scratch.Out);
  Check(Contents(back) == Contents(read));
  return 0;
}
