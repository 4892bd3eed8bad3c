// The sub-report, picture and line objects of a template page.
//
// A sub-report object names another template page that is built in its
// place. A picture object shows a stored picture, fixed or from a data
// field. A line object is one side of its frame: vertical when it is not
// wider than high, horizontal otherwise.
#pragma once

#include <functional>

#include "engine/TvrView.h"
#include "platform/graphics/TPicture.h"

namespace vr {

class TvrSubReportView : public TvrView {
 public:
  VR_CLASS_NAME(TvrSubReportView)
  TvrSubReportView();
  bool Finished = false;   // build state only
  int32_t SubPage = 0;     // 0-based index of the template page it builds

  void Draw(TCanvas& canvas) override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void SaveToLr3(TStream& stream) override;
  void FillPopupMenu(TvrPopupMenu&) override {}
};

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

  void SetPropertyValue(const AnsiString& name, const Variant& value) override;
  Variant GetPropertyValue(const AnsiString& name) override;
  Variant CallMethod(const AnsiString& methodName, const Variant& p1, const Variant& p2,
                     const Variant& p3) override;
  void ListProperties() override;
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

class TvrLineView : public TvrStretcheable {
 public:
  VR_CLASS_NAME(TvrLineView)
  TvrLineView();
  void ListProperties() override;
  void Draw(TCanvas& canvas) override;
  void SaveToLr3(TStream& stream) override;
  TRegion GetClipRegion(bool grow) override;
  int CalcHeight() override { return GetHeight(); }
  int CalcMinHeight() override { return 1; }
  int CalcSlackHeight() override { return 0; }
};

// Designer editors of pictures; empty without a designer.
std::function<void(TvrView* view)>& PictureEditorHook();
std::function<void(TvrView* view)>& FieldEditorHook();

void RegisterPictureViews();

}  // namespace vr
