// TOstraChartView: a chart on a report page whose series are fed by data sets
// of the designer's data module. The object keeps the chart's settings and,
// for every series, the name of its data set ("CustomerData." and the data
// set's name); each drawing binds the series again through the global
// component-name hook and draws the chart from the rows.
//
// Record, after the common object record, in every template version:
//   u8 250 | the chart's settings (TChart's stream) | u8 251 | one string per
//   series: its data set name, or the name read for it, or "".
// A reader takes the settings only after 250 and the names only after 251;
// each marker byte is consumed either way.
#pragma once

#include <memory>

#include "engine/TvrView.h"
#include "objects/TChart.h"

namespace vr {

// Text id of the designer hint.
inline constexpr int kTextChartHint = 1821;
// Markers of the record.
inline constexpr uint8_t kChartSettingsMarker = 250;
inline constexpr uint8_t kChartSeriesMarker = 251;
// The container name in front of a series' data set name.
inline constexpr const char* kChartDataModuleName = "CustomerData";

class TOstraChartView : public TvrView {
 public:
  VR_CLASS_NAME(TOstraChartView)
  TOstraChartView();

  std::unique_ptr<TChart> Chart;  // owned
  // The data set name of each series as read from the template, by index;
  // used for series whose data source is not bound.
  TStringList SeriesSourceNames;

  // The name a series saves: "CustomerData." and the name of its bound data
  // set, else the name read for it, else "".
  AnsiString SeriesSourceName(int index) const;
  // Binds series i to the component its source name names (or to nothing).
  void BindSeries();

  static const TvrPropertyTable Properties;
  const TvrPropertyTable* PropertyTable() const override { return &Properties; }
  void Draw(TCanvas& canvas) override;
  void PrintToStream(TStream& stream) override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void FillPopupMenu(TvrPopupMenu& menu) override {}
  void ShowEditor() override;
};

}  // namespace vr
