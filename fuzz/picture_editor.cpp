// Fuzz target for the picture files the designer's picture editor loads:
// the stored kinds (bitmap, JPEG, PNG, the Windows metafiles) are kept as
// read, anything else goes to Qt's image readers (icons) and becomes a
// bitmap. Loading either succeeds, keeping a stored kind's bytes exactly,
// or raises the engine's error.
// Corpus: the picture target's 3 x 2 BMP and JPEG, the stored-metafile
// target's EMF and WMF, and an icon holding the picture target's 3 x 2 PNG
// (an ICONDIR of one entry, written by hand).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "designer/dialogs/TvrGEditorForm.h"
#include "platform/rtl/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  vr::TPicture picture;
  try {
    vr::LoadPictureBytes(picture, bytes);
  } catch (const vr::Exception&) {
    return 0;
  }
  const bool stored = vr::DetectPictureKind(bytes) != vr::TPictureKind::pkNone;
  if (stored && picture.Bytes() != bytes) std::abort();
  if (!stored && picture.Kind() != vr::TPictureKind::pkBitmap) std::abort();
  return 0;
}
