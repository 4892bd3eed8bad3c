// Engine start and end.
#include "engine/EngineStart.h"

#include <memory>
#include <mutex>

#include "engine/EngineContext.h"
#include "engine/EngineState.h"
#include "engine/Registries.h"
#include "engine/TOstraLocalize.h"
#include "engine/ReportNames.h"
#include "engine/TAddFunctionLibrary.h"
#include "engine/TvrBandView.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrLineView.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrParser.h"
#include "engine/TvrPictureView.h"
#include "engine/TvrStdFunctionLibrary.h"
#include "engine/TvrSubReportView.h"

namespace vr {

namespace {
// The services of one engine context: per context, since the parser holds
// the callbacks of the context's report and the interpreter its script.
struct Services {
  std::unique_ptr<TvrParser> Parser;
  std::unique_ptr<TInterpretator> Interpreter;
  ~Services() {
    // The context is ending: its state no longer points at them.
    auto& st = Engine();
    if (st.GlobalParser == Parser.get()) st.GlobalParser = nullptr;
    if (st.GlobalInterpreter == Interpreter.get()) st.GlobalInterpreter = nullptr;
  }
};
Services& Current() { return CurrentContextPart<Services>(); }

// The kinds are the process's (Registries.h): registered once, by the first
// start, and the registration of the libraries above with them.
struct TKindStart {
  std::mutex Lock;
  bool Registered = false;
  void (*RegisterMoreKinds)() = nullptr;  // the kinds of the libraries above
};
TKindStart& KindStart() {
  static TKindStart k;
  return k;
}
// The engine's own kinds, by their type codes, then the others; once.
void RegisterKinds() {
  TKindStart& k = KindStart();
  std::lock_guard<std::mutex> g(k.Lock);
  if (k.Registered) return;
  RegisterBuiltInView(gtMemo, ClassOf<TvrMemoView, TvrView>());
  RegisterBuiltInView(gtPicture, ClassOf<TvrPictureView, TvrView>());
  RegisterBuiltInView(gtBand, ClassOf<TvrBandView, TvrView>());
  RegisterBuiltInView(gtSubReport, ClassOf<TvrSubReportView, TvrView>());
  RegisterBuiltInView(gtLine, ClassOf<TvrLineView, TvrView>());
  if (k.RegisterMoreKinds) k.RegisterMoreKinds();
  k.Registered = true;
}
}  // namespace

void InstallKindRegistration(void (*registerKinds)()) {
  TKindStart& k = KindStart();
  std::lock_guard<std::mutex> g(k.Lock);
  k.RegisterMoreKinds = registerKinds;
  if (k.Registered && registerKinds) registerKinds();
}

bool EngineStarted() { return ContextServicesStart() != nullptr; }

void StartEngine() {
  RegisterKinds();
  SetContextServicesStart(&StartEngine);
  Services& s = Current();
  auto& st = Engine();
  if (s.Parser) {
    // Already running: make sure the engine state points at the services
    // (a caller may have put back an earlier state).
    st.GlobalParser = s.Parser.get();
    st.GlobalInterpreter = s.Interpreter.get();
    return;
  }
  s.Parser = std::make_unique<TvrParser>();
  s.Interpreter = std::make_unique<TInterpretator>();
  st.GlobalParser = s.Parser.get();
  st.GlobalInterpreter = s.Interpreter.get();
  TvrGlobals& g = EngineGlobals();
  g.GlobalParser = s.Parser.get();
  g.GlobalInterpreter = s.Interpreter.get();
  g.ScriptVariables = &NameState().ScriptVariables;
  g.ConstantsList = &NameState().ConstantsList;
  g.InstalledFunctions = &Registries().InstalledFunctions;
  RegisterFunctionLibrary(ClassOf<TvrStdFunctionLibrary, TvrFunctionLibrary>());
  RegisterFunctionLibrary(ClassOf<TDatabaseFunctionLibrary, TvrFunctionLibrary>());
  RegisterFunctionLibrary(ClassOf<TAddFunctionLibrary, TvrFunctionLibrary>());
  // FIELDISNULL's description comes with the engine globals, not its library.
  for (const auto& lib : Registries().FunctionLibraries)
    if (std::string_view(lib->ClassName()) == TDatabaseFunctionLibrary::StaticClassName())
      lib->AddFunctionDesc("FIELDISNULL", LoadLocaleStr(55620), LoadLocaleStr(55621));
}

void StopEngine() {
  SetContextServicesStart(nullptr);
  Services& s = Current();
  if (!s.Parser) return;
  UnregisterFunctionLibrary(ClassOf<TAddFunctionLibrary, TvrFunctionLibrary>());
  UnregisterFunctionLibrary(ClassOf<TDatabaseFunctionLibrary, TvrFunctionLibrary>());
  UnregisterFunctionLibrary(ClassOf<TvrStdFunctionLibrary, TvrFunctionLibrary>());
  auto& st = Engine();
  st.GlobalParser = nullptr;
  st.GlobalInterpreter = nullptr;
  FreeEngineGlobals();
  s.Interpreter.reset();
  s.Parser.reset();
}

}  // namespace vr
