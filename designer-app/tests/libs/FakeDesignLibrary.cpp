// Test builds of a design library for the loader's cases. Built as:
//   utils2189  a library whose interface version is 2189;
//   noinit     a library without InitDesignerDll;
//   planted    a library that must never be loaded: loading it writes the
//              file named by VESSA_PLANTED_MARKER;
//   throwing   a library whose binding raises.
// Each binds with a true result and answers its version.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#ifdef FAKE_PLANTED
namespace {
struct TMarker {
  TMarker() {
    if (const char* f = std::getenv("VESSA_PLANTED_MARKER")) {
      if (FILE* out = std::fopen(f, "w")) {
        std::fputs("loaded\n", out);
        std::fclose(out);
      }
    }
  }
} gMarker;
}  // namespace
#endif

extern "C" {
#if defined(FAKE_THROWS)
int32_t InitDesignerDll(void*, void*) { throw std::runtime_error("no data module could be made"); }
#elif !defined(FAKE_NO_INIT)
int32_t InitDesignerDll(void*, void*) { return -1; }
#endif
int32_t VessaDesigneDllVer() { return FAKE_VERSION; }
void* Exp_InitDesignerForm() { return nullptr; }
void Exp_UnInstDesignerForm() {}
}
