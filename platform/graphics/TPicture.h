// TPicture: a picture as templates and pictures carry it: the stored bytes,
// kept exactly as read so files round-trip, and the decoded graphic that
// draws them. Kinds are told apart by their signatures.
#pragma once

#include <memory>
#include <string>

#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TGraphic.h"
#include "platform/graphics/TMetafile.h"
#include "platform/rtl/Streams.h"

namespace vr {

enum class TPictureKind : uint8_t {
  pkNone,
  pkBitmap,    // Windows bitmap file ("BM")
  pkJpeg,      // JPEG (FF D8 FF)
  pkPng,       // PNG (89 "PNG")
  pkRecorded,  // our recorded page ("VRMF")
  pkEmf,       // stored Windows enhanced metafile (TEnhMetafile draws it)
  pkWmf,       // stored 16-bit Windows metafile, placeable or plain (likewise)
};

// The kind of picture file that these bytes begin with (pkNone: unknown).
TPictureKind DetectPictureKind(std::string_view bytes);

class TPicture {
 public:
  // Reads the rest of the stream as one picture; raises EInvalidGraphic for
  // an unknown kind or bytes that do not decode (the picture is unchanged).
  // A stored metafile whose records do not read is kept all the same, with
  // no graphic: its bytes go back out unchanged.
  void LoadFromStream(TStream& s);
  void LoadFromBytes(std::string bytes);
  // Writes the stored bytes unchanged.
  void SaveToStream(TStream& s) const { s.WriteBytes(bytes_); }
  // Takes a bitmap, stored as a Windows bitmap file.
  void Assign(const TBitmap& bitmap);
  void Clear();

  TPictureKind Kind() const { return kind_; }
  const std::string& Bytes() const { return bytes_; }
  // The decoded picture; null when empty or a stored metafile that does not
  // read.
  const TGraphic* Graphic() const { return graphic_.get(); }
  int Width() const { return graphic_ ? graphic_->Width() : 0; }
  int Height() const { return graphic_ ? graphic_->Height() : 0; }
  bool Empty() const { return kind_ == TPictureKind::pkNone; }

 private:
  TPictureKind kind_ = TPictureKind::pkNone;
  std::string bytes_;
  std::shared_ptr<const TGraphic> graphic_;
};

}  // namespace vr
