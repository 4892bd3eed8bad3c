// The start and end of the engine: the shared parser and interpreter, the
// name lists, the function libraries, the engine globals and the object
// kinds, made once per process before the first report is built.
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

// Makes the engine's shared services and registers every object kind
// (harmless when they exist).
void StartEngine();
// Frees them again; the next StartEngine makes them anew.
void StopEngine();

}  // namespace vr
