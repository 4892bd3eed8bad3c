// TvrCrossView: the report object that prints a cross-tab. At design time it
// is a fixed box showing its seven style templates (hidden memos on the
// same page, named by a prefix and the object's name). Its Memo names the
// data set (line 0) and the row, column and cell field specifications
// (lines 1 to 3, each entry followed by ";").
//
// When a report builds, the object computes the grid (TvrCross), adds two
// event-driven data sources, five bands and a set of memos to its page and
// fills those memos as they print, so the prepared pages hold ordinary text
// objects; the template reload after the build drops what it added. It
// works through four report events, which the cross-tab list dispatches to
// every cross-tab object of a report, newest first, and then to the
// handler the host had installed.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/TvrView.h"
#include "objects/TvrCross.h"
#include "platform/rtl/TStringList.h"

namespace vr {

class TvrMemoView;
class TvrPage;
class TvrReport;
class TvrUserDataset;
class TComponent;

// Texts of the cross-tab object.
inline constexpr int kTextCrossGrandTotal = 55600, kTextCrossSubtotal = 55601, kTextCrossSubtotalOf = 55602,
                     kTextCrossCell = 55603, kTextCrossHeader = 55604, kTextCrossRepeatCaptions = 55605,
                     kTextCrossInternalFrame = 55606, kTextCrossShowHeader = 55607, kTextCrossHint = 55480;
// The record version the writer stores in RecordSubFormat.
inline constexpr uint8_t kCrossRecordVersion = 4;
// Flags of the object: one per page in the designer, kept out of its undo.
inline constexpr uint16_t kCrossOnePerPageFlag = 8192, kCrossNoUndoFlag = 16384;

class TvrCrossView : public TvrView {
 public:
  VR_CLASS_NAME(TvrCrossView)
  TvrCrossView();
  ~TvrCrossView() override;

  // ---- one build's state ----
  std::unique_ptr<TvrCross> Cross;
  std::unique_ptr<TQuickIntArray> ColumnWidths, HeaderHeights, CoveredColumns;
  bool Sizing = false;
  bool Skipped = false;  // this build prints nothing of the object
  TvrUserDataset* RowSource = nullptr;     // owned by the report's owner (or by the object)
  TvrUserDataset* ColumnSource = nullptr;  // likewise
  int32_t GrandTotalLineHeight = 0, DataLineHeight = 0;
  int32_t TitleCoveredColumn = 0;
  static constexpr int32_t MinLineHeight = 18;
  AnsiString LongestDataCaption;
  TStringList FootnoteList;  // full name=asterisks
  AnsiString CornerText;

  // ---- settings ----
  bool RepeatCaptions = false;
  TvrReport* Report = nullptr;  // current when the object was made; not owned
  bool ShowHeader = true, InternalFrame = false, ShowRowGrandTotal = true, ShowColGrandTotal = true;
  int32_t DataWidth = -1, HeaderWidth = -1, HeaderHeight = -1;  // -1: measured
  TStringList Dictionary;  // name=caption lines; without header the corner text
  int32_t MaxNameLen = 100;
  AnsiString DataCaption = "Data";

  static const TvrPropertyTable Properties;
  const TvrPropertyTable* PropertyTable() const override { return &Properties; }
  void ListProperties() override;
  void Draw(TCanvas& canvas) override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void FillPopupMenu(TvrPopupMenu& menu) override;
  void ShowEditor() override;

  // The four report events (each dispatched by the cross-tab list).
  virtual void BeforeCrossBuild();
  virtual void PrintColumn(int columnNo, int& width);
  virtual void BeforePrint(TStringList& text, TvrView* view);
  virtual void EndDoc();

  // The page that holds this object, and a style template ("CellMemo" ...).
  TvrPage* OwnPage() const;
  TvrMemoView* StyleTemplate(const char* prefix) const;
  // Creates the seven style templates on the object's page unless
  // "ColumnHeaderMemo"+Name exists.
  void CreateStyleTemplates();
  // A field or cell specification's caption, and its cut form.
  AnsiString DisplayName(const AnsiString& text) const;
  AnsiString ShortName(const AnsiString& text);

 private:
  void AddPageObjects(TvrPage& page);
  void Measure(TvrPage& page);
  void FreeBuild();
  int MeasuredHeight(TvrMemoView& memo);
  // Fills a memo for measuring its width through the before-print chain.
  void FillForMeasuring(TvrMemoView& memo);
  // The kind part of a memo name of this object ("CrossMemo@0" ...), or ""
  // when the name is no memo of this object.
  AnsiString MemoKind(const AnsiString& name) const;
  int ColumnWidth(int col) const;
  // With captions shown, the top left corner holds the cell fields' names
  // (unless a data caption column names them): the text, and the width of
  // the row-caption columns it lies across.
  bool HasCornerCaption() const;
  AnsiString CornerCaption();
  int HeaderColumnsWidth() const;
  std::unique_ptr<TvrUserDataset> ownedRows_, ownedColumns_;  // when the report has no owner
  TComponent* sourceOwner_ = nullptr;  // the report's owner, which holds the data sources
  AnsiString rowName_, columnName_;    // their names
};

// The report's cross-tab objects, newest first (for tests and the editor).
std::vector<TvrCrossView*> CrossViewsOf(const TvrReport* report);

}  // namespace vr
