// The grid-table object in the designer. See TvrGridTableDesign.h.
#include "designer/page/TvrGridTableDesign.h"

#include <QtGui/QImage>
#include <QtGui/QActionGroup>
#include <QtWidgets/QMenu>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "designer/window/TDesignerEditorDialogs.h"
#include "designer/window/TDesignerWindow.h"
#include "designer/window/TQtPopupMenu.h"
#include "designer/dialogs/TvrBandTypesForm.h"
#include "engine/DesignerHooks.h"
#include "engine/Registries.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrBandView.h"
#include "engine/TvrPage.h"
#include "engine/TvrReport.h"
#include "objects/forms/TFGridInstForm.h"
#include "objects/forms/TRMGridExControl.h"
#include "platform/graphics/TBitmap.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

// Texts of the grid's context menu.
constexpr int kTextInspector = 1870, kTextMerge = 1871, kTextSplit = 1872, kTextInsert = 1873, kTextDelete = 1874,
              kTextColumn = 1875, kTextRow = 1876, kTextCellKind = 1877, kTextTextCell = 1878,
              kTextPictureCell = 1879, kTextBandType = 1880, kTextClearBands = 1885;
// The menu's fixed items; what an object adds comes after them.
constexpr int kFixedMenuItems = 12;
// The band type the chooser starts from: none chosen yet.
constexpr uint8_t kNoBandType = btNone;

// Add-in kinds a cell cannot take: the grid itself and the kinds that are
// no object of a band's area.
bool CellKindOffered(const TvrAddInObjectInfo& info) {
  // Controls and entries without a class are left out first, which also makes reading
  // ClassRef->Name on the next line possible.
  if (info.IsControl || !info.ClassRef) return false;
  // The name is brought to upper case because the list below is written that way, so the
  // comparison does not depend on how a class spells its name.
  const AnsiString name = UpperCase(info.ClassRef->Name);
  for (const char* no : {"TOSTRAGRIDEVIEW", "TOSTRASIMPLEWHERE", "TOSTRAUSERCONTROL", "TVRCROSSVIEW", "TVRSHAPEVIEW"})
    if (name == no) return false;
  return true;
}

// A kind's hint as the designer shows it: a whole number is a text id.
AnsiString HintText(const AnsiString& hint) {
  // The empty check is needed because all_of is true for an empty range; an empty hint would
  // otherwise count as a text id. "1870" is looked up as text 1870, while "12a" is shown as it
  // stands.
  const bool numeric =
      !hint.empty() && std::all_of(hint.begin(), hint.end(), [](char c) { return c >= '0' && c <= '9'; });
  return numeric ? LoadLocaleStr(std::atoi(hint.c_str())) : hint;
}

QIcon KindIcon(const TBitmap* bmp) {
  if (!bmp || bmp->Empty()) return {};
  // QImage only wraps the bitmap's memory, at four bytes a pixel and rows of Width * 4 bytes. The
  // copy gives the icon its own pixels, so it does not depend on the bitmap afterwards.
  return QIcon(QPixmap::fromImage(QImage(reinterpret_cast<const uchar*>(bmp->Bits()), bmp->Width(), bmp->Height(),
                                         bmp->Width() * 4, QImage::Format_ARGB32)
                                      .copy()));
}

QString Text(int id) { return ToQString(LoadLocaleStr(id)); }

}  // namespace

// Hooks the grid's events to this object. The lambdas capture `this`, so the destructor has to
// clear them again. The designer is kept as a plain pointer beside a QPointer to its widget;
// Designer() gives the plain pointer only while that widget still exists.
TvrGridTableDesign::TvrGridTableDesign(TOstraGrideView& view, TDesignerWindow& designer)
    : View(view), designer_(&designer), designerWidget_(designer.Widget()) {
  TRMGridEx& g = View.Grid();
  g.OnClick = [this](TRMGridEx&) { GridClick(); };
  g.OnDblClick = [this](TRMGridEx&) { GridDblClick(); };
  g.OnRowHeaderDblClick = [this](TRMGridEx&) { RowHeaderDblClick(); };
  g.OnBeforeInsertRow = [](TRMGridEx&, int32_t) {};
  g.OnRowCountChange = [](TRMGridEx&, int32_t, int32_t) {};
}

// Takes the handlers off the grid, which belongs to the view and not to this object, then deletes
// the control. If the page surface has already deleted the control as its child, the QPointer is
// null and the delete does nothing. The menus are children of the control and go with it.
TvrGridTableDesign::~TvrGridTableDesign() {
  TRMGridEx& g = View.Grid();
  g.OnClick = g.OnDblClick = g.OnRowHeaderDblClick = nullptr;
  g.OnBeforeInsertRow = nullptr;
  g.OnRowCountChange = nullptr;
  delete Grid.data();
}

// Builds the control and its menu on the first call; later calls only move, show and repaint them.
// Without a page surface there is no parent for the control, so nothing happens.
void TvrGridTableDesign::Place() {
  TDesignerWindow* d = Designer();
  if (!d || !d->PageSurface()) return;
  if (!Grid) {
    Grid = new TRMGridExControl(View.Grid(), d->PageSurface());
    Grid->setObjectName(ToQString(View.Name));
    CreateMenu();
  }
  // The control is one pixel smaller than the object each way: a width of 100 gives 99. The lower
  // bound of 0 keeps an object of width or height 0 from asking for a negative size.
  Grid->setGeometry(View.Left, View.Top, std::max(View.Width - 1, 0), std::max(View.Height - 1, 0));
  Grid->show();
  // The cells may have changed through the inspector or the tool bars.
  Repaint();
}

// Adds the twelve fixed items in an order that PopupMenuShow relies on: it treats everything from
// index kFixedMenuItems on as added by an object. An item added or removed here, separators and
// submenus included, must change that constant too.
void TvrGridTableDesign::CreateMenu() {
  PopupMenu = new QMenu(Grid);
  PopupMenu->setObjectName("GridPopupMenu");
  InspectorItem = PopupMenu->addAction(Text(kTextInspector));
  InspectorItem->setCheckable(true);
  // `triggered` comes from the user's choice and not from setChecked, so PopupMenuShow can set the
  // check mark without switching the inspector.
  QObject::connect(InspectorItem, &QAction::triggered, PopupMenu, [this](bool on) {
    if (Designer()) Designer()->SetInspectorVisible(on);
  });
  InspectorSeparator = PopupMenu->addSeparator();
  PopupMenu->addAction(Text(kTextMerge), [this] { MergeCommand(); });
  PopupMenu->addAction(Text(kTextSplit), [this] { SplitCommand(); });
  PopupMenu->addSeparator();
  PopupMenu->addAction(Text(kTextInsert), [this] { InsertCommand(); });
  QMenu* remove = PopupMenu->addMenu(Text(kTextDelete));
  remove->addAction(Text(kTextColumn), [this] { DeleteColumnCommand(); });
  remove->addAction(Text(kTextRow), [this] { DeleteRowCommand(); });
  PopupMenu->addSeparator();
  KindMenu = PopupMenu->addMenu(Text(kTextCellKind));
  KindItem = KindMenu->menuAction();
  auto* kinds = new QActionGroup(KindMenu);
  // Each kind item remembers its own place in the submenu, taken right after it is added: the text
  // item gets 0, the picture item 1, the first add-in kind 2.
  auto addKind = [&](const QString& caption, const QIcon& icon) {
    QAction* a = KindMenu->addAction(icon, caption);
    a->setCheckable(true);
    kinds->addAction(a);
    const int position = static_cast<int>(KindMenu->actions().size()) - 1;
    QObject::connect(a, &QAction::triggered, KindMenu, [this, position] { CellKindClick(position); });
  };
  addKind(Text(kTextTextCell), {});
  addKind(Text(kTextPictureCell), {});
  for (const TvrAddInObjectInfo& info : KindRegistry().AddInObjects) {
    if (!CellKindOffered(info)) continue;
    addKind(ToQString(HintText(info.ButtonHint)), KindIcon(info.ButtonBmp));
    // Pushed only for kinds that got an item, so the two lists stay in step: KindNames[n] belongs
    // to submenu position n + 2.
    KindNames.push_back(info.ClassRef->Name);
  }
  BandTypeItem = PopupMenu->addAction(Text(kTextBandType), [this] { BandTypeClick(); });
  ClearBandsItem = PopupMenu->addAction(Text(kTextClearBands), [this] { ClearBandsCommand(); });
  LastSeparator = PopupMenu->addSeparator();
  Grid->setContextMenuPolicy(Qt::CustomContextMenu);
  // The menu is readied before it pops up, since which items it has and shows depends on the
  // selected cell.
  QObject::connect(Grid, &QWidget::customContextMenuRequested, PopupMenu, [this](const QPoint& at) {
    PopupMenuShow();
    PopupMenu->popup(Grid->mapToGlobal(at));
  });
}

void TvrGridTableDesign::Repaint() {
  if (Grid) Grid->viewport()->update();
}

// ---- publishing -----------------------------------------------------------------------

void TvrGridTableDesign::GridClick() {
  TDesignerWindow* d = Designer();
  if (!d || !d->PageSurface()) return;
  TvrPage* page = View.FindOwnPage();
  // Called once more after the selection has been rebuilt; the two calls belong together, so no
  // return may come between them.
  d->ToggleSelectionHandles();
  d->UnselectAll();
  // What the last click published has to leave the page before the loop below. Otherwise
  // FindObject would meet the same names again and the cells would be skipped.
  View.UnpublishViews();
  TRMGridEx& g = View.Grid();
  g.ClearViewSelection();
  if (page) {
    const TRect sel = g.Selection();
    for (int32_t c = sel.Left; c <= sel.Right; ++c)
      for (int32_t r = sel.Top; r <= sel.Bottom; ++r) {
        TRMCellInfo* cell = g.Cells(c, r);
        // A merged cell is met at each position it covers but is published only at its origin.
        // With columns 1 and 2 merged, position 2 gives a cell whose StartCol is 1 and is passed
        // over.
        if (!cell || cell->StartCol != c || cell->StartRow != r) continue;
        TvrView* v = nullptr;
        // While titles are shown, column 0 stands for the rows' bands, so a cell there publishes
        // the band of its row. A title row without a band leaves `v` null and adds nothing.
        if (!g.GetShowTitle() || cell->StartCol != 0) {
          v = cell->View();
          v->Name = View.Name + "Memo" + IntToStr(cell->StartCol) + IntToStr(cell->StartRow);
        } else if (TGridBand* b = View.BandForRow(cell->StartRow); b && b->Band) {
          v = b->Band.get();
          v->Name = View.Name + "Band" + IntToStr(cell->StartRow);
        }
        // A page object of the same name keeps its place; the cell is then
        // not put beside it.
        if (!v || page->FindObject(v->Name)) continue;
        // The page list gets a plain pointer; a band's view, for one, stays owned by its
        // TGridBand. Published and PublishedOn record what was lent and to which page, so that it
        // can be taken off again.
        page->ObjectList.Add(v);
        View.Published.push_back(v);
        View.PublishedOn = page;
        v->SetSelected(true);
        ++d->FSelectedCount;
      }
  }
  View.PlacePublishedViews();
  d->SelectionChanged();
  d->RefreshSelectionFrame();
  d->ToggleSelectionHandles();
  d->RefreshInspectorAndStatus();
}

void TvrGridTableDesign::GridDblClick() {
  TDesignerWindow* d = Designer();
  if (!d) return;
  // Publishes and selects the cell first, so the page and the inspector already show the object
  // whose editor opens.
  GridClick();
  TRMGridEx& g = View.Grid();
  const TRect sel = g.Selection();
  // The selection may start inside a merged area; the origin is the cell that carries the object
  // to edit.
  TRMCellInfo* x = g.MergedCellOrigin(sel.Left, sel.Top);
  if (!x || (DesignerRestrictions() & drNoEditObjects)) return;
  if (TvrView* v = x->View(); v && !(v->Restrictions & vrNoContentsEdit)) v->ShowEditor();
  Repaint();
  d->RefreshInspectorAndStatus();
}

void TvrGridTableDesign::RowHeaderDblClick() {
  TGridBand* b = View.BandForRow(View.Grid().Row());
  if (!b || !b->Band || (DesignerRestrictions() & drNoEditObjects)) return;
  const int type = b->Band->GetBandType();
  const TDesignerEditorDialogs& dialogs = DesignerEditorDialogs();
  // Stays null for band types that have no editor here, such as a report title. The dialog entries
  // are std::function objects that may be unset, so both the pointer and its target are tested
  // before the call.
  const std::function<void(TvrView*)>* editor = nullptr;
  if (IsDataBandType(type)) editor = &dialogs.Band;
  else if (type == btGroupHeader) editor = &dialogs.Group;
  else if (type == btCrossDataBand) editor = &dialogs.CrossBand;
  if (editor && *editor) (*editor)(b->Band.get());
}

// ---- the context menu -------------------------------------------------------------------

void TvrGridTableDesign::PopupMenuShow() {
  if (!PopupMenu) return;
  // The published objects come off while the menu is rebuilt; GridClick at the end puts the
  // selected ones back.
  View.UnpublishViews();
  TRMGridEx& g = View.Grid();
  const TRect sel = g.Selection();
  TRMCellInfo* x = g.MergedCellOrigin(sel.Left, sel.Top);
  if (!x) return;
  const bool titleCell = g.GetShowTitle() && x->StartCol == 0;
  const QList<QAction*> kinds = KindMenu->actions();
  // Stays -1, with no kind checked, when the cell has no object or an add-in class that the
  // submenu does not list. A class found at KindNames[2] checks item 4.
  int checked = -1;
  if (TvrView* v = x->View()) {
    if (v->ObjectType == gtMemo) checked = 0;
    else if (v->ObjectType == gtPicture) checked = 1;
    else if (v->ObjectType == gtAddIn)
      if (auto it = std::find(KindNames.begin(), KindNames.end(), AnsiString(v->ClassName())); it != KindNames.end())
        checked = static_cast<int>(it - KindNames.begin()) + 2;
  }
  for (int i = 0; i < kinds.size(); ++i) kinds[i]->setChecked(i == checked);
  KindItem->setVisible(!titleCell);
  BandTypeItem->setVisible(titleCell);
  ClearBandsItem->setVisible(titleCell);
  // Shown again each time, because an earlier showing on a title row without a band hides both.
  InspectorItem->setVisible(true);
  InspectorSeparator->setVisible(true);
  InspectorItem->setChecked(Designer() && Designer()->IsInspectorVisible());
  // What the last showing added goes.
  const QList<QAction*> items = PopupMenu->actions();
  // Indexes 0 to 11 are the fixed items. `items` is a copy of the menu's list, so removing actions
  // does not shift the ones still to come.
  for (int i = kFixedMenuItems; i < items.size(); ++i) {
    PopupMenu->removeAction(items[i]);
    // The deletion waits for the event loop, so an action is not destroyed in the middle of its
    // own signal.
    items[i]->deleteLater();
  }
  LastSeparator->setVisible(true);
  TQtPopupMenu menu(*PopupMenu);
  if (!titleCell) {
    if (TvrView* v = x->View()) v->FillPopupMenu(menu);
  } else {
    TGridBand* b = View.BandForRow(x->StartRow);
    const bool band = b && b->Band;
    if (band) b->Band->FillPopupMenu(menu);
    // A title row without a band has no object for the inspector to show, so its item goes along
    // with the separator below it.
    InspectorItem->setVisible(band);
    InspectorSeparator->setVisible(band);
  }
  menu.AddSeparator();
  GridClick();
}

// The shared frame of the commands that take no arguments. The page must not keep pointers to
// objects of cells that the command may remove, so they come off first; GridClick then publishes
// whatever the selection covers afterwards.
void TvrGridTableDesign::CellsCommand(void (TOstraGrideView::*command)()) {
  View.UnpublishViews();
  (View.*command)();
  GridClick();
}

void TvrGridTableDesign::MergeCommand() { CellsCommand(&TOstraGrideView::MergeCommand); }

void TvrGridTableDesign::SplitCommand() { CellsCommand(&TOstraGrideView::SplitCommand); }

void TvrGridTableDesign::InsertCommand() {
  // Not run through CellsCommand, since the dialog's answers have to be passed on. The objects
  // come off before the dialog opens, and this method does not publish them again itself, even
  // after Cancel.
  View.UnpublishViews();
  TFGridInstForm dialog(Designer() ? Designer()->Widget() : nullptr);
  if (dialog.exec() == QDialog::Accepted)
    View.InsertCommand(dialog.RadioButton1->isChecked(), dialog.RadioButton3->isChecked(), dialog.SpinEdit1->value());
  View.SyncBandTexts();
  Repaint();
}

void TvrGridTableDesign::DeleteColumnCommand() { CellsCommand(&TOstraGrideView::DeleteColumnCommand); }

void TvrGridTableDesign::DeleteRowCommand() { CellsCommand(&TOstraGrideView::DeleteRowCommand); }

// Positions are those given out in CreateMenu: 0 and 1 are built-in kinds, and 4 means
// KindNames[2]. A position past the end of KindNames changes nothing.
void TvrGridTableDesign::CellKindClick(int position) {
  View.UnpublishViews();
  if (position == 0) View.CellKindCommand(gtMemo, "");
  else if (position == 1) View.CellKindCommand(gtPicture, "");
  else if (position - 2 < static_cast<int>(KindNames.size()))
    View.CellKindCommand(gtAddIn, KindNames[static_cast<size_t>(position - 2)]);
  Repaint();
}

// The chooser's Cancel makes no band.
void TvrGridTableDesign::BandTypeClick() {
  View.UnpublishViews();
  GridClick();
  TDesignerWindow* d = Designer();
  TvrPage* page = View.FindOwnPage();
  if (!page || !d) return;
  TvrBandTypesForm chooser(d->Widget());
  TvrReport* report = d->Report();
  // IsSubreportPage wants a page index, so the page is looked up in the report by address. With no
  // report the chooser keeps its own default.
  for (int i = 0; report && i < report->Pages.Count(); ++i)
    if (&report->Pages[i] == page) chooser.SubreportPage = IsSubreportPage(*report, i);
  chooser.SelectedBandType = kNoBandType;
  if (chooser.exec() != QDialog::Accepted) return;
  const TRect sel = View.Grid().Selection();
  auto band = std::make_unique<TGridBand>();
  std::unique_ptr<TvrView> made = CreateViewByType(gtBand, "");
  auto* b = dynamic_cast<TvrBandView*>(made.get());
  if (!b) return;
  // Ownership moves only after the cast has succeeded; on the early return above, `made` still
  // owns the view and frees it. From here to AddBand the view belongs to `band`.
  made.release();
  band->Band.reset(b);
  b->SetBandType(chooser.SelectedBandType);
  b->BaseName = BandBaseName(chooser.SelectedBandType);
  // The same form of name that GridClick gives a band, so a band starting at row 2 is called the
  // same in both places.
  b->Name = View.Name + "Band" + IntToStr(sel.Top);
  b->OwnedByObject = true;
  // The band covers the selected rows: a selection of rows 2 to 4 gives FirstRow 2 and LastRow 4,
  // filed under row 2. These are set before the move, which leaves `band` empty.
  band->FirstRow = sel.Top;
  band->LastRow = sel.Bottom;
  View.AddBand(sel.Top, std::move(band));
  View.SyncBandTexts();
  d->SetModified(true);
  Repaint();
}

void TvrGridTableDesign::ClearBandsCommand() {
  // A published band sits in the page's list as a plain pointer, so it must be off the page before
  // its row gives it up.
  View.UnpublishViews();
  View.ClearBandsCommand();
  if (Designer()) Designer()->SetModified(true);
  Repaint();
}

// ---- the page surface -----------------------------------------------------------------------

void PlaceGridTableControls(TDesignerWindow& d) {
  if (!d.PageSurface()) return;
  // Collects the grids that belong on the surface now. On a dialog page, or with no page, it stays
  // empty and every control is hidden below.
  std::set<const TRMGridEx*> shown;
  if (d.Page && !d.IsDialogPage)
    for (int i = 0; i < d.Page->ObjectList.Count(); ++i) {
      auto* g = dynamic_cast<TOstraGrideView*>(d.Page->ObjectList[i]);
      if (!g) continue;
      auto* design = dynamic_cast<TvrGridTableDesign*>(g->Design.get());
      if (!design || design->Designer() != &d) {
        // The old design has to go before the new one is built. Its destructor clears the grid's
        // event handlers; if it ran during the assignment below, it would wipe those the new
        // constructor had just set.
        g->Design.reset();
        g->Design = std::make_unique<TvrGridTableDesign>(*g, d);
        design = static_cast<TvrGridTableDesign*>(g->Design.get());
      }
      design->Place();
      shown.insert(&g->Grid());
    }
  // Place makes each control a direct child of the surface, so a deeper search is not needed.
  // Controls of other grids are hidden and not deleted, as their design objects still use them.
  for (TRMGridExControl* c : d.PageSurface()->findChildren<TRMGridExControl*>(Qt::FindDirectChildrenOnly))
    if (!shown.count(&c->Grid)) c->hide();
}

void UnpublishGridTables(TDesignerWindow& d) {
  if (!d.Page) return;
  // Gathered before anything is taken off: UnpublishViews removes entries from ObjectList, which
  // would shift the indexes of a loop running over it.
  std::vector<TOstraGrideView*> grids;
  for (int i = 0; i < d.Page->ObjectList.Count(); ++i)
    if (auto* g = dynamic_cast<TOstraGrideView*>(d.Page->ObjectList[i]); g && !g->Published.empty())
      grids.push_back(g);
  if (grids.empty()) return;
  for (TOstraGrideView* g : grids) g->UnpublishViews();
  // GridClick counted each published object as selected, so the count is taken anew from what is
  // left. With three published cells and one selected memo, 4 becomes 1.
  int selected = 0;
  for (int i = 0; i < d.Page->ObjectList.Count(); ++i)
    if (d.Page->ObjectList[i]->Selected) ++selected;
  d.FSelectedCount = selected;
}

}  // namespace vr
