// LibraryOnDemand: a shared library opened by the first call that needs it.
// A library that only some runs call into (reading a zip archive, writing a
// workbook) is not linked into the programs but opened here, so that a run
// that never calls it does not map, relocate and start it, nor the
// libraries it brings with it (libzip and the workbook writer both bring
// libcrypto, the largest library the main job loaded). Its functions are
// called through a table of pointers typed from the library's own header.
#pragma once

namespace vr {

// The library of that soname, opened for the process (never closed);
// raises Exception naming it and what it is for (`use`) when it cannot be.
void* OpenLibraryOnDemand(const char* soname, const char* use);

// The function `name` of an opened library, as the slot's type; raises
// Exception naming the library when it lacks it.
void* LibraryFunction(void* library, const char* soname, const char* name);
template <class F>
void TakeLibraryFunction(void* library, const char* soname, F& slot, const char* name) {
  slot = reinterpret_cast<F>(LibraryFunction(library, soname, name));
}

}  // namespace vr
