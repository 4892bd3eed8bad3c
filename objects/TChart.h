// TChart: the business chart the chart objects draw with. It holds series of
// values with captions (line, area, point, bar, horizontal bar and pie),
// draws them on any canvas (so a chart records into prepared pages, prints,
// previews and exports like every object), and keeps its settings in a text
// stream of its own.
//
// The drawing: the chart's colour as ground, a title, a legend at the right,
// and a plot with walls and axes (value ticks at a "nice" step of 1, 2 or 5
// times a power of ten), or a pie. 3D is a depth offset up and to the right:
// walls and bars get a top and a side, lines become ribbons, a pie a rim.
// Marks (value, percent, caption, caption and percent, caption and value)
// label each point.
//
// Settings stream: a 32-bit byte count, then that many bytes of text lines
// "Name=Value" after the line "VRCHART 1"; a line "[Series]" starts the keys
// of the next series. Values of points are not stored: a series is filled by
// its owner, or from its bound data set when drawn.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/TFont.h"
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/TStringList.h"

namespace vr {

class TCanvas;
class TComponent;
class TMetafile;
class TStream;

// Series kinds, in the order the batch tool's chart object stores them.
enum TChartSeriesType : uint8_t { cstLine = 0, cstArea = 1, cstPoint = 2, cstBar = 3, cstHorizBar = 4, cstPie = 5 };
inline constexpr int kChartSeriesTypeCount = 6;
// What a mark says.
enum TSeriesMarksStyle : uint8_t {
  smsValue = 0,
  smsPercent = 1,
  smsLabel = 2,
  smsLabelPercent = 3,
  smsLabelValue = 4,
};
inline constexpr int kMarksStyleCount = 5;

// The first line of a settings stream.
inline constexpr const char* kChartSettingsHeader = "VRCHART 1";

// A value step for an axis: span / maxTicks rounded up to 1, 2 or 5 times a
// power of ten; 1 for a span that is not positive and finite.
double ChartNiceStep(double span, int maxTicks);
// The colour of entry `index` of the automatic palette.
TColor ChartAutoColor(int index);
// A value as marks and axes show it: whole numbers without decimals, others
// with at most two.
AnsiString ChartValueText(double value);

struct TChartValue {
  double Value = 0;
  AnsiString Label;
  TColor Color = clNone;  // none: the automatic colour
};

class TChartSeries {
 public:
  TChartSeriesType SeriesType = cstBar;
  AnsiString Title;
  TColor SeriesColor = clNone;   // none: the palette entry of the series index
  bool ColorEachPoint = false;   // every point in its own palette colour
  bool MarksVisible = false;
  TSeriesMarksStyle MarksStyle = smsValue;
  TFont MarksFont;
  // Fields of the bound data set: captions and values.
  AnsiString XLabelsSource, YValuesSource;
  TComponent* DataSource = nullptr;  // not owned; a TDataSet fills the series when drawn
  std::vector<TChartValue> Values;

  void Add(double value, const AnsiString& label = {}, TColor color = clNone) {
    Values.push_back({value, label, color});
  }
};

class TChart {
 public:
  TChart();

  TColor Color = clWhite;
  bool FrameVisible = true;
  bool View3D = true;
  int Chart3DPercent = 15;       // depth, in percent of the plot's smaller side
  bool View3DWalls = true;
  bool Orthogonal = true;
  int Elevation = 345, Rotation = 345;  // kept; the depth offset is always orthogonal
  bool LegendVisible = true;
  bool AxisVisible = true;
  // Wall brushes; none clears the brush (the wall shows the chart's colour).
  TColor LeftWallColor = clNone, BottomWallColor = clNone, BackWallColor = clNone;
  bool AllowZoom = true, AllowPanning = true;
  TStringList Title;
  TFont TitleFont, LegendFont, AxisFont;
  std::vector<std::unique_ptr<TChartSeries>> Series;

  int SeriesCount() const { return static_cast<int>(Series.size()); }
  TChartSeries& AddSeries(TChartSeriesType type);
  void FreeAllSeries() { Series.clear(); }
  // Settings and series, values and bindings included.
  void Assign(const TChart& other);

  // The settings and the series without their values, in the text form.
  void SaveToStream(TStream& s) const;
  // Raises EReadError naming what is wrong; the chart is unchanged then.
  void LoadFromStream(TStream& s);
  AnsiString SettingsText() const;
  void SetSettingsText(const AnsiString& text);

  // Fills the series that have a data set bound from its rows, then draws
  // into r. The canvas's tools are put back afterwards.
  void Draw(TCanvas& canvas, const TRect& r);
  // A picture of the chart of w x h: (0, 0, w, h) recorded into `picture`.
  void RenderTo(TMetafile& picture, int w, int h);
  // The series that bound data sets filled, or could not fill (a data source
  // that is not a data set, a field that does not exist): one message each,
  // from the last Draw.
  TStringList DataSourceErrors;

 private:
  void FillFromDataSources();
};

}  // namespace vr
