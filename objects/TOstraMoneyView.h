// TOstraMoneyView: the money grid object. A text object whose value is laid
// out right-aligned into a row of digit cells, one digit per cell, separated
// by grid lines: the line before the decimal cells and the thousands lines
// in colours of their own, the currency symbol in the cell left of the
// first digit. In title mode the cells show the place names (元, 十, 百 ...)
// instead of the value. Everything else (text, font, formatting, printing
// into prepared pages) is the text object's.
#pragma once

#include "engine/TvrMemoView.h"
#include "platform/rtl/TStringList.h"

namespace vr {

// The string-table texts of the captions and of the designer hint.
inline constexpr int kTextMoneyPlaceFirst = 1800;     // 元, then 十, 百 ... upward
inline constexpr int kMoneyPlaceCaptions = 15;
inline constexpr int kTextMoneyFractionFirst = 1815;  // 角, 分, 厘, 毫, 微
inline constexpr int kMoneyFractionCaptions = 5;
inline constexpr int kTextMoneyHint = 1820;
// Title mode writes its captions only below these cell counts.
inline constexpr int kMoneyTitleMaxCells = 20;
inline constexpr int kMoneyTitleMaxDecimals = 6;
// A value is laid out only into at most this many cells, and only while each
// cell has a pixel at least: beyond, the digits could not be seen.
inline constexpr int kMoneyMaxValueCells = 1000;

// The intermediate base of the money grid; it changes nothing of the text
// object.
class TOstraMoneyBaseView : public TvrMemoView {
 public:
  VR_CLASS_NAME(TOstraMoneyBaseView)
};

// Where the cells of a row lie: cell i (0 = leftmost) starts at
// Left + Remainder + (CellWidth + line width) * i.
struct TOstraMoneyGeometry {
  int32_t CellWidth = 0;
  int32_t Remainder = 0;
};
// The cells of `digits` cells with lines of `lineWidth` across `width`.
// No cells (digits of 0 or fewer) give a geometry of zeros.
TOstraMoneyGeometry MoneyGridGeometry(int32_t width, int32_t digits, int32_t lineWidth);
// The characters that fill the rightmost cells for the trimmed text `text`,
// the point removed: cut (never rounded) to `decimals` decimals, padded with
// zeros, or asterisks when the value does not fit. `decimals` must lie in
// 0..digits.
AnsiString MoneyGridCells(const AnsiString& text, int32_t digits, int32_t decimals, bool hasSymbol);

class TOstraMoneyView : public TOstraMoneyBaseView {
 public:
  VR_CLASS_NAME(TOstraMoneyView)
  TOstraMoneyView();

  int32_t CellWidth = 0;   // recomputed at every drawing
  int32_t Remainder = 0;   // pixels left over, added to every cell's x
  TStringList PlaceCaptions;     // integer cells from the ones cell upward
  TStringList FractionCaptions;  // decimal cells from the first decimal on
  bool IsTitle = false;
  int32_t GridLineWidth = 1;
  int32_t DigitalNumber = 12;   // cells in all
  int32_t DecimalNumber = 2;    // the last cells, after the point
  TColor DecimalSeparatorColor = clRed;
  TColor KilobitSeparatorColor = clBlack;
  TColor GridLineColor = clSilver;
  AnsiString CurrencySymbol;    // "￥" by default; empty for none

  static const TvrPropertyTable Properties;
  const TvrPropertyTable* PropertyTable() const override { return &Properties; }
  void Draw(TCanvas& canvas) override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  AnsiString GetPlaceholderText() override { return "[MoneyView]"; }

  // The decimal cells as drawn: DecimalNumber held to 0..DigitalNumber.
  int32_t DrawnDecimals() const;

 private:
  int32_t CellX(int cell) const;
  void DrawGridLines();
  void DrawCaptions();
  void DrawValue(const AnsiString& text);
};

}  // namespace vr
