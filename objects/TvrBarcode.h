// TvrBarcode: turns a text into a one-dimensional barcode symbol and draws it.
//
// Producing a symbol takes two steps. An encoder per symbology turns Text into
// an element pattern, a string with one character per bar or space:
//   '0'..'3'  space of width class 0..3
//   '5'..'8'  full-height bar of width class 0..3
//   'A'..'D'  short bar (two fifths of the height) of width class 0..3
// and the painter turns each element into a filled, optionally rotated
// rectangle. The four width classes follow Modul and Ratio (ModuleWidths).
//
// The component knows nothing of reports: the barcode report object sets its
// properties before every drawing, asks for Width and lets it draw. Several
// encoders rewrite Text (padding, cutting, check digits); callers that show
// the text read it after drawing. Every reading of Width and every drawing
// builds the pattern anew.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/Registries.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/TComponent.h"

namespace vr {

class TCanvas;

// The symbologies; the codes are stored as one byte by the barcode object.
enum TvrBarcodeType : int {
  bcCode_2_5_interleaved = 0,
  bcCode_2_5_industrial = 1,
  bcCode_2_5_matrix = 2,
  bcCode39 = 3,
  bcCode39Extended = 4,
  bcCode128A = 5,
  bcCode128B = 6,
  bcCode128C = 7,
  bcCode93 = 8,
  bcCode93Extended = 9,
  bcCodeMSI = 10,
  bcCodePostNet = 11,
  bcCodeCodabar = 12,
  bcCodeEAN8 = 13,
  bcCodeEAN13 = 14,
  bcCodeUPC_A = 15,
  bcCodeUPC_E0 = 16,
  bcCodeUPC_E1 = 17,
  bcCodeUPC_Supp2 = 18,
  bcCodeUPC_Supp5 = 19,
  bcCodeEAN128A = 20,
  bcCodeEAN128B = 21,
  bcCodeEAN128C = 22,
};
inline constexpr int kBarcodeTypeCount = 23;

enum TvrCheckSumMethod : int { csmNone = 0, csmModulo10 = 1 };

// One row of the symbology table: the name the designer lists (in this
// order) and whether the text must consist of digits.
struct TvrBarcodeTypeInfo {
  const char* Name;
  bool Numeric;
};
extern const std::array<TvrBarcodeTypeInfo, kBarcodeTypeCount> BarcodeTypeTable;

// The accepted range of Modul (pixels per narrow element).
inline constexpr int kBarcodeMinModul = 1;
inline constexpr int kBarcodeMaxModul = 49;

// The messages of the failures; the "%s" is the component's class name
// (and, for Code 93, then the whole text).
inline constexpr const char* kSBarcodeNotNumeric = "Barcode must be numeric";
inline constexpr const char* kSBarcodeWrongType = "%s: wrong BarcodeType";
inline constexpr const char* kSBarcodeCode93BadData = "%s:Code93 bad Data <%s>";
inline constexpr const char* kSBarcodeEan8Length = "Invalid Text len (EAN8)";
inline constexpr const char* kSBarcodeEan13Length = "Invalid Text len (EAN13)";
inline constexpr const char* kSBarcodeInternalError = "%s: internal Error";

// One painted element: a filled quadrilateral (a rectangle, rotated by
// Angle) in canvas pixels, corners in drawing order.
struct TvrBarcodeElement {
  std::array<TPoint, 4> Corners;
  TColor Color;
  bool IsBar;  // bars and short bars; spaces are painted too, in Color
};

class TvrBarcode : public TComponent {
 public:
  VR_CLASS_NAME(TvrBarcode)
  explicit TvrBarcode(TComponent* owner = nullptr);

  // Published values. Setters store a new value only when it differs and
  // then call NotifyChange, except Modul (stored whenever 1..49, always
  // notifies) and Color, ColorBar, CheckSumMethod (stored, no notification).
  int32_t Height() const { return height_; }
  void SetHeight(int32_t v);
  const AnsiString& Text() const { return text_; }
  void SetText(const AnsiString& v);
  int32_t Top() const { return top_; }
  void SetTop(int32_t v);
  int32_t Left() const { return left_; }
  void SetLeft(int32_t v);
  int32_t Modul() const { return modul_; }
  void SetModul(int32_t v);
  double Ratio() const { return ratio_; }
  void SetRatio(double v);
  TvrBarcodeType Typ() const { return typ_; }
  void SetTyp(TvrBarcodeType v);
  bool Checksum() const { return checksum_; }
  void SetChecksum(bool v);
  TvrCheckSumMethod CheckSumMethod() const { return checkSumMethod_; }
  void SetCheckSumMethod(TvrCheckSumMethod v) { checkSumMethod_ = v; }
  double Angle() const { return angle_; }
  void SetAngle(double v);
  TColor Color() const { return color_; }
  void SetColor(TColor v) { color_ = v; }
  TColor ColorBar() const { return colorBar_; }
  void SetColorBar(TColor v) { colorBar_ = v; }
  TNotifyEvent OnChange;

  // The symbol's width in pixels (builds the pattern, so it may rewrite Text
  // and raise the encoders' errors).
  int32_t Width();
  // Scales Modul so that the symbol comes near the given width (Modul ×
  // width div current width, through SetModul).
  void SetWidth(int32_t v);

  // Copies every published value and the change event of another barcode;
  // any other source raises EConvertError.
  void Assign(const TObject* source);

  // Builds the element pattern of Text in the current symbology (clamps
  // Ratio, fills the width classes, may rewrite Text).
  AnsiString BuildPattern();
  // The width classes of the last BuildPattern.
  const std::array<int, 4>& ModuleWidths() const { return moduleWidths_; }
  // The painted elements of the current symbol, in canvas pixels.
  std::vector<TvrBarcodeElement> Elements();
  // Paints the symbol on a canvas, each element a polygon outlined (pen
  // width 1) and filled in its colour; the canvas's font, pen and brush are
  // restored afterwards, also when the text cannot be encoded.
  void DrawSymbol(TCanvas& canvas);

 protected:
  void NotifyChange();

 private:
  // Stores a published value that differs from the one held and notifies.
  template <class T>
  void ChangeValue(T& field, const T& v) {
    if (v == field) return;
    field = v;
    NotifyChange();
  }
  void ComputeModuleWidths();
  int ElementWidth(char element) const;
  int32_t PatternWidth(const AnsiString& pattern) const;
  AnsiString EncodeCode39();
  AnsiString EncodeCode128();
  AnsiString EncodeCode93();
  AnsiString EncodeMsi();
  AnsiString EncodeEan8();
  AnsiString EncodeEan13();
  AnsiString EncodeUpcA();
  AnsiString EncodeUpcE();
  AnsiString EncodeSupp5();
  AnsiString EncodeSupp2();
  AnsiString ApplyCheckSumMethod(const AnsiString& digits) const;

  int32_t height_ = 0;
  AnsiString text_;
  int32_t top_ = 0;
  int32_t left_ = 0;
  int32_t modul_ = 1;
  double ratio_ = 2.0;
  TvrBarcodeType typ_ = bcCodeEAN13;
  bool checksum_ = false;
  TvrCheckSumMethod checkSumMethod_ = csmModulo10;
  double angle_ = 0.0;
  TColor color_ = clWhite;     // spaces
  TColor colorBar_ = clBlack;  // bars
  // Pixel widths of the element classes 0..3, recomputed by BuildPattern.
  std::array<int, 4> moduleWidths_{};
};

// Helpers of the encoders, open for the tests.
namespace barcode {
// Left-pads with '0' to n characters, or cuts to the first n.
AnsiString FitToLength(const AnsiString& s, size_t n);
// Appends the modulo-10 check digit (weights 3, 1 from the right); a
// non-digit raises EConvertError.
AnsiString AppendModulo10Check(const AnsiString& digits);
// Drops the last character and appends the add-on check digit of the rest
// (weights 3, 9 from the right, sum mod 10).
AnsiString AppendSupplementCheck(const AnsiString& digits);
// Module widths '1'..'4' to elements: odd positions bars, even spaces.
AnsiString WidthsToElements(const AnsiString& widths);
// The MSI check digit of a digit string.
int MsiCheckDigit(const AnsiString& digits);
// The full-ASCII replacement texts of the extended Code 39 and Code 93.
AnsiString Code39ExtendedText(const AnsiString& text);
AnsiString Code93ExtendedText(const AnsiString& text);
}  // namespace barcode

}  // namespace vr
