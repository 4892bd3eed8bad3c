// TvrOLEView: an embedded document of another application, kept as the
// bytes of its container and printed through its stored presentation
// picture. No application is started here: an object whose presentation
// cannot be read (or that has none) draws the "[OLE]" placeholder.
//
// Record, after the common object record, in every template version:
// HasObject (1 byte), then when it is 1 the container's stream form: a
// signature (32-bit), the drawing aspect (32-bit), the size of the data
// (32-bit) and the data, a compound file. The form is kept byte for byte
// and written back unchanged.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/TvrView.h"

namespace vr {

class TPicture;

inline constexpr int kTextOleHint = 55222;
// The container form's signature ("BDOC" in file order) and its header size.
inline constexpr uint32_t kOleStreamSignature = 0x434F4442;
inline constexpr size_t kOleStreamHeader = 12;
inline constexpr uint32_t kOleAspectContent = 1;

class TvrOLEView : public TvrView {
 public:
  VR_CLASS_NAME(TvrOLEView)
  TvrOLEView();
  ~TvrOLEView() override;

  // The container's stream form; empty when the container holds no object.
  const std::string& OleData() const { return data_; }
  // Takes a container stream form; EReadError when the bytes are not one.
  void SetOleData(std::string bytes);
  void ClearOle();
  bool HasObject() const { return !data_.empty(); }
  // The stored presentation picture, null when there is none that reads.
  const TPicture* Presentation() const { return presentation_.get(); }
  // The object's extent in hundredths of a millimetre, as a server would
  // be told it (SizeChanged).
  int32_t ExtentX = 0, ExtentY = 0;

  // The container form of a package object that embeds a file.
  static std::string PackageContainer(const AnsiString& fileName, const std::string& contents);
  // The embedded file of a package object (false for any other object).
  static bool PackageContents(const std::string& container, AnsiString& fileName, std::string& contents);

  static const TvrPropertyTable Properties;
  const TvrPropertyTable* PropertyTable() const override { return &Properties; }
  void LoadFromBlob(const Variant& field) override;
  void Draw(TCanvas& canvas) override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void SizeChanged() override;
  void ShowEditor() override;
  AnsiString GetPlaceholderText() override { return "[OLE]"; }

 private:
  void DrawPlaceholder(TCanvas& canvas);
  std::string data_;
  std::shared_ptr<TPicture> presentation_;
};

}  // namespace vr
