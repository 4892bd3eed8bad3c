// The object kinds of this library, registered with the engine's registry
// when the engine starts.
#pragma once

namespace vr {

// Installs this library's kind registration with the engine: a program that
// links the object kinds calls it once before StartEngine (calling it later
// registers them at once).
void InstallObjectKinds();

}  // namespace vr
