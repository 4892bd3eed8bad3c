// The grid-table object in the designer window: its grid control on the
// page surface, the cells' objects put on the page for the inspector and
// the tool bars, the double clicks that open the cell's and the band's
// editors, and the grid's context menu (its items, the cell kinds, the
// band types of title rows).
#include <QApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <string_view>

#include "designer/tools/TInspForm.h"
#include "designer/page/TvrDesigner.h"
#include "designer/dialogs/TvrBandEditorForm.h"
#include "designer/dialogs/TvrBandTypesForm.h"
#include "designer/tools/TvrEditorForm1.h"
#include "designer/page/TvrGridTableDesign.h"
#include "designer/tests/DesignerWindowTestStart.h"
#include "engine/Registries.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrPictureView.h"
#include "objects/TOstraGrideView.h"
#include "objects/forms/ObjectEditors.h"
#include "objects/forms/TFGridInstForm.h"
#include "objects/forms/TOstraGrideForm.h"
#include "objects/forms/TRMGridExControl.h"
#include "platform/rtl/Streams.h"
#include "platform/ui/QtText.h"
#include "platform/ui/tests/LeftOpenGuard.h"

namespace vr::testing {
namespace {

class GridTableDesign : public TDesignerWindowTest {
 protected:
  void SetUp() override {
    TDesignerWindowTest::SetUp();
    InstallQtDesignerEditors(editors_);
  }
  TvrEditorRegistration editors_;
  // A wait that is still on when its test ends is a dialog that never came.
  void TearDown() override {
    for (auto& w : waits_)
      if (w->isActive()) {
        ADD_FAILURE() << "the expected dialog did not come up";
        w->stop();
      }
    waits_.clear();
    TDesignerWindowTest::TearDown();
  }

  // Runs `answer` on the modal dialog of class F once it is up, however many
  // events the command handles before it opens it. The dialog answered is
  // closed should it stay open.
  template <class F>
  void WhenUp(std::function<void(F&)> answer) {
    auto timer = std::make_unique<QTimer>();
    QTimer* t = timer.get();
    t->setInterval(10);
    QObject::connect(t, &QTimer::timeout, [t, answer] {
      auto* form = dynamic_cast<F*>(QApplication::activeModalWidget());
      if (!form) return;
      t->stop();
      RejectIfLeftOpen(form, 8000);
      answer(*form);
    });
    t->start();
    waits_.push_back(std::move(timer));
  }

  // A grid-table object as the designer inserts it: 4 x 4 cells with a
  // title row and a title column.
  TOstraGrideView* Grid(const AnsiString& name, int l, int t, TvrPage* on = nullptr) {
    std::unique_ptr<TvrView> v = CreateViewByType(gtAddIn, "TOstraGrideView");
    auto* g = dynamic_cast<TOstraGrideView*>(v.get());
    EXPECT_TRUE(g);
    v->SetPropertyValue("Name", Variant(name));
    v->SetBounds(l, t, 270, 110);
    return static_cast<TOstraGrideView*>((on ? on : page)->AddObject(std::move(v)));
  }

  TRMGridExControl* Control() { return form->PageView->findChild<TRMGridExControl*>(); }
  TvrGridTableDesign& Design(TOstraGrideView& g) { return *dynamic_cast<TvrGridTableDesign*>(g.Design.get()); }

  // The middle of a cell on the grid control.
  static QPoint CellPoint(TOstraGrideView& g, int col, int row) {
    TRMGridEx& x = g.Grid();
    return {x.ColStart(col) + x.ColWidths(col) / 2, x.RowStart(row) + x.RowHeights(row) / 2};
  }
  void ClickCell(TOstraGrideView& g, int col, int row) {
    QTest::mouseClick(Control()->viewport(), Qt::LeftButton, Qt::NoModifier, CellPoint(g, col, row));
    QApplication::processEvents();
  }
  // A double click as the mouse gives it: a click, then the second press
  // that is the double click, and its release.
  void DoubleClick(TOstraGrideView& g, int col, int row) {
    QWidget* w = Control()->viewport();
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, CellPoint(g, col, row));
    QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, CellPoint(g, col, row));
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, CellPoint(g, col, row));
    QApplication::processEvents();
  }
  // A press and release on the page surface, away from the grid.
  void ClickPage(int x, int y) {
    form->PageView->MouseDown(Qt::LeftButton, Qt::NoModifier, x, y);
    form->PageView->MouseUp(Qt::LeftButton, Qt::NoModifier, x, y);
  }
  std::vector<std::unique_ptr<QTimer>> waits_;

  int Selected() const {
    int n = 0;
    for (int i = 0; i < page->ObjectList.Count(); ++i)
      if (page->ObjectList[i]->Selected) ++n;
    return n;
  }
};

TEST_F(GridTableDesign, TheGridControlLiesOverTheObjectOnItsOwnPage) {
  TOstraGrideView* g = Grid("GridTable1", 20, 60);
  TvrPage& second = report->Pages.Add();
  second.UseMargins = 0;
  Open();
  form->RedrawPage();
  TRMGridExControl* c = Control();
  ASSERT_TRUE(c);
  EXPECT_EQ(&c->Grid, &g->Grid());
  EXPECT_EQ(c->parentWidget(), form->PageView);
  EXPECT_EQ(c->geometry(), QRect(20, 60, 269, 109));
  EXPECT_TRUE(c->isVisible());
  Snapshot(*form, "grid-table-on-page");

  // Moving the object moves the control with it.
  g->SetBounds(40, 80, 300, 130);
  form->RedrawPage();
  EXPECT_EQ(c->geometry(), QRect(40, 80, 299, 129));

  // Another page hides it; back on its page it shows again.
  form->SetCurPage(1);
  form->RedrawPage();
  EXPECT_FALSE(c->isVisible());
  form->SetCurPage(0);
  form->RedrawPage();
  EXPECT_TRUE(c->isVisible());

  // Deleting the object takes its control away.
  page->DeleteObject(page->ObjectList.IndexOf(g));
  EXPECT_EQ(Control(), nullptr);
}

// The whole way a person goes: the grid-table tool, a frame drawn on the
// page, a click into a cell, the inspector on the cell's object, a change
// there that the grid shows.
TEST_F(GridTableDesign, InsertedFromTheToolBarItsCellsReachTheInspector) {
  Open();
  const auto& addIns = KindRegistry().AddInObjects;
  int tag = -1;
  for (size_t i = 0; i < addIns.size(); ++i)
    if (addIns[i].ClassRef && std::string_view(addIns[i].ClassRef->Name) == "TOstraGrideView") tag = static_cast<int>(i) + gtAddIn;
  ASSERT_GE(tag, gtAddIn);
  TvrTBButton* tool = nullptr;
  for (QObject* child : form->Panel4->children())
    if (auto* b = dynamic_cast<TvrTBButton*>(child); b && b->property("Tag").toInt() == tag) tool = b;
  ASSERT_TRUE(tool);
  PressButton(tool);
  form->OB2MouseDown(false);
  TvrDesignerPage* surface = form->PageView;
  auto send = [surface](QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(p), surface->mapToGlobal(QPointF(p)), button, held, Qt::NoModifier);
    QApplication::sendEvent(surface, &e);
  };
  send(QEvent::MouseMove, {40, 80}, Qt::NoButton, Qt::NoButton);
  send(QEvent::MouseButtonPress, {40, 80}, Qt::LeftButton, Qt::LeftButton);
  send(QEvent::MouseMove, {340, 220}, Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, {340, 220}, Qt::LeftButton, Qt::NoButton);
  QApplication::processEvents();
  ASSERT_EQ(page->ObjectList.Count(), 1);
  auto* g = dynamic_cast<TOstraGrideView*>(page->ObjectList[0]);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->Name, "GridTable1");
  TRMGridExControl* c = Control();
  ASSERT_TRUE(c);
  EXPECT_TRUE(c->isVisible());
  EXPECT_EQ(c->geometry(), QRect(g->Left, g->Top, g->Width - 1, g->Height - 1));

  ClickCell(*g, 1, 1);
  EXPECT_EQ(form->InspectorForm->ObjectName, "GridTable1Memo11");
  TInspForm& insp = *form->InspectorForm;
  const int fill = insp.Props.IndexOf("FillColor");
  ASSERT_GE(fill, 0);
  insp.SetItemIndex(fill);
  insp.SetItemValue("clYellow");
  QApplication::processEvents();
  EXPECT_EQ(g->Grid().Cells(1, 1)->GetFillColor(), clYellow);
  // Off its cell the grid shows the colour (the selection's own colour lies
  // on the selected cell).
  ClickCell(*g, 2, 2);
  const QImage shot = c->viewport()->grab().toImage();
  const QPoint inCell = CellPoint(*g, 1, 1);
  EXPECT_EQ(shot.pixelColor(inCell.x() + 10, inCell.y()), QColor(255, 255, 0));
  Snapshot(*form, "grid-table-inserted");
}

TEST_F(GridTableDesign, AClickPutsTheCellsObjectIntoTheInspector) {
  TOstraGrideView* g = Grid("GridTable1", 20, 60);
  Open();
  form->RedrawPage();
  ClickCell(*g, 2, 1);
  TvrView* cell = g->Grid().Cells(2, 1)->View();
  EXPECT_EQ(cell->Name, "GridTable1Memo21");
  EXPECT_EQ(page->FindObject("GridTable1Memo21"), cell);
  EXPECT_TRUE(cell->Selected);
  EXPECT_FALSE(g->Selected);
  EXPECT_EQ(form->FSelectedCount, 1);
  EXPECT_EQ(form->InspectorForm->ObjectName, "GridTable1Memo21");
  // The published object lies 1 x 1 at the grid's corner, under the control.
  EXPECT_EQ(cell->Left, 20 + g->Grid().ColWidths(0));
  EXPECT_EQ(cell->Top, 70);
  EXPECT_EQ(cell->Width, 1);

  // The inspector edits the cell's own object.
  TInspForm& insp = *form->InspectorForm;
  const int fill = insp.Props.IndexOf("FillColor");
  ASSERT_GE(fill, 0);
  insp.SetItemIndex(fill);
  insp.SetItemValue("clRed");
  EXPECT_EQ(cell->FillColor, clRed);
  EXPECT_EQ(g->Grid().Cells(2, 1)->GetFillColor(), clRed);
  EXPECT_TRUE(form->IsModified());

  // A selection over a merged range puts the range's origin on the page
  // once, beside the plain cells.
  g->Grid().MergeCell(1, 2, 2, 3);
  g->Grid().SetSelection(TRect{1, 2, 3, 3});
  Design(*g).GridClick();
  EXPECT_EQ(g->Published.size(), 3u);
  for (const char* name : {"GridTable1Memo12", "GridTable1Memo32", "GridTable1Memo33"})
    EXPECT_TRUE(page->FindObject(name)) << name;
  EXPECT_FALSE(page->FindObject("GridTable1Memo21")) << "the last click's cell is off the page";
  EXPECT_EQ(form->FSelectedCount, 3);
  Snapshot(*form, "grid-table-cells-published");

  // A press elsewhere on the page: the cells are back only in the grid.
  ClickPage(500, 500);
  EXPECT_TRUE(g->Published.empty());
  EXPECT_EQ(page->ObjectList.Count(), 1);
  EXPECT_EQ(Selected(), 0);
  EXPECT_EQ(form->FSelectedCount, 0);
}

// Undo of a change to a cell reaches that cell while it is on the page, and
// never another cell that took its place in the page's list.
TEST_F(GridTableDesign, UndoKeepsToTheCellItChanged) {
  TOstraGrideView* g = Grid("GridTable1", 20, 60);
  Open();
  form->RedrawPage();
  TInspForm& insp = *form->InspectorForm;
  auto setFill = [&](const char* colour) {
    const int fill = insp.Props.IndexOf("FillColor");
    ASSERT_GE(fill, 0);
    insp.SetItemIndex(fill);
    insp.SetItemValue(colour);
  };
  TvrView* a = g->Grid().Cells(1, 1)->View();
  TvrView* b = g->Grid().Cells(3, 3)->View();
  const TColor before = a->FillColor;
  ClickCell(*g, 1, 1);
  setFill("clRed");
  ASSERT_EQ(a->FillColor, clRed);
  form->UndoBClick();
  EXPECT_EQ(a->FillColor, before);
  form->RedoBClick();
  EXPECT_EQ(a->FillColor, clRed);

  ClickCell(*g, 1, 1);
  setFill("clLime");
  ClickCell(*g, 3, 3);
  ASSERT_EQ(page->ObjectList.IndexOf(b), 1) << "where the first cell stood";
  const AnsiString name = b->Name;
  form->UndoBClick();
  EXPECT_EQ(b->FillColor, before);
  EXPECT_EQ(b->Name, name);
  EXPECT_EQ(a->FillColor, clLime);
}

// A name the page's own object bears is not taken from it: the cell is then
// not put on the page, and taking the cells off leaves that object alone.
TEST_F(GridTableDesign, APageObjectOfTheCellsNameStays) {
  TOstraGrideView* g = Grid("GridTable1", 20, 60);
  TvrMemoView* own = Memo("GridTable1Memo11", 400, 400, 40, 20);
  Open();
  form->RedrawPage();
  ClickCell(*g, 1, 1);
  EXPECT_TRUE(g->Published.empty());
  EXPECT_EQ(page->FindObject("GridTable1Memo11"), own);
  g->UnpublishViews();
  EXPECT_EQ(page->FindObject("GridTable1Memo11"), own);
  EXPECT_EQ(page->ObjectList.Count(), 2);
}

// While cells are on the page, neither the template nor a build takes them,
// and deleting the grid object leaves no entry of them behind.
TEST_F(GridTableDesign, PublishedCellsAreNoPartOfTheTemplateNorTheBuild) {
  TOstraGrideView* g = Grid("GridTable1", 20, 60);
  Open();
  form->RedrawPage();
  ClickCell(*g, 2, 1);
  ASSERT_EQ(page->ObjectList.Count(), 2);

  TMemoryStream s;
  report->SaveToStream(s);
  TvrReport copy(&root);
  s.SetPosition(0);
  copy.LoadFromStream(s);
  ASSERT_EQ(copy.Pages.Count(), 1);
  EXPECT_EQ(copy.Pages[0].ObjectList.Count(), 1);
  Engine().CurReport = report.get();

  ASSERT_TRUE(report->BuildHook);
  report->BuildHook();
  EXPECT_TRUE(g->Published.empty());
  EXPECT_FALSE(page->FindObject("GridTable1Memo21"));
  EXPECT_TRUE(page->FindObject("GridTable1Memo2_1")) << "the build's own copy";
  while (page->ObjectList.Count() > 1) page->DeleteObject(1);

  // Setting ShowTitle takes them off first.
  ClickCell(*g, 3, 3);
  ASSERT_EQ(page->ObjectList.Count(), 2);
  g->SetPropertyValue("ShowTitle", Variant(false));
  EXPECT_EQ(page->ObjectList.Count(), 1);
  EXPECT_TRUE(g->Published.empty());
  EXPECT_EQ(Selected(), 0);

  ClickCell(*g, 2, 2);
  ASSERT_EQ(page->ObjectList.Count(), 2);
  page->DeleteObject(page->ObjectList.IndexOf(g));
  EXPECT_EQ(page->ObjectList.Count(), 0);
}

// The grid editor dialog (the grid object's own editor) over a grid whose
// cells are on the page: the dialog's clicks are its own, its Cancel reads
// the grid anew and takes the old cells off the page, and afterwards the
// page's grid control has its clicks back.
TEST_F(GridTableDesign, TheGridEditorDialogLeavesThePageSound) {
  TvrEditorRegistration objectEditors;
  InstallQtObjectEditors(objectEditors);
  TOstraGrideView* g = Grid("GridTable1", 20, 60);
  Open();
  form->RedrawPage();
  ClickCell(*g, 2, 1);
  ASSERT_EQ(page->ObjectList.Count(), 2);
  Select({g});
  bool opened = false;
  WhenUp<TOstraGrideForm>([&](TOstraGrideForm& f) {
    opened = true;
    QTest::mouseClick(f.Grid->viewport(), Qt::LeftButton, Qt::NoModifier, CellPoint(*g, 3, 2));
    EXPECT_EQ(g->Published.size(), 1u) << "no cell of the dialog's goes on the page";
    f.reject();
  });
  form->EditSelected(false);
  EXPECT_TRUE(opened);
  EXPECT_TRUE(g->Published.empty());
  EXPECT_EQ(page->ObjectList.Count(), 1);
  EXPECT_EQ(page->ObjectList[0], g);
  ClickCell(*g, 1, 3);
  EXPECT_EQ(page->FindObject("GridTable1Memo13"), g->Grid().Cells(1, 3)->View());
}

TEST_F(GridTableDesign, ADoubleClickOpensTheCellsTextEditor) {
  TOstraGrideView* g = Grid("GridTable1", 20, 60);
  Open();
  form->RedrawPage();
  WhenUp<TvrTextEditorForm>([](TvrTextEditorForm& f) {
    f.M1->selectAll();
    f.M1->insertPlainText("Amount");
    f.OkBtnClick();
  });
  DoubleClick(*g, 1, 2);
  QApplication::processEvents();
  TvrView* cell = g->Grid().Cells(1, 2)->View();
  EXPECT_EQ(cell->Memo.Text(), "Amount\r\n");
  EXPECT_EQ(g->Grid().Cells(1, 2)->GetText(), "Amount") << "what the grid shows";
  Snapshot(*form, "grid-table-cell-text");
}

// The cell-kind submenu offers text, picture and every add-in kind a cell
// may take; no dialog control, nor the grid table itself, nor the kinds
// that make no band object.
TEST_F(GridTableDesign, TheCellKindsAreTheAllowedAddInKinds) {
  TOstraGrideView* g = Grid("GridTable1", 20, 60);
  Open();
  form->RedrawPage();
  TvrGridTableDesign& d = Design(*g);
  std::vector<AnsiString> expected;
  for (const TvrAddInObjectInfo& info : KindRegistry().AddInObjects) {
    if (info.IsControl) continue;
    const AnsiString name = info.ClassRef->Name;
    if (name == "TOstraGrideView" || name == "TOstraSimpleWhere" || name == "TOstraUserControl" ||
        name == "TvrCrossView" || name == "TvrShapeView")
      continue;
    expected.push_back(name);
  }
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(d.KindNames, expected);
  const QList<QAction*> kinds = d.KindMenu->actions();
  ASSERT_EQ(kinds.size(), static_cast<qsizetype>(expected.size() + 2));
  EXPECT_EQ(FromQString(kinds[0]->text()), LoadLocaleStr(1878));
  EXPECT_EQ(FromQString(kinds[1]->text()), LoadLocaleStr(1879));
  for (QAction* a : kinds) EXPECT_FALSE(a->text().isEmpty());

  // The last add-in kind given to a two-cell selection: both cells take it,
  // and the menu then checks that kind.
  g->Grid().SetSelection(TRect{1, 1, 2, 1});
  d.CellKindClick(static_cast<int>(kinds.size()) - 1);
  for (int c : {1, 2}) EXPECT_EQ(AnsiString(g->Grid().Cells(c, 1)->View()->ClassName()), expected.back()) << c;
  EXPECT_EQ(g->Grid().Cells(3, 1)->View()->ObjectType, gtMemo);
  EXPECT_TRUE(form->IsModified());
  g->Grid().SetSelection(TRect{1, 1, 1, 1});
  d.PopupMenuShow();
  EXPECT_TRUE(kinds.back()->isChecked());
  EXPECT_FALSE(kinds[0]->isChecked());
  d.CellKindClick(1);
  EXPECT_EQ(g->Grid().Cells(1, 1)->View()->ObjectType, gtPicture);
  d.PopupMenuShow();
  EXPECT_TRUE(kinds[1]->isChecked());
}

// Which items the menu shows: a data cell offers the cell kinds and its
// object's own items; a title cell offers the band types, and the inspector
// item only when its row has a band; with the title hidden every cell is a
// data cell.
TEST_F(GridTableDesign, TheMenuFollowsTheCellUnderTheSelection) {
  TOstraGrideView* g = Grid("GridTable1", 20, 60);
  Open();
  form->RedrawPage();
  TvrGridTableDesign& d = Design(*g);
  struct Case {
    const char* what;
    bool title;
    TRect selection;
    bool band;
    bool kinds, bandTypes, inspector, ownItems;
  };
  const Case cases[] = {
      {"data cell", true, {2, 2, 2, 2}, false, true, false, true, true},
      {"title cell without band", true, {0, 2, 0, 2}, false, false, true, false, false},
      {"title cell with band", true, {0, 1, 0, 1}, true, false, true, true, true},
      {"title hidden", false, {0, 0, 0, 0}, false, true, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g->SetShowTitle(c.title);
    g->RemoveBand(kAllGridBands);
    if (c.band) {
      auto b = std::make_unique<TGridBand>();
      b->Band.reset(static_cast<TvrBandView*>(CreateViewByType(gtBand, "").release()));
      b->Band->SetBandType(btMasterData);
      b->Band->OwnedByObject = true;
      b->FirstRow = b->LastRow = c.selection.Top;
      g->AddBand(c.selection.Top, std::move(b));
    }
    g->Grid().SetSelection(c.selection);
    d.PopupMenuShow();
    EXPECT_EQ(d.KindItem->isVisible(), c.kinds);
    EXPECT_EQ(d.BandTypeItem->isVisible(), c.bandTypes);
    EXPECT_EQ(d.ClearBandsItem->isVisible(), c.bandTypes);
    EXPECT_EQ(d.InspectorItem->isVisible(), c.inspector);
    EXPECT_EQ(d.InspectorItem->isChecked(), form->IsInspectorVisible());
    const QList<QAction*> items = d.PopupMenu->actions();
    EXPECT_EQ(items.size() > 13, c.ownItems) << "the fixed items, the object's, and a closing separator";
    EXPECT_TRUE(items.back()->isSeparator());
    // The menu's showing publishes the selection.
    EXPECT_EQ(g->Published.empty(), c.title && c.selection.Left == 0 && !c.band);
  }
  // A second showing replaces what the first one added.
  g->Grid().SetSelection(TRect{1, 1, 1, 1});
  d.PopupMenuShow();
  const qsizetype once = d.PopupMenu->actions().size();
  d.PopupMenuShow();
  QApplication::processEvents();
  EXPECT_EQ(d.PopupMenu->actions().size(), once);

  // Its inspector item hides and shows the inspector.
  ASSERT_TRUE(form->IsInspectorVisible());
  d.InspectorItem->trigger();
  EXPECT_FALSE(form->IsInspectorVisible());
  d.InspectorItem->trigger();
  EXPECT_TRUE(form->IsInspectorVisible());

  // The menu shown on the grid, for a person to look at.
  d.PopupMenu->popup(Control()->mapToGlobal(QPoint(40, 40)));
  QApplication::processEvents();
  Snapshot(*d.PopupMenu, "grid-table-menu");
  d.PopupMenu->hide();
}

TEST_F(GridTableDesign, TitleRowsTakeABandTypeAndItsEditor) {
  TOstraGrideView* g = Grid("GridTable1", 20, 60);
  Open();
  form->RedrawPage();
  TvrGridTableDesign& d = Design(*g);
  // Title rows 2 and 3 merged, then given a master data band.
  g->Grid().SetSelection(TRect{0, 2, 0, 3});
  d.MergeCommand();
  form->SetModified(false);
  WhenUp<TvrBandTypesForm>([](TvrBandTypesForm& f) {
    f.Buttons[btMasterData]->click();
    f.Button1->click();
  });
  d.BandTypeClick();
  ASSERT_EQ(g->Bands.size(), 1u);
  TGridBand& b = *g->Bands[0];
  EXPECT_EQ(b.FirstRow, 2);
  EXPECT_EQ(b.LastRow, 3);
  EXPECT_EQ(b.Band->GetBandType(), btMasterData);
  EXPECT_EQ(b.Band->Name, "GridTable1Band2");
  EXPECT_EQ(b.Band->BaseName, BandBaseName(btMasterData));
  EXPECT_TRUE(b.Band->OwnedByObject);
  EXPECT_EQ(g->Grid().Cells(0, 2)->GetText(), EngineGlobals().BandNames[btMasterData]);
  EXPECT_TRUE(form->IsModified());
  Snapshot(*form, "grid-table-band-row");

  // The chooser's Cancel gives row 1 no band.
  form->SetModified(false);
  g->Grid().SetSelection(TRect{0, 1, 0, 1});
  WhenUp<TvrBandTypesForm>([](TvrBandTypesForm& f) { f.reject(); });
  d.BandTypeClick();
  EXPECT_EQ(g->Bands.size(), 1u);
  EXPECT_EQ(g->BandForRow(1), nullptr);
  EXPECT_FALSE(form->IsModified());

  // A click on the title cell puts the band on the page.
  g->Grid().SetSelection(TRect{0, 2, 0, 3});
  d.GridClick();
  EXPECT_EQ(page->FindObject("GridTable1Band2"), b.Band.get());
  EXPECT_EQ(form->InspectorForm->ObjectName, "GridTable1Band2");

  // A double click on the title cell opens the data band's editor.
  bool opened = false;
  WhenUp<TvrBandEditorForm>([&opened](TvrBandEditorForm& f) {
    opened = true;
    f.reject();
  });
  DoubleClick(*g, 0, 2);
  EXPECT_TRUE(opened);

  // The Delete key leaves the band to its grid.
  g->Grid().SetSelection(TRect{0, 2, 0, 3});
  d.GridClick();
  ASSERT_TRUE(b.Band->Selected);
  const int steps = form->UndoCount();
  form->DeleteSelected();
  EXPECT_EQ(g->BandForRow(2), &b);
  EXPECT_EQ(page->FindObject("GridTable1Band2"), b.Band.get());
  EXPECT_EQ(form->UndoCount(), steps);

  // Clearing the band types empties the title cells and marks the report.
  form->SetModified(false);
  d.ClearBandsCommand();
  EXPECT_TRUE(g->Bands.empty());
  EXPECT_EQ(g->Grid().Cells(0, 2)->GetText(), "");
  EXPECT_TRUE(form->IsModified());
}

TEST_F(GridTableDesign, InsertAndDeleteRowsAndColumnsFromTheMenu) {
  TOstraGrideView* g = Grid("GridTable1", 20, 60);
  Open();
  form->RedrawPage();
  TvrGridTableDesign& d = Design(*g);
  struct Case {
    bool rows, before;
    int count;
    int cols, rowsAfter;
  };
  const Case cases[] = {{true, true, 2, 4, 6}, {false, false, 3, 7, 6}};
  for (const Case& c : cases) {
    g->Grid().SetSelection(TRect{1, 1, 1, 1});
    WhenUp<TFGridInstForm>([c](TFGridInstForm& f) {
      (c.rows ? f.RadioButton1 : f.RadioButton2)->click();
      (c.before ? f.RadioButton3 : f.RadioButton4)->click();
      f.SpinEdit1->setValue(c.count);
      f.BitBtn1->click();
    });
    d.InsertCommand();
    EXPECT_EQ(g->Grid().ColCount(), c.cols);
    EXPECT_EQ(g->Grid().RowCount(), c.rowsAfter);
  }
  // Cancel inserts nothing.
  WhenUp<TFGridInstForm>([](TFGridInstForm& f) { f.BitBtn2->click(); });
  d.InsertCommand();
  EXPECT_EQ(g->Grid().RowCount(), 6);

  g->Grid().SetSelection(TRect{2, 2, 2, 2});
  d.DeleteRowCommand();
  EXPECT_EQ(g->Grid().RowCount(), 5);
  d.DeleteColumnCommand();
  EXPECT_EQ(g->Grid().ColCount(), 6);
  EXPECT_FALSE(g->Published.empty()) << "the commands publish the new selection";
  EXPECT_TRUE(form->IsModified());

  // Merge and split.
  g->Grid().SetSelection(TRect{1, 1, 2, 2});
  d.MergeCommand();
  EXPECT_TRUE(g->Grid().IsMergedCell(2, 2));
  EXPECT_EQ(g->Published.size(), 1u);
  d.SplitCommand();
  EXPECT_FALSE(g->Grid().IsMergedCell(2, 2));
  EXPECT_EQ(g->Published.size(), 4u);
}

}  // namespace
}  // namespace vr::testing
