// TvrPictureView: the picture object of a template page. It shows a stored
// picture, fixed or read from a data field.
#pragma once

#include <functional>

#include "engine/TvrView.h"
#include "platform/graphics/TPicture.h"

namespace vr {

// How a picture is read from a data field.
enum TvrBlobType : uint8_t { btBMP, btJPG, btICO, btWMF };
// Picture flags.
inline constexpr uint16_t pfStretched = 1, pfCenter = 2, pfKeepAspect = 4;
// Image kinds of the picture record.
inline constexpr uint8_t pkRecordNone = 0, pkRecordBitmap = 1, pkRecordMetafile = 2, pkRecordIcon = 3,
                         pkRecordJpeg = 4;
// Object version from which the picture record carries the blob type.
inline constexpr int kPictureBlobTypeVersion = 10;

class TvrPictureView : public TvrView {
 public:
  VR_CLASS_NAME(TvrPictureView)
  TvrPictureView();
  TPicture Picture;
  uint8_t BlobType = btBMP;

  static const TvrPropertyTable Properties;
  const TvrPropertyTable* PropertyTable() const override { return &Properties; }
  Variant CallMethod(const AnsiString& methodName, const Variant& p1, const Variant& p2,
                     const Variant& p3) override;
  void LoadFromBlob(const Variant& field) override;
  void Draw(TCanvas& canvas) override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void SaveToLr3(TStream& stream) override;
  void FillPopupMenu(TvrPopupMenu& menu) override;
  void ShowEditor() override;
  AnsiString GetPlaceholderText() override { return "[Picture]"; }
  // The rectangle the picture is drawn into, from DrawRect and the flags.
  TRect PictureRect() const;
};

}  // namespace vr
