// TvrBand: a run-time band. While a report page is built, each band object
// of the page is represented by one of these: it holds the objects that lie
// in the band (their tops relative to the band), its data source and group
// condition, decides where on the prepared page it goes and how tall it is,
// starts a new column or page when it does not fit, and prints its objects
// into the last prepared page.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/ObjectLinks.h"
#include "engine/TvrView.h"
#include "platform/rtl/TObject.h"
#include "platform/rtl/Variant.h"

namespace vr {

class TvrDataset;
class TvrPageBuilder;
class TvrSubReportView;

// Band types (the band object's type).
inline constexpr int rbTitle = 0, rbSummary = 1, rbPageHeader = 2, rbPageFooter = 3, rbMasterHeader = 4,
                     rbMasterData = 5, rbMasterFooter = 6, rbDetailHeader = 7, rbDetailData = 8,
                     rbDetailFooter = 9, rbSubDetailHeader = 10, rbSubDetailData = 11, rbSubDetailFooter = 12,
                     rbOverlay = 13, rbColumnHeader = 14, rbColumnFooter = 15, rbGroupHeader = 16,
                     rbGroupFooter = 17, rbChild = 21, rbNone = 22;
inline constexpr int kRunBandTypes = 23;
// Band flag bits that the build reads.
inline constexpr uint16_t bnStretched = 1, bnFormNewPage = 2, bnPrintIfSubsetEmpty = 4, bnBreaked = 8,
                          bnOnFirstPage = 16, bnOnLastPage = 32, bnRepeatHeader = 64,
                          bnPrintChildIfInvisible = 128, bnAutoHeight = 256, bnShowHeaderBand = 512;

// Start of a minimum over no records.
inline constexpr double kAggregateMinStart = 1e300;

class TvrBand : public TObject, public TvrBandLink {
 public:
  VR_CLASS_NAME(TvrBand)
  TvrBand(int bandType, TvrPageBuilder& page);
  ~TvrBand() override;

  TvrPageBuilder& Page;
  TvrView* View = nullptr;  // the band object; none for a type without one
  uint16_t Flags = 0;
  std::unique_ptr<TvrBand> Next;  // further bands of the same type
  TvrBand* Prev = nullptr;
  TvrBand* LastBand = nullptr;    // first band of a type: the last of the chain
  TvrBand* HeaderBand = nullptr;  // data band: its header; group header: none
  TvrBand* FooterBand = nullptr;  // data band or group header: its footer
  TvrBand* ChildBandLink = nullptr;
  std::vector<TvrBand*> Groups;   // data band: its group headers, outermost first
  int32_t Positionno = 1, RecordCounter = 1;
  Variant LastGroupValue;
  bool Repeating = false;
  int32_t CalculatedHeight = -1;
  int32_t X = 0, Y = 0, DX = 0, DY = 0;
  int32_t UsedHeight = 0;
  int32_t CurrentColumn = 1, ColumnStart = 0;  // a band object printed in columns
  int Typ;
  AnsiString Name;
  bool PrintIfSubsetEmpty = false, ForceNewPage = false, IsStretched = false, Breaked = false,
       PrintChildIfInvisible = false, IsBandVisible = true;
  TReportObjectList Objects;  // not owned
  TvrDataset* DataSource = nullptr;
  std::unique_ptr<TvrDataset> OwnedDataSource;
  AnsiString GroupCondition;
  // Aggregates that footers show, by their aggregate key (footer name,
  // kind, expression, flag).
  struct TAggregate {
    char Code = 0;
    AnsiString Expression;
    bool CountInvisible = false;
    Variant Value;
    int Count = 0;
  };
  std::map<AnsiString, TAggregate> Values;
  // Adds the current record to the aggregates (an invisible band: only
  // those that count invisible records).
  void DoAggregate();
  // Starts again the aggregates that the footer of that name shows.
  void ResetAggregates(const AnsiString& footerName);

  // Resolves the band's data source (a group header keeps it as its
  // condition).
  void SetDataSource(const AnsiString& name);
  // Prints the band; true when it did not fit where it was to start.
  bool Draw();
  // The height the band needs; a data band that prints the bands chained
  // after it (they have no data of their own) needs room for all of them.
  int CalcHeight();
  // The band prints the bands chained after it with each of its records.
  bool PrintsChain() const;
  // A group header: takes the current value of its condition as the value
  // its group breaks on.
  void RememberGroupValue();
  // Whether the band fits at y with that height; starts a new column or
  // page when it does not (unless testOnly).
  bool CheckPageBreak(int y, int height, bool testOnly = false);
  bool IsDataBand() const { return Typ == rbMasterData || Typ == rbDetailData || Typ == rbSubDetailData; }

  // TvrBandLink
  int Top() override { return Y; }
  int Height() override { return DY; }
  int Width() override { return DX; }
  int BandType() override { return Typ; }
  bool Stretched() override { return IsStretched; }
  bool HasDataSource() override { return DataSource != nullptr; }
  int RecordNo() override;

  // Requests of the band's script, carried out before the band prints:
  // new pages and new columns asked for (NEWPAGE, NEWCOLUMN), and whether
  // the script set the print position while it had asked for them.
  int32_t NewPageCount = 0, NewColumnCount = 0;
  bool ScriptSetY = false;
  // The band's script does not run at its next print (it continues on a
  // new page after it ran once).
  bool SkipScriptOnce = false;
  // AutoHeight: the lowest bottom of the visible stretchable objects, or
  // the band's height when that is below 1.
  int CalcAutoHeight();

  // Cross-tab bands
  // The data source of the cross-tab columns printed with this band (from
  // the cross data band's "band=source;" pairs).
  TvrDataset* CrossDataSource = nullptr;
  std::unique_ptr<TvrDataset> OwnedCrossDataSource;
  // A cross band: the row band whose cells it prints at the moment.
  TvrBand* RowBand = nullptr;
  // The cross data band: the most columns printed with one row so far.
  int32_t CrossColumnLimit = 0;
  void SetCrossDataSource(const AnsiString& name);
  // The band holds objects that also lie in a cross band (cross-tab cells).
  bool HasCrossObjects() const;
  bool IsCrossBand() const { return IsCrossBandType(Typ); }

  // Sub-reports
  int32_t SubReportMaxY = 0;        // lowest Y the sub-reports reached
  bool SubReportsFinished = true;   // every sub-report replayed to its end
  // The band's shown sub-report objects switch their pages to record mode
  // and form them at the objects' places.
  void InitSubReports();
  // Replays the sub-report pages, over new pages as long as they continue
  // (on a sub-report page the band stays pending instead, and its page's
  // replay resumes it with `resumed` set).
  void RunSubReports(bool resumed = false);
  // The drill-down states of the report for the object on the page's
  // current record.
  bool IsSubReportVisible(const TvrView& view) const;

 private:
  void DoDraw();
  // True when the band's sub-reports ran (they move the current Y).
  bool DrawObjects();
  void DrawObject(TvrView& view);
  void DrawPageBreak();
  // Moves down by `by` the objects that lie below `view` and start within
  // its horizontal extent.
  void ShiftObjectsBelow(TvrView* view, int by);
  void RestoreStretchedObjects();
  bool carryingOutRequests_ = false;  // starting the pages its script asked for
  int CalcStretchedHeight();
  // The height of this band alone (kept in CalculatedHeight).
  int OwnHeight();
  bool measured_ = false;  // this print measured the stretched band already
  bool FixedY() const { return Typ == rbPageFooter || Typ == rbOverlay || Typ == rbNone; }
  std::vector<int32_t> savedHeights_;

  // Cross-tab bands
  // Prints the cross header, one column per record of the cross data
  // source, and the cross footer beside this band's own objects.
  void DrawCross();
  // Columns passing the right limit continue on the next prepared page.
  void CheckCrossPageBreak(int& x, int width);
  // Prints the objects that the cross band and this band both hold, x
  // pixels to the right.
  void DrawCrossCell(TvrBand& cross, int x);
  // The tallest the band's objects need over the cross-tab columns.
  int CalcCrossHeight(TvrDataset& columns);

  // Sub-reports
  bool SubReportShown(const TvrView& view) const;
  struct TSubReportRun {
    TvrSubReportView* View;
    TvrPageBuilder* Page;
  };
  std::vector<TSubReportRun> subReports_;
  bool runningSubReports_ = false;  // a new page of its own shows the band again
};

}  // namespace vr
