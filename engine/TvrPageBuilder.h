// TvrPageBuilder: the build of one report page into prepared pages. It lays
// the page's objects into run-time bands, pairs headers, data bands and
// footers, and runs the page's build: title, page and column headers, the
// nested data loop over master, detail and sub-detail data with groups and
// the pending list, new pages and columns, the summary and the page footers.
// While it runs it answers the build's names (PAGE#, LINE#, TOTALPAGES ...).
//
// The run-time bands of the page (TvrBand, TvrBand.cpp) are part of its
// build, declared here with it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/EngineState.h"
#include "engine/TvrBandView.h"
#include "engine/TvrBuildContext.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrStdFunctionLibrary.h"
#include "engine/TvrView.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/TObject.h"
#include "platform/rtl/Variant.h"

namespace vr {

class TvrReport;
class TvrDataset;
class TvrPage;
class TvrParser;
class TStringList;
class TvrPageBuilder;
class TvrSubReportView;

// TvrBand: a run-time band. While a report page is built, each band object
// of the page is represented by one of these: it holds the objects that lie
// in the band (their tops relative to the band), its data source and group
// condition, decides where on the prepared page it goes and how tall it is,
// starts a new column or page when it does not fit, and prints its objects
// into the last prepared page.
// Start of a minimum over no records.
inline constexpr double kAggregateMinStart = 1e300;

class TvrBand : public TObject, public TvrBandLink, public TvrRunBand {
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
  bool IsDataBand() const { return Typ == btMasterData || Typ == btDetailData || Typ == btSubDetailData; }

  // TvrBandLink
  int Top() override { return Y; }
  int Height() override { return DY; }
  int Width() override { return DX; }
  int BandType() override { return Typ; }
  bool Stretched() override { return IsStretched; }
  bool HasDataSource() override { return DataSource != nullptr; }
  int RecordNo() override;
  TvrDataset* GroupDataSource(TvrDataset* reportSource) override;

  // TvrRunBand
  bool SetPlaceValue(const AnsiString& upperName, const Variant& value) override;
  bool GetPlaceValue(const AnsiString& upperName, Variant& value) override;
  int RunBandType() const override { return Typ; }
  TvrDataset* RunDataSource() const override { return DataSource; }
  void RebindDataSource(const AnsiString& name, std::vector<std::unique_ptr<TvrDataset>>& retired) override;
  void LinkChildBand(const Variant& value) override;
  void SetBreaked(bool breaked) override { Breaked = breaked; }
  void SetGroupCondition(const AnsiString& condition) override { GroupCondition = condition; }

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
  bool FixedY() const { return Typ == btPageFooter || Typ == btOverlay || Typ == btNone; }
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

// What the build needs of a template page.
struct TvrPageLayout {
  TReportObjectList* Objects = nullptr;  // the page's objects (not owned)
  TvrPreparedPaper Paper;
  int Left = 0, Top = 0, Right = 0, Bottom = 0;  // printable limits, pixels
  int Columns = 1, ColumnGap = 0;
  const TStringList* Script = nullptr;
  // The template page itself: a manual build is handed it, and it reaches
  // the running build through it. None for a layout built in code.
  TvrPage* Page = nullptr;
};

// State that the pages of one build share.
struct TvrBuildState {
  int FinishedPages = 0;
  bool AppendPage = false, AppendFull = false;
  int SavedCurY = 0, SavedBottom = 0;
  int TotalPages = 0;
  bool Terminated() const;
  TvrReport* Master = nullptr;
  std::function<void(int)> Progress;  // progress with a page number
  // When the build started: DATE and TIME answer with it on every page
  // and in both passes.
  TDateTime Started = 0;
};

class TvrPageBuilder : public TvrPageLink, public TvrBuildContext {
 public:
  TvrPageBuilder(TvrReport& report, TvrEMFPages& pages, TvrBuildState& state, const TvrPageLayout& layout);
  ~TvrPageBuilder() override;

  TvrReport& Report;
  TvrEMFPages& PreparedPages;
  TvrBuildState& State;
  TvrPageLayout Layout;
  // Resolves a band's data source name; the default looks the name up
  // among the engine's data sets.
  std::function<TvrDataset*(const AnsiString& name, std::unique_ptr<TvrDataset>& owned)> FindDataSet;
  // The report's data set a master band without one of its own uses.
  TvrDataset* ReportDataset = nullptr;
  bool PrintIfEmpty = true;
  std::function<void(int pageNo)> OnBeginPage, OnEndPage;

  // Build state.
  std::array<std::unique_ptr<TvrBand>, kBandTypeCount> Bands;
  int CurY = 0, CurBottom = 0, ColumnX = 0, CurColumn = 0, ColumnTop = 0;
  int RecordNo = 1, ColumnNo = 1;
  bool ColumnFooterDone = false;
  TvrBand* LastPrintedBand = nullptr;
  TvrBand* PrintingBand = nullptr;

  void InitBands();
  // Registers the aggregate calls of the footers with their data bands and
  // answers those calls while the page is built.
  void PrepareAggregates();
  void ResetAggregates(const AnsiString& footerName);
  void FormPage();
  // Every master data band over a data set of its own is at the end of its
  // data (a page without one, or whose first has none, is not empty).
  bool MasterDataEmpty() const;
  void ShowBand(TvrBand* band);
  void NewPage();
  void NewColumn(TvrBand* band);
  void ShowPageFooters();
  // The band exists and has a band object; the none band: it holds objects.
  bool BandExists(const TvrBand* band) const;
  void ResetBandCounters(TvrBand* band, int value);
  // Runs the page's script (prepared by InitBands) with this build current.
  void RunPageScript();
  // The run-time band of a band object; none for an object of no band.
  TvrBand* RunBandOf(const TvrView* bandObject) const;
  // The room a band leaves below itself for the column footer: none while
  // the summary prints, after the last column footer.
  int ColumnFooterHeight() const;
  // Rewinds every band's data source (the final pass of two).
  void RewindDataSources();

  // Sub-reports
  // Page modes: bands print at once, or their actions are recorded.
  static constexpr int kModePrint = 0, kModeRecord = 1;
  // Record actions: show the band, rewind or advance its data source.
  static constexpr int raShow = 0, raRewind = 1, raNext = 2;
  struct TRecord {
    TvrBand* Band;
    int Action;
  };
  // The builder of the report's template page of that 0-based index (the
  // page of a sub-report object); none for a missing or dialog page.
  std::function<TvrPageBuilder*(int pageIndex)> FindPageBuilder;
  bool SubReportPage = false;  // built only from a sub-report object
  int Mode = kModePrint;
  std::vector<TRecord> RecList;
  size_t PlayPosition = 0;
  TvrBand* PendingBand = nullptr;  // continues its sub-reports on the next page
  // Top of the free space of a new prepared page where the replay goes on;
  // -1 on the page where the sub-report started. A band that does not fit
  // even there is printed anyway, so that the build cannot loop.
  int SubReportFreshTop = -1;
  // Marks the page as a sub-report page: it splits no band and starts no
  // page on a band of its own.
  void MarkSubReportPage();
  // Records the page's bands for a sub-report object at (x, y) of the
  // parent page: record mode, the parent's limits and bottom, one column.
  void PrepareSubReport(const TvrPageBuilder& parent, int x, int y);
  void AddRecord(TvrBand* band, int action);
  void ClearRecList();
  // Replays the record list from the play position into the current
  // prepared page; true when it stopped at a band that needs a new page.
  bool PlayRecList();
  // Shows the first band whose band object has that name; false for none.
  bool ShowBandByName(const AnsiString& name);

  int TopLimit() const { return Layout.Top; }
  int BottomLimit() const;
  int ColumnWidth() const { return columnWidth_; }
  // The stream that printed objects are appended to.
  TMemoryStream& CurrentStream();

  // TvrPageLink
  int LeftLimit() override { return Layout.Left; }
  int RightLimit() override { return Layout.Right; }
  TReportObjectList& Objects() override { return *Layout.Objects; }
  TvrView* FindObject(const AnsiString& name) override;
  void NoteTypedValue(TStream& stream, int64_t offset, int64_t oldSize, int64_t newSize, const TvrTypedValue* value,
                      size_t textHash) override;
  bool KeepsTypedValues() override;
  // TvrBuildContext
  bool GetBuildValue(const AnsiString& name, Variant& value) override;
  bool SetBuildValue(const AnsiString& name, const Variant& value) override;
  bool CallBuildProcedure(const AnsiString& name, const AnsiString& p1) override;
  // CALCWIDTH: the width the current view needs; 0 without one.
  int CurrentViewWidth();
  // The data band of type dataType (master, detail, sub-detail or cross
  // data) whose records `band` shows: a data band of that type itself (one
  // chained without a data source of its own: the first of its type, whose
  // records it prints); a header or footer, the data band it is paired
  // with; a group header or footer, the data band its group belongs to; a
  // child band, the band it is the child of. Any other band, or one that
  // belongs to none of that type: the first data band of the type. A page
  // may hold several data bands of a level, each over its own data set.
  TvrBand* DataBandFor(const TvrBand* band, int dataType) const;
  // The data band whose records an aggregate call in `band` totals when the
  // call names no band: the report summary, page and column footers, master
  // footers and group footers total a master data band, detail and
  // sub-detail footers theirs, cross footers the cross data band (each the
  // one DataBandFor gives; a child band as the band it is the child of);
  // none for another band.
  TvrBand* TotalledBand(const TvrBand* band) const;
  // The band whose records the counters of the system variables (LINE#,
  // LINETHROUGH#) come from: the band being shown when it has a data
  // source, else the first band of its type.
  TvrBand* DataBand() const;

  // The page footer being printed closes the last prepared page of the
  // build (the one the page ends on).
  bool PrintingLastPageFooter() const;

  // Cross-tab bands
  // While a band prints its cross-tab cells: the cells go on the prepared
  // page the row began on, or CrossPageOffset pages after it.
  bool CrossPrinting = false;
  int CrossPageOffset = 0;
  int CrossShift = 0;  // how far the columns moved left onto later pages
  TvrBand* CrossCellBand = nullptr;  // the cross band whose cells print
  void BeginCross();
  void EndCross();
  // The cross-tab columns go on the next prepared page (added with its
  // overlay and page header the first time a row reaches it).
  void ContinueCrossColumns();
  // The prepared page being filled.
  int CurrentPageIndex() const;

 private:
  // The page break itself (NewPage without its guard).
  void StartNewPage();
  // Whether `asking` may have a new page or column: not while one it asked
  // for is still being started (the build stops with the reason then).
  bool EnterBreak(const TvrBand* asking);
  std::vector<const TvrBand*> breaksAsked_;  // the bands whose breaks are being made, outermost first
  void AddPreparedPage();
  void DataLoop(int level);
  void ShowPending();
  bool GroupBreaks(TvrBand* group, TvrDataset* ds);
  void PairBands(int header, int data, int footer);
  // The band a child band (type btChild) is the child of, followed while it
  // is a child band itself; the band itself for any other.
  const TvrBand* ChildRoot(const TvrBand* band) const;
  // The data band (master, detail, sub-detail or cross data) of that name.
  TvrBand* DataBandNamed(const AnsiString& name) const;
  // Whether a call that names `bandName` (empty or "0": none) is totalled
  // by the data band `data` when it lies in `band`.
  bool TotalsCall(const TvrBand* data, const AnsiString& bandName, const TvrBand* band) const;
  void AnswerAggregate(const TvrAggregateCall& call, Variant& value);
  TvrBand* collectingFor_ = nullptr;   // the data band being registered with
  TvrBand* collectingFrom_ = nullptr;  // the footer being scanned
  bool hookInstalled_ = false;
  // The stream CurrentStream gave last and its page: typed values written
  // into it are kept beside that page.
  const TStream* currentStream_ = nullptr;
  int currentStreamPage_ = -1;
  bool currentKeepsValues_ = false;  // that page kept typed values when its stream was taken
  std::vector<TvrBand*> pending_;  // grows as deep as the groups nest
  int columnWidth_ = 0;
  TStringList pageScript_;       // the page script, prepared
  bool summaryPrinting_ = false;  // the report summary is being shown
  int pagesTarget_ = -1;  // the prepared page a page footer closes
  bool closingLastPage_ = false;  // the page footers shown when the page ends
  bool measuringWidth_ = false;   // CALCWIDTH is measuring a text object
  // Binds the objects whose text names a data field to that field.
  void BindDataFields();

  // Cross-tab bands
  int crossPagesAhead_ = 0;   // pages the cross-tab columns added after the page being filled
  int crossRowPage_ = 0;      // the page the row of cross-tab cells began on
  bool collectingColumn_ = false;  // the call registered lies in a cross-tab column
  // Registers the aggregate calls of a footer's objects one object at a time.
  void RegisterAggregates(TvrBand& footer, TvrParser& parser);

  // Sub-reports
  // This page's answers to aggregate calls (several pages build in turn).
  TvrAggregateHook OwnAggregateHook();
};

}  // namespace vr
