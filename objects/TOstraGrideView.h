// TOstraGrideView: the grid-table object. A table of cells (TRMGridEx) whose
// every cell owns an ordinary report object, cells merged into ranges, and
// title rows given to report bands. The object itself never prints: once
// per build, before the pages are built, the report's build hook turns the
// rows and cells of every grid-table object into ordinary bands and report
// objects on its page (named GridTable1Band2, GridTable1Memo1_1 ...), and the
// template the engine restores after the build no longer holds them.
#pragma once

#include <memory>
#include <vector>

#include "engine/TvrView.h"
#include "objects/TRMGridEx.h"

namespace vr {

class TvrBandView;
class TvrPage;
class TvrReport;

// Texts of the object kind.
inline constexpr int kTextGridTableHint = 1884;   // designer hint
inline constexpr int kTextGridTableTab = 1883;    // caption of the title tab
inline constexpr int kTextGridTableFace = 1882;   // face of the title tab
// Template version from which the record carries band records with rows
// (before it, one optional band per title row) and the fixed cells.
inline constexpr uint8_t kVersionGridBands = 39;
// RemoveBand's argument that frees every band.
inline constexpr int32_t kAllGridBands = -10;

// A band assignment of title rows.
class TGridBand : public TObject {
 public:
  VR_CLASS_NAME(TGridBand)
  TGridBand();
  ~TGridBand() override;
  int32_t Top = 0;       // page position of the band copy of the current build
  int32_t Row = 0;       // the row under which the band was recorded
  std::unique_ptr<TvrBandView> Band;  // owned; OwnedByObject
  int32_t FirstRow = 0;  // first and last grid row of the band
  int32_t LastRow = 0;
};

// The designer's side of a grid-table object (its grid control on the page
// surface and the control's menu). The designer makes it; it goes first
// when the object goes.
class TGridTableDesign {
 public:
  virtual ~TGridTableDesign() = default;
};

class TOstraGrideView : public TvrView {
 public:
  VR_CLASS_NAME(TOstraGrideView)
  // Binds to the current report: names its cells against it and makes sure
  // its build hook turns grid tables into objects.
  TOstraGrideView();
  ~TOstraGrideView() override;

  TRMGridEx& Grid() { return *grid_; }
  const TRMGridEx& Grid() const { return *grid_; }
  std::vector<std::unique_ptr<TGridBand>> Bands;  // only while the title is shown
  TvrReport* Report = nullptr;  // the report the object was made for; not owned
  bool Loading = false;         // while read or written: row deletions keep the bands

  static const TvrPropertyTable Properties;
  const TvrPropertyTable* PropertyTable() const override { return &Properties; }
  // The grid's title column (its first): shown or not.
  bool ShowTitle() const;
  void SetShowTitle(bool show);
  void SetLeft(int v) override;
  void SetTop(int v) override;
  void SetWidth(int v) override;
  void SetHeight(int v) override;
  void Draw(TCanvas& canvas) override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  TRegion GetClipRegion(bool grow) override;
  void ShowEditor() override;
  AnsiString GetPlaceholderText() override { return "[GridTable]"; }

  // ---- bands ----
  // Records a band under the row: it takes the place of the band covering
  // the row, or is appended. Nothing while the title is hidden.
  void AddBand(int32_t row, std::unique_ptr<TGridBand> band);
  // Frees the band covering the row (kAllGridBands: every band).
  void RemoveBand(int32_t row);
  TGridBand* BandForRow(int32_t row) const;
  // The title-column cells show the band-type names of their rows.
  void SyncBandTexts();

  // ---- commands of the grid editor (each first takes the published cells
  // off the page, and marks the designer modified) ----
  // Merges the selection; merged title rows share one band.
  void MergeCommand();
  void SplitCommand();
  // Inserts `count` rows (columns) above (left of) the current row
  // (column), or below (right of) it.
  void InsertCommand(bool rows, bool before, int32_t count);
  void DeleteRowCommand();
  void DeleteColumnCommand();
  // Gives the origins of the selection's ranges the kind (gtMemo, gtPicture,
  // or gtAddIn with the class name).
  void CellKindCommand(uint8_t kind, const AnsiString& className);
  void ClearBandsCommand();

  // ---- the designer's side ----
  std::unique_ptr<TGridTableDesign> Design;  // none outside the designer
  // The cell and band objects put on the page for the designer to edit:
  // borrowed entries of the page's list, from a click in the grid to the
  // next command; PublishedOn is that page (the object's own).
  std::vector<TvrView*> Published;
  TvrPage* PublishedOn = nullptr;
  // The page of the object's report that holds an object of this name.
  TvrPage* FindOwnPage() const;
  // Unselects the published objects and takes them off the page without
  // freeing them.
  void UnpublishViews();
  // The published objects lie 1 x 1 at the grid's corner (where the grid
  // control covers them).
  void PlacePublishedViews();

  // ---- the build ----
  // Adds the band and cell copies of this object to the page.
  void GenerateObjects(TvrPage& page);
  // Every grid-table object of every page of the report generates its
  // objects (the report's build hook).
  static void BuildHookHandler(TvrReport& report);

 private:
  void MakeBandCopy(TvrPage& page, const TRMCellInfo& title);
  void MakeCellCopy(TvrPage& page, const TRMCellInfo& origin);
  int32_t SumWidths(int32_t first, int32_t last) const;
  int32_t SumHeights(int32_t first, int32_t last) const;
  int32_t TitleWidth() const;

  std::unique_ptr<TRMGridEx> grid_;
  // The count of live grid-table objects that share the report's hook; it
  // lives as long as that hook does.
  std::weak_ptr<int> hookUsers_;
};

}  // namespace vr
