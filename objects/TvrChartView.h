// TvrChartView: the batch tool's chart object. While a report is prepared it
// collects, from two text objects of the report named by LegendObjectName and
// ValueObjectName, the first line of each printed text: captions (line 0 of
// its Memo) and values (line k for series k), each item followed by ";". The
// lines travel with the object into the prepared page, where drawing turns
// them into series; optionally only the TopCount largest values are kept and
// the rest summed under OthersCaption. An object without source names and
// without collected data keeps a picture of its chart instead.
//
// Record, after the common object record, in every template version:
//   u8 0 | 48-byte options | LegendObjectName | ValueObjectName | OthersCaption
//   u8 1 | i32 byte count | the picture (our recorded metafile)
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <vector>

#include "engine/TvrView.h"
#include "objects/TChart.h"
#include "platform/graphics/TPicture.h"

namespace vr {

// Text ids.
inline constexpr int kTextChartViewHint = 55225;
inline constexpr int kTextChartNotANumber = 53615;  // %s the object, %s the item
// Record kinds.
inline constexpr uint8_t kChartRecordData = 0;
inline constexpr uint8_t kChartRecordPicture = 1;
inline constexpr int kChartOptionsSize = 48;
inline constexpr int kChartOptionsReserved = 36;
// A caption kept by the top-N grouping is cut to this many bytes.
inline constexpr size_t kChartCaptionLimit = 255;

// The options block, 48 bytes in the record.
struct TvrChartOptions {
  uint8_t ChartType = cstLine;   // offset 0: TChartSeriesType
  bool Show3D = true;            // 1
  bool SingleSeries = true;      // 2: one series of captions and values
  bool ShowLegend = true;        // 3
  bool ShowAxes = false;         // 4
  bool ShowMarks = true;         // 5
  bool ColorEachPoint = true;    // 6: single series only
  uint8_t MarksStyle = smsValue; // 7: TSeriesMarksStyle
  int32_t TopCount = 0;          // 8: keep the N largest values; 0: off
  std::array<uint8_t, kChartOptionsReserved> Reserved{};  // 12: kept as read
};

// The items of a collected line, each of which ends with ";" (a last piece
// without ";" counts as an item too).
std::vector<AnsiString> SplitChartItems(const AnsiString& line);
// The number in an item such as "1,234 kg": blanks trimmed, characters before
// the first "-" or digit and after the last digit dropped, thousands
// separators removed. False (and 0) when what is left is no number.
bool ChartItemNumber(const AnsiString& item, double& value);
// Keeps the topCount pairs of the largest values, largest first (equal values
// in their collected order, each pair kept), and sums the rest under `others`
// (dropped when `others` is empty). Captions and values are lines of items
// ending with ";"; values become the numbers' shortest texts. Items that held
// no number count as 0 and are added to `notNumbers`.
void ChartTopGroups(AnsiString& captions, AnsiString& values, int topCount, const AnsiString& others,
                    std::vector<AnsiString>* notNumbers = nullptr);

class TvrChartView : public TvrView {
 public:
  VR_CLASS_NAME(TvrChartView)
  TvrChartView();

  TChart Chart;
  TPicture Picture;  // the stored picture of a chart saved without source names
  TvrChartOptions Options;
  AnsiString LegendObjectName, ValueObjectName, OthersCaption;
  int SeriesCounter = 0;  // printed caption objects so far

  // Collected data or a source name: the record holds data, not a picture.
  bool HasDataMode() const { return Memo.Count() > 0 || !LegendObjectName.empty() || !ValueObjectName.empty(); }
  // Builds the chart from Memo (or the picture) and draws it; false when
  // nothing was drawn (counts that do not match, no captions or values).
  bool BuildChart();

  static const TvrPropertyTable Properties;
  const TvrPropertyTable* PropertyTable() const override { return &Properties; }
  void HookView() override;
  void Draw(TCanvas& canvas) override;
  void PrintToStream(TStream& stream) override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void FillPopupMenu(TvrPopupMenu& menu) override {}
  void ShowEditor() override;

 private:
  void Paint();
  void Report(const std::vector<AnsiString>& notNumbers);
  std::set<AnsiString> reported_;  // items already warned of
};

}  // namespace vr
