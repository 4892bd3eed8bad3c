// TvrCheckBoxView: a report object that shows a cross or a check mark when
// its first text line (a data field or an expression) is a number other than
// 0. While a report is built the line is evaluated and stored in the
// prepared page as that number truncated to a whole number, so a printed
// box is checked exactly when its stored line is not empty and does not
// begin with '0'. The mark is a glyph (a ballot cross or a check mark) in
// the mark colour, as high as the box's inside and drawn from its top.
#pragma once

#include <cstdint>

#include "engine/TvrView.h"

namespace vr {

enum TvrCheckStyle : uint8_t { csCross = 0, csCheck = 1 };

// The template version from which the record carries the style and colour.
inline constexpr uint8_t kCheckBoxVersionStyle = 24;
// The face of the mark's glyphs, installed with the program's fonts, and
// the glyphs (GB18030): U+2717 BALLOT X and U+2713 CHECK MARK.
inline constexpr const char* kCheckMarkFace = "DejaVu Sans";
inline constexpr const char* kCrossMarkGlyph = "\x81\x37\xBE\x31";
inline constexpr const char* kCheckMarkGlyph = "\x81\x37\xBD\x37";
// The text line an exported box hands to the filter when it is checked.
inline constexpr const char* kCheckBoxExportMark = "X";

class TvrCheckBoxView : public TvrView {
 public:
  VR_CLASS_NAME(TvrCheckBoxView)
  TvrCheckBoxView();

  uint8_t CheckStyle = csCross;
  TColor CheckColor = clBlack;

  // Whether the mark shows for the first text line (designing aside).
  static bool IsCheckedText(const TStringList& lines);
  // The line that a value is stored as in a prepared page: the value as a
  // number, truncated to a whole number, in decimal; Null counts as 0. A
  // value that is no number raises the conversion error.
  static AnsiString PrintedValue(const Variant& value);

  static const TvrPropertyTable Properties;
  const TvrPropertyTable* PropertyTable() const override { return &Properties; }
  void Draw(TCanvas& canvas) override;
  void PrintToStream(TStream& stream) override;
  void ExportData() override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void SaveToLr3(TStream& stream) override;
  void FillPopupMenu(TvrPopupMenu& menu) override {}
  AnsiString GetPlaceholderText() override { return "[CheckBox]"; }

 private:
  void DrawMark(TCanvas& canvas);
};

}  // namespace vr
