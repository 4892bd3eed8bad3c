// The start and end of the engine: the shared parser and interpreter, the
// name lists, the function libraries and the engine globals, made once per
// process before the first report is built.
#pragma once

namespace vr {

// Makes the engine's shared services (harmless when they exist).
void StartEngine();
// Frees them again; the next StartEngine makes them anew.
void StopEngine();

}  // namespace vr
