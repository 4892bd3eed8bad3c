// LibraryOnDemand: a shared library opened by the first call that needs it.
// A library that only some runs call into (reading a zip archive, writing a
// workbook, an HTTP request) is not linked into the programs but opened
// here, so that a run that never calls it does not map, relocate and start
// it, nor the libraries it brings with it (libzip, the workbook writer and
// libcurl all bring libcrypto, the largest library the main job loaded). Its
// functions are called through a table of pointers typed from the library's
// own header:
//
//   #define VR_LIBFOO_FUNCTIONS(X) X(foo_open) X(foo_close)
//   VR_LIBRARY_TABLE(TLibfoo, VR_LIBFOO_FUNCTIONS);
//   const TLibfoo& Libfoo() {
//     static const TLibfoo l = LoadLibraryTable<TLibfoo, EFooError>("libfoo.so.1", "reading foos", "Foo: ");
//     return l;
//   }
#pragma once

#include "platform/rtl/Exceptions.h"

namespace vr {

// A table's slot for function f, typed from its declaration, and its taking.
#define VR_LIBRARY_SLOT(f) decltype(&::f) f;
#define VR_LIBRARY_TAKE(f) take(f, #f);
// The table Name of the functions of an X-list, each slot named after its
// function, with the Take that LoadLibraryTable calls.
#define VR_LIBRARY_TABLE(Name, FUNCTIONS) \
  struct Name {                           \
    FUNCTIONS(VR_LIBRARY_SLOT)            \
    template <class F>                    \
    void Take(F&& take) {                 \
      FUNCTIONS(VR_LIBRARY_TAKE)          \
    }                                     \
  }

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

// The library's table with every slot taken; a library that cannot be
// opened or lacks a function raises TError, its message after `prefix`.
template <class TTable, class TError>
TTable LoadLibraryTable(const char* soname, const char* use, const char* prefix) {
  TTable table;
  try {
    void* library = OpenLibraryOnDemand(soname, use);
    table.Take([&](auto& slot, const char* name) { TakeLibraryFunction(library, soname, slot, name); });
  } catch (const Exception& e) {
    throw TError(prefix + e.Message());
  }
  return table;
}

}  // namespace vr
