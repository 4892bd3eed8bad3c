// TvrBarCodeView: the barcode report object. Its first text line holds the
// data (a literal, a bracketed expression or a bracketed data field),
// evaluated while the report is built. It owns one barcode generator, feeds
// it before every drawing, sizes itself to the symbol's natural length times
// Zoom and paints the symbol, optionally with a human-readable line under
// it, turned by 0, 90, 180 or 270 degrees.
#pragma once

#include <memory>

#include "engine/TvrView.h"
#include "objects/TvrBarcode.h"

namespace vr {

// The string-table texts of the object and its editor.
inline constexpr int kTextBarcodeHint = 55338;
inline constexpr int kTextBarcodeEditorCaption = 53650;
inline constexpr int kTextBarcodeCodeLabel = 53651;
inline constexpr int kTextBarcodeTypeLabel = 53652;
inline constexpr int kTextBarcodeOptions = 53653;
inline constexpr int kTextBarcodeCheckSum = 53654;
inline constexpr int kTextBarcodeShowText = 53655;
inline constexpr int kTextBarcodeInsertExpression = 53656;
inline constexpr int kTextBarcodeRotation = 53658;
inline constexpr int kTextBarcodeZoom = 53659;
inline constexpr int kTextBarcodeError = 55339;

// The text drawn in place of data that is not known yet (an expression in
// the designer) or that a numeric-only symbology cannot take.
inline constexpr const char* kBarcodeSampleText = "12345678";
// Size of the settings record that follows the common object record.
inline constexpr size_t kBarcodeRecordSize = 24;
// Pixels under the bars that the human-readable line takes, and its face.
inline constexpr int kBarcodeTextRoom = 14;
inline constexpr int kBarcodeTextHeight = 12;
inline constexpr const char* kBarcodeTextFont = "Courier New";

class TvrBarCodeView : public TvrView {
 public:
  VR_CLASS_NAME(TvrBarCodeView)
  TvrBarCodeView();
  ~TvrBarCodeView() override;

  // The settings record, in stored order.
  bool CalcCheckSum = true;
  bool ShowText = true;
  uint8_t Reserved1 = 0;            // stored and read back, not used
  uint8_t BarType = bcCode39;       // symbology code of TvrBarcodeType
  int32_t Reserved2 = 1;            // stored and read back, not used
  double Zoom = 1.0;                // factor on the symbol's natural length
  double Rotation = 0.0;            // degrees: 0, 90, 180 or 270

  TvrBarcode& Barcode() { return *barcode_; }

  static const TvrPropertyTable Properties;
  const TvrPropertyTable* PropertyTable() const override { return &Properties; }
  void Draw(TCanvas& canvas) override;
  void PrintToStream(TStream& stream) override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void SaveToLr3(TStream& stream) override;
  void FillPopupMenu(TvrPopupMenu& menu) override {}
  void ShowEditor() override;
  AnsiString GetPlaceholderText() override { return "[BarCode]"; }

 private:
  std::unique_ptr<TvrBarcode> barcode_;
};

}  // namespace vr
