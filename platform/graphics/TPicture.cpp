// TPicture: signature detection, decoding, byte-exact storage.
#include "platform/graphics/TPicture.h"

#include "platform/graphics/TEnhMetafile.h"
#include "platform/graphics/TJpegImage.h"

namespace vr {

// Recognises a picture by its leading bytes, decodes it into something drawable, and keeps the
// bytes next to it. Loading from a stream funnels into loading from bytes, which picks the decoder
// by the detected kind. Kind, bytes and graphic change together, after decoding, so a load that
// throws leaves the previous picture in place.
TPictureKind DetectPictureKind(std::string_view b) {
  auto starts = [&](std::string_view sig) { return b.substr(0, sig.size()) == sig; };
  if (starts("BM")) return TPictureKind::pkBitmap;
  if (starts("\xFF\xD8\xFF")) return TPictureKind::pkJpeg;
  if (starts("\x89PNG\r\n\x1A\n")) return TPictureKind::pkPng;
  if (starts("VRMF")) return TPictureKind::pkRecorded;
  // The size test comes first because substr throws when its start lies past the end. The explicit
  // length 4 is needed as the signature contains zero bytes, where a plain literal would be cut
  // short.
  if (b.size() >= 44 && starts(std::string_view("\x01\x00\x00\x00", 4)) && b.substr(40, 4) == " EMF")
    return TPictureKind::pkEmf;
  if (starts("\xD7\xCD\xC6\x9A") ||
      starts(std::string_view("\x01\x00\x09\x00", 4)) || starts(std::string_view("\x02\x00\x09\x00", 4)))
    return TPictureKind::pkWmf;
  return TPictureKind::pkNone;
}

void TPicture::LoadFromStream(TStream& s) { LoadFromBytes(s.ReadBytes(static_cast<size_t>(s.Remaining()))); }

void TPicture::LoadFromBytes(std::string bytes) {
  TPictureKind kind = DetectPictureKind(bytes);
  std::shared_ptr<const TGraphic> graphic;
  TMemoryStream in(bytes);
  switch (kind) {
    case TPictureKind::pkNone: throw EInvalidGraphic("Unknown picture format");
    case TPictureKind::pkBitmap: {
      auto b = std::make_shared<TBitmap>();
      b->LoadFromStream(in);
      graphic = b;
      break;
    }
    case TPictureKind::pkJpeg:
      // Decoded for drawing, and its bytes kept for outputs that take JPEG
      // data as they are.
      graphic = std::make_shared<TJpegImage>(bytes);
      break;
    case TPictureKind::pkPng: {
      auto b = std::make_shared<TBitmap>();
      b->LoadFromPng(in);
      graphic = b;
      break;
    }
    case TPictureKind::pkRecorded: {
      auto m = std::make_shared<TMetafile>();
      m->LoadFromStream(in);
      graphic = m;
      break;
    }
    case TPictureKind::pkEmf:
    case TPictureKind::pkWmf:
      // A stored metafile that does not read is kept as stored (templates and
      // prepared pages keep their bytes) and draws nothing.
      try {
        // On failure graphic stays null while kind and bytes are still stored below, so a drawable
        // graphic must not be assumed from the kind.
        graphic = std::make_shared<TEnhMetafile>(TEnhMetafile::Read(bytes));
      } catch (const EInvalidGraphic&) {
      }
      break;
  }
  kind_ = kind;
  bytes_ = std::move(bytes);
  graphic_ = std::move(graphic);
}

void TPicture::Assign(const TBitmap& bitmap) {
  TMemoryStream out;
  // The stored bytes are encoded from the bitmap, so they describe the same picture as the copy
  // kept for drawing.
  bitmap.SaveToStream(out);
  kind_ = TPictureKind::pkBitmap;
  bytes_ = out.Bytes();
  graphic_ = std::make_shared<TBitmap>(bitmap);
}

void TPicture::Clear() {
  kind_ = TPictureKind::pkNone;
  bytes_.clear();
  graphic_.reset();
}

}  // namespace vr
