// TvrCheckBoxView: a report object that shows a cross or a check mark when
// its first text line (a data field or an expression) is a number other than
// 0. While a report is built the line is evaluated and stored in the
// prepared page as that number truncated to a whole number, so a printed
// box is checked exactly when its stored line is not empty and does not
// begin with '0'. The mark is drawn as lines, in the mark colour.
#pragma once

#include <cstdint>

#include "engine/TvrView.h"

namespace vr {

enum TvrCheckStyle : uint8_t { csCross = 0, csCheck = 1 };

// The template version from which the record carries the style and colour.
inline constexpr uint8_t kCheckBoxVersionStyle = 24;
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

  void SetPropertyValue(const AnsiString& name, const Variant& value) override;
  Variant GetPropertyValue(const AnsiString& name) override;
  void ListProperties() override;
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
