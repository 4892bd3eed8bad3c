// TvrGridTableDesign: a grid-table object as the designer shows it. The
// object's grid control lies on the page surface over the object's
// rectangle (the title tab above it stays the object's own, to select and
// move it by). A click in the grid puts the objects of the selected cells
// (and the bands of selected title rows) on the page, selected, so that the
// inspector and the tool bars edit them; a double click opens the cell
// object's editor, a double click on a title cell the editor of its row's
// band. The grid's context menu merges, splits, inserts and deletes, gives
// cells another kind (text, picture or one of the add-in kinds) and gives
// title rows a band type.
#pragma once

#include <QtCore/QPointer>

#include <vector>

#include "objects/TOstraGrideView.h"
#include "platform/rtl/AnsiString.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TDesignerWindow;
class TRMGridExControl;

class TvrGridTableDesign : public TGridTableDesign {
 public:
  TvrGridTableDesign(TOstraGrideView& view, TDesignerWindow& designer);
  ~TvrGridTableDesign() override;

  TOstraGrideView& View;
  // The designer window, while it lives; none after.
  TDesignerWindow* Designer() const { return designerWidget_ ? designer_ : nullptr; }
  QPointer<TRMGridExControl> Grid;
  // The grid's context menu and its fixed items.
  QMenu* PopupMenu = nullptr;
  QAction *InspectorItem = nullptr, *InspectorSeparator = nullptr, *KindItem = nullptr, *BandTypeItem = nullptr,
          *ClearBandsItem = nullptr, *LastSeparator = nullptr;
  QMenu* KindMenu = nullptr;
  // Class names of the add-in kinds of the cell-kind submenu, in its order
  // (after the text and the picture item).
  std::vector<AnsiString> KindNames;

  // The grid control on the designer's page surface, over the object.
  void Place();
  // Puts the objects of the selected cells on the page and selects them.
  void GridClick();
  void GridDblClick();
  void RowHeaderDblClick();
  // Readies the context menu for the cell under the selection.
  void PopupMenuShow();
  void MergeCommand();
  void SplitCommand();
  void InsertCommand();
  void DeleteColumnCommand();
  void DeleteRowCommand();
  // The cell-kind submenu's item at `position` (0 text, 1 picture, then
  // the add-in kinds).
  void CellKindClick(int position);
  void BandTypeClick();
  void ClearBandsCommand();

 private:
  void CreateMenu();
  void Repaint();
  // A command on the grid's cells: the published cells come off the page
  // first, the selection's cell is shown again after.
  void CellsCommand(void (TOstraGrideView::*command)());
  TDesignerWindow* designer_;
  QPointer<QObject> designerWidget_;
};

// Every grid-table object of the designer's current page shows its grid
// control; the controls of other pages' objects are hidden.
void PlaceGridTableControls(TDesignerWindow& designer);
// Takes the published cells of every grid-table object of the current page
// off the page (a press on the page surface does).
void UnpublishGridTables(TDesignerWindow& designer);

}  // namespace vr
