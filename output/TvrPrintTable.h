// TvrPrintTable: any data set printed as a table without a designed
// template. One column per shown field, a header row of the field labels,
// one row per record, an optional footer row of per-column aggregates and
// optional title, summary, page-header and page-footer texts. At each
// showing it measures the columns from the data, may fit them to the page
// width and turn the page to landscape when the table almost fits, and builds
// an inner report of the engine: the rows walk the data set, the columns a
// counting data source crossing them, so one text object per row prints
// once per column.
//
// The widths and the column records grow with the number of columns (no
// fixed limit); "MIN" yields the smallest value of a column and "MAX" the
// largest; an average, smallest or largest value over no record is shown
// empty; a table of no width is not fitted.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/TvrDataset.h"
#include "engine/TvrReport.h"
#include "platform/graphics/TFont.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TComponent.h"
#include "platform/rtl/TStringList.h"

namespace vr {

class TDataSet;
class TField;
class TvrDBDataSet;
class TvrUserDataset;
class TvrView;
class TvrMemoView;
class TvrPreview;

enum TvrFrameLine : uint8_t { vrLeft = 1, vrTop = 2, vrRight = 4, vrBottom = 8 };
using TvrFrameLines = uint8_t;  // set of TvrFrameLine
inline constexpr TvrFrameLines kAllFrameLines = vrLeft | vrTop | vrRight | vrBottom;
enum TvrShrinkOption : uint8_t { vrsoProportional = 1, vrsoShrinkOnly = 2 };
using TvrShrinkOptions = uint8_t;
enum TvrPrintOption : uint8_t { vrpoHeader = 1, vrpoHeaderOnEveryPage = 2, vrpoFooter = 4 };
using TvrPrintOptions = uint8_t;
enum TvrDataSection : uint8_t { vrOther, vrHeader, vrData, vrFooter, vrTitle, vrSummary, vrPageHeader, vrPageFooter };
enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };
// Aggregate kinds of a column.
enum TvrAggregateKind : uint8_t { akNone, akSum, akAvg, akCount, akMin, akMax };
// The band flag that repeats a header on every page.
inline constexpr uint16_t kBandRepeatOnEveryPage = 64;
// Texts of the bands and of the percent check.
inline constexpr int kTextFieldChooserCaption = 1780;

// Raised for a percent outside 1 to 100.
VR_EXCEPTION(EPercentError, Exception)

struct TvrSectionParams {
  TvrSectionParams();
  TFont Font;
  TColor Color = 0xFFFFFF;
  TvrFrameLines Frame = kAllFrameLines;
  int FrameWidth = 1;
};

struct TvrAdvSectionParams : TvrSectionParams {
  TvrAdvSectionParams() { Frame = 0; }
  TAlignment Align = taCenter;
  AnsiString Text;
};

struct TvrPageMargins {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;  // millimetres
};

// A percent of 1 to 100; any other value is refused and the old one kept.
class TvrResizePercent {
 public:
  explicit TvrResizePercent(int value) : value_(value) {}
  int ResizePercent() const { return value_; }
  void SetResizePercent(int value);

 private:
  int value_;
};

struct TvrFitWidth : TvrResizePercent {
  TvrFitWidth() : TvrResizePercent(30) {}
  bool Enabled = false;
  AnsiString Fields;  // field names separated by ";"
  TvrShrinkOptions ShrinkOptions = vrsoProportional | vrsoShrinkOnly;
  bool ApplyBeforeOnCustomize = false;
};

struct TvrAutoOrientation : TvrResizePercent {
  TvrAutoOrientation() : TvrResizePercent(20) {}
  bool Enabled = true;
};

// Column widths in pixels at 96 dots per inch, one per shown column.
using TvrWidthsArray = std::vector<int>;

// One shown column: its field and its aggregate.
struct TvrColumnInfo {
  TField* Field = nullptr;
  double Value = 0;
  TvrAggregateKind Kind = akNone;
  bool HasValue = false;  // MIN and MAX: a record was seen
};

class TvrCustomPrintDataSet : public TComponent {
 public:
  explicit TvrCustomPrintDataSet(TComponent* owner = nullptr);
  ~TvrCustomPrintDataSet() override;

  TDataSet* DataSet = nullptr;
  bool AutoWidth = true;
  TvrFitWidth FitWidth;
  int PageSize = 9;  // the paper id of A4
  int PageWidth = 0, PageHeight = 0;  // millimetres, 0: the paper's
  TvrPageMargins PageMargins;
  uint8_t Orientation = 0;  // 0 portrait, 1 landscape
  TvrAdvSectionParams Title, PageHeader, PageFooter, Summary;
  TvrSectionParams Header, Body, Footer;
  TvrPrintOptions PrintOptions = vrpoHeader | vrpoHeaderOnEveryPage;
  TStringList AggregateFields;  // NAME=SUM, NAME=AVG, ...
  TvrAutoOrientation AutoOrientation;
  TvrReport* ReportBefore = nullptr;
  TvrReport* ReportAfter = nullptr;
  bool DoublePassReport = false;
  TvrPreview* Preview = nullptr;
  TvrPreviewButtons PreviewButtons = kAllPreviewButtonsButPageSetup & ~(1u << pbLoad);
  bool ShowSelectFields = false;
  // The fields shown, by name, in the data set's field order; empty: all.
  std::vector<AnsiString> VisibleFields;

  std::function<void(int columnNo, int& width)> OnPrintColumn;
  std::function<void(TField* field, TStringList& memo, TvrView* view, TvrDataSection section)> OnPrintData;
  std::function<void(TvrWidthsArray& widths, int dataColumns, int pageActiveWidth)> OnCustomizeWidths;
  std::function<void(bool& isPrint)> OnPrintRow;
  std::function<void()> OnBeginDoc, OnEndDoc;
  std::function<void(int pageNo)> OnBeginPage, OnEndPage;
  // The row source's walk over DataSet: raised as it moves to the first,
  // the next and the prior row; OnCheckEOF may end the walk early.
  TNotifyEvent OnFirst, OnNext, OnPrior;
  TCheckEOFEvent OnCheckEOF;
  // The field chooser: the names of all fields, and which of them to show
  // (an answer with none selected changes nothing); false on Cancel. None
  // installed: the shown fields stay.
  std::function<bool(const std::vector<AnsiString>& names, std::vector<bool>& selected)> ChooseFields;

  // Builds the inner report and shows it (after ReportBefore, before
  // ReportAfter) in the preview.
  void ShowReport();
  void BuildReport();

  virtual void PrepareCell(TStringList& memo, TvrView* view) {}
  virtual void ColumnWidth(int columnNo, int& width);
  void UserFunction(const AnsiString& name, Variant& value);
  int ColumnCount() const;
  virtual void MeasureColumns() {}

  TvrReport& InnerReport() const { return *report_; }
  const TvrWidthsArray& Widths() const { return widths_; }
  const std::vector<TvrColumnInfo>& Columns() const { return columns_; }
  // The footer text of a column: its aggregate formatted, empty without one
  // (and for an average, smallest or largest value over no record).
  AnsiString FooterText(int column) const;


 protected:
  void Notification(TComponent* component, TOperation op) override;
  // The k-th shown field (0-based); the first field when there is none.
  TField* ColumnField(int k) const;
  void SelectFields();
  void FitWidths(int pageWidth);
  uint8_t ChooseOrientation();
  TvrWidthsArray widths_;
  std::vector<TvrColumnInfo> columns_;
  int recordCount_ = 0;
  int columnWidth_ = 0;
  bool aggregates_ = false;
  TvrReport* report_;              // owned (a child component)
  TvrDBDataSet* rows_;             // "vrGridDBDataSet1", owned
  TvrUserDataset* columnsSource_;  // "vrGridUserDataSet1", owned

 private:
  std::vector<TField*> ShownFields() const;
};

class TvrPrintTable : public TvrCustomPrintDataSet {
 public:
  VR_CLASS_NAME(TvrPrintTable)
  using TvrCustomPrintDataSet::TvrCustomPrintDataSet;
  void PrepareCell(TStringList& memo, TvrView* view) override;
  void ColumnWidth(int columnNo, int& width) override;
  void MeasureColumns() override;
};

}  // namespace vr
