// LibraryOnDemand: see LibraryOnDemand.h.
#include "platform/rtl/LibraryOnDemand.h"

#include <dlfcn.h>

#include <string>

#include "platform/rtl/Exceptions.h"

namespace vr {

void* OpenLibraryOnDemand(const char* soname, const char* use) {
  // RTLD_NOW resolves symbols here, so a library with missing ones fails now, not in a later call.
  void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // Reading dlerror clears it, so one result serves both the null test and the text.
    const char* why = ::dlerror();
    throw Exception(std::string("Cannot load ") + soname + " (for " + use + ")" + (why ? std::string(": ") + why : ""));
  }
  return handle;
}

// The lookup goes by the handle; soname only words the error.
void* LibraryFunction(void* library, const char* soname, const char* name) {
  void* f = ::dlsym(library, name);
  if (!f) throw Exception(std::string(soname) + " lacks the function " + name);
  return f;
}

}  // namespace vr
