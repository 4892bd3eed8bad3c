// The start and end of the engine: the shared parser and interpreter, the
// name lists, the function libraries, the engine globals and the object
// kinds, made before the first report is built.
//
// The kinds are registered once per process, by the first start. The other
// services are the current engine context's: StartEngine makes them in it,
// and once the engine has started every context made afterwards makes its
// own (EngineContext.h), until StopEngine.
//
// Every object kind registers in one place: the engine's own kinds (text,
// picture, band, sub-report, line) in StartEngine, and the kinds of the
// libraries above the engine through the one registration they install here
// (the objects library's InstallObjectKinds), which StartEngine calls after
// the engine's own.
#pragma once

namespace vr {

// Installs the registration of the kinds of the libraries above the engine;
// it runs at the next StartEngine, and at once when the engine is running.
void InstallKindRegistration(void (*registerKinds)());

// Registers every object kind (once per process) and makes the current
// context's services (harmless when they exist).
void StartEngine();
// Frees the current context's services again, and new contexts no longer
// make theirs; the next StartEngine makes them anew. The kinds stay.
void StopEngine();
// Whether the engine has started (and not stopped since).
bool EngineStarted();

}  // namespace vr
