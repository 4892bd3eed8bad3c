// Fuzz target: scripts from templates. The bytes, split into lines, are
// compiled; scripts whose jumps all go forward are also run (a script may
// loop for ever by design, which is no fault of the runner) and split for
// aggregate calls. Compile errors and run-time exceptions are accepted
// answers; a crash, a hang or a write out of bounds is not.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "engine/TAggregateFunctionsSplitter.h"
#include "engine/TvrInterpretator.h"
#include "platform/rtl/TStringList.h"

using namespace vr;

namespace {

class FuzzInterpreter : public TvrInterpretator {
 public:
  void GetValue(const AnsiString& name, Variant& value) override { value = Variant(static_cast<int>(name.size())); }
  void CallFunction(const AnsiString& name, const Variant& p1, const Variant&, const Variant&,
                    Variant& value) override {
    value = p1;
  }
};

bool JumpsForwardOnly(const TStringList& compiled) {
  for (int i = 0; i < compiled.Count(); ++i) {
    const AnsiString& l = compiled[i];
    if (l.size() >= 3 && (l[0] == kScriptCondJump || l[0] == kScriptJump)) {
      int target = static_cast<unsigned char>(l[1]) | (static_cast<unsigned char>(l[2]) << 8);
      if (target <= i) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TStringList source;
  source.SetText(std::string_view(reinterpret_cast<const char*>(data), size));
  FuzzInterpreter in;
  TStringList compiled, errors;
  in.PrepareScript(source, compiled, errors);
  if (JumpsForwardOnly(compiled)) {
    try {
      in.DoScript(compiled);
    } catch (const std::exception&) {
    }
  }
  TStringList found;
  TAggregateFunctionsSplitter splitter(&found);
  try {
    splitter.SplitScript(compiled);
  } catch (const std::exception&) {
  }
  return 0;
}
