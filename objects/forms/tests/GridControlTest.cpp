// The grid control over a real grid under the offscreen platform: what it
// paints (title letters and row numbers, band names, merged ranges without
// inner lines, the selection, a range scrolled half out of view), clicks
// and drags that select whole merged ranges and title rows and columns,
// resizing a column with the mouse (and its end by cancel mode or the loss
// of the mouse), keyboard navigation, the scroll bars' steps and thumb, a
// one-column grid scrolled by pixels, and a selected title cell. Also the
// grid-table object's editor, reached through the designer's editor hook.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QLabel>
#include <QTimer>
#include <filesystem>

#include "engine/DesignerHooks.h"
#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "engine/TvrBandView.h"
#include "engine/TvrEditorRegistry.h"
#include "engine/TvrGlobals.h"
#include "objects/ObjectKinds.h"
#include "objects/TOstraGrideView.h"
#include "objects/forms/ObjectEditors.h"
#include "objects/forms/TFGridInstForm.h"
#include "objects/forms/TOstraGrideForm.h"
#include "objects/forms/TRMGridExControl.h"
#include "platform/graphics/TTextMetrics.h"
#include "platform/graphics/qt/QtCanvas.h"
#include "objects/forms/tests/FormsTestStart.h"

namespace vr {
namespace {

class GridControl : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    vr::testing::StartObjectFormsTests();
  }
  void SetUp() override {
    Engine().CurReport = nullptr;
    view = std::make_unique<TOstraGrideView>();
    view->Name = "GridTable1";
    control = std::make_unique<TRMGridExControl>(view->Grid());
    control->resize(400, 200);
    control->show();
    QApplication::processEvents();
  }
  TRMGridEx& grid() { return view->Grid(); }
  // The centre of a cell in the control's viewport.
  QPoint Centre(int c, int r) {
    return QPoint(grid().ColStart(c) + grid().ColWidths(c) / 2, grid().RowStart(r) + grid().RowHeights(r) / 2);
  }
  void Mouse(QEvent::Type type, QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), QPointF(control->viewport()->mapToGlobal(at)),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, mods);
    QApplication::sendEvent(control->viewport(), &e);
  }
  void Click(QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    Mouse(QEvent::MouseButtonPress, at, mods);
    Mouse(QEvent::MouseButtonRelease, at, mods);
  }
  void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(control.get(), &e);
  }
  // What the control shows, painted at its client size.
  QImage Picture(bool focused = false) {
    QImage image(grid().ClientWidth, grid().ClientHeight, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    TQtCanvas canvas(&painter);
    control->PaintGrid(canvas, focused);
    return image;
  }
  static bool HasDark(const QImage& img, QRect r) {
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (qGray(img.pixel(x, y)) < 100) return true;
    return false;
  }
  static void SavePicture(const QImage& img, const char* name) {
    const std::filesystem::path dir = std::filesystem::path(VESSA_BINARY_DIR) / "objects";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(img.save(QString::fromStdString((dir / name).string())));
  }

  std::unique_ptr<TOstraGrideView> view;
  std::unique_ptr<TRMGridExControl> control;
};

TEST_F(GridControl, PaintsTitlesBandNamesMergedRangesAndTheSelection) {
  grid().SetRowCount(6);
  grid().SetColCount(6);
  grid().Cells(1, 1)->SetText("merged");
  grid().MergeCell(1, 1, 2, 2);
  grid().Cells(3, 3)->SetText("yellow");
  grid().Cells(3, 3)->SetFillColor(clYellow);
  auto b = std::make_unique<TGridBand>();
  b->Band = std::make_unique<TvrBandView>();
  b->Band->SetBandType(btMasterData);
  b->FirstRow = b->LastRow = 4;
  view->AddBand(4, std::move(b));
  view->SyncBandTexts();
  grid().MoveCurrent(4, 4, true, true);
  const QImage img = Picture();
  SavePicture(img, "grid-control.png");
  // "A" above column 1, the row number at the title cell's top left, the
  // band name at its right.
  const TRect a = grid().CellRangeRect(1, 0);
  EXPECT_TRUE(HasDark(img, QRect(a.Left + 20, a.Top + 4, 24, 16)));
  const TRect t = grid().CellRangeRect(0, 4);
  EXPECT_TRUE(HasDark(img, QRect(t.Left + 2, t.Top + 2, 10, 12)));
  EXPECT_TRUE(HasDark(img, QRect(t.Right - 30, t.Top + 4, 28, 16)));
  EXPECT_FALSE(HasDark(img, QRect(grid().CellRangeRect(0, 3).Right - 30, t.Top - 20, 28, 16)));
  // No grid line inside the merged range: the boundary between columns 1
  // and 2 at row 1 shows the fill.
  const int inner = grid().ColStart(2) - 1;
  EXPECT_EQ(img.pixel(inner, grid().RowStart(1) + 4), QColor(Qt::white).rgb());
  EXPECT_NE(img.pixel(grid().ColStart(4) - 1, grid().RowStart(4) + 4), QColor(Qt::white).rgb());
  // The fill of a cell, and the selection in the highlight colour.
  const TRect y = grid().CellRangeRect(3, 3);
  EXPECT_EQ(img.pixel(y.Left + 3, y.Top + 3), ToQColor(clYellow).rgb());
  const TRect s = grid().CellRangeRect(4, 4);
  EXPECT_EQ(img.pixel(s.Left + 3, s.Top + 3), ToQColor(clHighlight).rgb());
}

// A range scrolled half out of view still shows its text centred on the
// whole range, clipped to the body.
TEST_F(GridControl, ARangeScrolledHalfOutOfViewKeepsItsTextCentred) {
  grid().SetColCount(12);
  grid().Cells(1, 1)->SetText("MMMMMMMMMMMMMMMM");
  grid().MergeCell(1, 1, 3, 1);
  grid().MoveCurrent(5, 3, true, true);
  grid().SetLeftCol(2);
  ASSERT_EQ(grid().LeftCol, 2);
  const TRect whole = grid().CellRangeRect(1, 1);
  EXPECT_LT(whole.Left, grid().FixedWidth());
  const QImage img = Picture();
  SavePicture(img, "grid-control-scrolled.png");
  // Text right of the fixed column, nothing drawn over the title column.
  EXPECT_TRUE(HasDark(img, QRect(grid().FixedWidth() + 1, grid().RowStart(1) + 3, 60, 18)));
  const int mid = (whole.Left + whole.Right) / 2;
  EXPECT_TRUE(HasDark(img, QRect(mid - 4, grid().RowStart(1) + 3, 8, 18)));
  EXPECT_FALSE(HasDark(img, QRect(20, grid().RowStart(1) + 3, grid().FixedWidth() - 24, 18)));
}

TEST_F(GridControl, ClicksAndDragsSelectWholeRangesAndTitleRowsAndColumns) {
  grid().SetRowCount(5);
  grid().SetColCount(5);
  grid().MergeCell(2, 1, 3, 2);
  Click(Centre(3, 2));
  EXPECT_EQ(grid().Col(), 2);
  EXPECT_EQ(grid().Row(), 1);
  EXPECT_EQ(grid().AnchorCol(), 3);
  EXPECT_EQ(grid().AnchorRow(), 2);
  EXPECT_EQ(grid().Selection(), (TRect{2, 1, 3, 2}));

  TRMGridEx& g = grid();
  g.SplitCells(TRect{2, 1, 3, 2});
  g.MergeCell(2, 1, 2, 3);
  int clicks = 0;
  g.OnClick = [&](TRMGridEx&) { ++clicks; };
  Mouse(QEvent::MouseButtonPress, Centre(1, 1));
  Mouse(QEvent::MouseMove, Centre(2, 1));
  Mouse(QEvent::MouseButtonRelease, Centre(2, 1));
  EXPECT_EQ(g.Selection(), (TRect{1, 1, 2, 3}));
  EXPECT_EQ(clicks, 1);
  // Shift+click grows the selection from the anchor cell.
  Click(Centre(1, 4));
  Click(Centre(3, 4), Qt::ShiftModifier);
  EXPECT_EQ(g.Selection(), (TRect{1, 4, 3, 4}));

  Click(Centre(3, 0));
  EXPECT_EQ(g.Selection(), (TRect{3, 1, 3, g.RowCount() - 1}));
  Click(Centre(0, 2));
  EXPECT_EQ(g.Selection(), (TRect{0, 2, 0, 2}));
  // A double click on a title-column cell asks for the row's band.
  int headerClicks = 0;
  g.OnRowHeaderDblClick = [&](TRMGridEx&) { ++headerClicks; };
  Mouse(QEvent::MouseButtonPress, Centre(0, 3));
  Mouse(QEvent::MouseButtonDblClick, Centre(0, 3));
  Mouse(QEvent::MouseButtonRelease, Centre(0, 3));
  EXPECT_EQ(headerClicks, 1);
}

TEST_F(GridControl, DraggingAColumnBorderResizesIt) {
  TRMGridEx& g = grid();
  int changes = 0;
  g.OnChange = [&](TRMGridEx&) { ++changes; };
  const int border = g.ColStart(2) - 1;
  const int y = g.RowStart(2) + 5;
  Mouse(QEvent::MouseButtonPress, QPoint(border, y));
  EXPECT_EQ(control->GridState(), gsColSizing);
  Mouse(QEvent::MouseMove, QPoint(border + 30, y));
  Mouse(QEvent::MouseButtonRelease, QPoint(border + 30, y));
  EXPECT_EQ(g.ColWidths(1), 94);
  EXPECT_EQ(changes, 1);
  // Down to a pixel or less, nothing changes.
  const int again = g.ColStart(2) - 1;
  Mouse(QEvent::MouseButtonPress, QPoint(again, y));
  Mouse(QEvent::MouseMove, QPoint(g.ColStart(1), y));
  Mouse(QEvent::MouseButtonRelease, QPoint(g.ColStart(1), y));
  EXPECT_EQ(g.ColWidths(1), 94);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(control->GridState(), gsNormal);
}

TEST_F(GridControl, KeysMoveTheCurrentCellWithinTheDataArea) {
  TRMGridEx& g = grid();
  g.SetColCount(20);
  g.SetRowCount(30);
  control->setFocus();
  Key(Qt::Key_Right);
  Key(Qt::Key_Down);
  EXPECT_EQ(g.Col(), 2);
  EXPECT_EQ(g.Row(), 2);
  Key(Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(g.Selection(), (TRect{2, 2, 3, 2}));
  Key(Qt::Key_Home);
  EXPECT_EQ(g.Col(), 1);
  Key(Qt::Key_Up);
  Key(Qt::Key_Up);
  Key(Qt::Key_Up);
  EXPECT_EQ(g.Row(), 1) << "the title row is not reached";
  const int left = g.LeftCol, top = g.TopRow;
  Key(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(g.Col(), 19);
  EXPECT_EQ(g.Row(), 29);
  EXPECT_EQ(g.LeftCol, left) << "the view does not scroll";
  EXPECT_EQ(g.TopRow, top);
  Key(Qt::Key_PageDown);
  EXPECT_EQ(g.Row(), 29);
  Key(Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(g.Col(), 1);
  EXPECT_EQ(g.Row(), 1);
  // Page Down moves the current row and the first shown row by the rows
  // shown, the first shown row no further than the last page.
  const int shown = g.VisibleRowCount(), firstShown = g.TopRow;
  Key(Qt::Key_PageDown);
  EXPECT_EQ(g.Row(), 1 + shown);
  EXPECT_EQ(g.TopRow, std::min(firstShown + shown, g.MaxTopRow()));
}

// The scroll bars: a line step moves the view one column (row), a page step
// the columns (rows) shown, top and bottom go to the ends; the thumb moves
// the view while dragged only with rmgoThumbTracking, else when let go.
TEST_F(GridControl, ScrollStepsMoveByColumnsAndRowsAndTheThumbTracksOnlyWhenAsked) {
  TRMGridEx& g = grid();
  g.SetColCount(40);
  g.SetRowCount(60);
  QScrollBar* h = control->horizontalScrollBar();
  QScrollBar* v = control->verticalScrollBar();
  ASSERT_EQ(h->maximum(), 127);
  ASSERT_EQ(v->maximum(), 127);
  const int cols = g.VisibleColCount(), rows = g.VisibleRowCount();
  ASSERT_GT(cols, 1);
  h->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(g.LeftCol, 2);
  h->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(g.LeftCol, 2 + cols);
  h->triggerAction(QAbstractSlider::SliderSingleStepSub);
  EXPECT_EQ(g.LeftCol, 1 + cols);
  h->triggerAction(QAbstractSlider::SliderPageStepSub);
  EXPECT_EQ(g.LeftCol, 1);
  h->triggerAction(QAbstractSlider::SliderSingleStepSub);
  EXPECT_EQ(g.LeftCol, 1) << "not before the first column";
  h->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(g.LeftCol, g.MaxLeftCol());
  EXPECT_EQ(h->value(), 127);
  h->triggerAction(QAbstractSlider::SliderToMinimum);
  EXPECT_EQ(g.LeftCol, 1);
  v->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  v->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(g.TopRow, 2 + rows);
  // The current cell stays where it was.
  EXPECT_EQ(g.Col(), 1);
  EXPECT_EQ(g.Row(), 1);

  // Dragging the thumb: without tracking the view waits for the release.
  for (const bool tracking : {false, true}) {
    SCOPED_TRACE(tracking ? "tracking" : "no tracking");
    g.Options = tracking ? g.Options | rmgoThumbTracking : g.Options & ~rmgoThumbTracking;
    h->triggerAction(QAbstractSlider::SliderToMinimum);
    control->UpdateScrollBars();
    h->setSliderDown(true);
    h->setSliderPosition(64);
    const int32_t expected = 1 + 64 * (g.MaxLeftCol() - 1) / 127;
    EXPECT_EQ(g.LeftCol, tracking ? expected : 1);
    h->setSliderDown(false);
    EXPECT_EQ(g.LeftCol, expected);
  }
}

// A grid of one column wider than the control scrolls sideways by pixels:
// line steps of the width of "0", page steps of the client's width, within
// 0..(column width - client width). Drawn for a person to look at
// (<build>/objects/grid-control-one-column.png).
TEST_F(GridControl, AOneColumnGridScrollsSidewaysByPixels) {
  TRMGridEx& g = grid();
  g.SetColCount(1);
  ASSERT_EQ(g.FixedCols, 0);
  g.SetColWidths(0, 1000);
  g.Cells(0, 1)->SetText("A WIDE CELL OF ONE COLUMN");
  QScrollBar* h = control->horizontalScrollBar();
  QApplication::processEvents();
  const int most = 1000 - g.ClientWidth;
  ASSERT_GT(most, 0);
  EXPECT_EQ(h->maximum(), most);
  const int zero = TTextMetrics::Instance().TextWidth(g.Font, "0");
  h->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(g.ColOffset, zero);
  EXPECT_EQ(g.ColStart(0), -zero);
  h->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(g.ColOffset, zero + g.ClientWidth);
  h->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(g.ColOffset, most);
  h->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(g.ColOffset, most) << "kept within its bounds";
  // Scrolled to the middle, the text (centred on the whole column) shows.
  h->setValue(500 - g.ClientWidth / 2);
  EXPECT_EQ(g.ColOffset, 500 - g.ClientWidth / 2);
  EXPECT_EQ(g.ColAt(g.ClientWidth / 2), 0);
  const QImage img = Picture();
  SavePicture(img, "grid-control-one-column.png");
  EXPECT_TRUE(HasDark(img, QRect(g.ClientWidth / 2 - 30, g.RowStart(1) + 3, 60, g.RowHeights(1) - 6)));
  // A narrower column: the offset goes back within the new bounds.
  g.SetColWidths(0, 100);
  EXPECT_EQ(g.ColOffset, 0);
  EXPECT_EQ(h->maximum(), 0);
}

// A title cell selected by a click shows the highlight; the others keep
// the title colour.
TEST_F(GridControl, ASelectedTitleCellIsHighlighted) {
  grid().SetRowCount(5);
  Click(Centre(0, 2));
  ASSERT_EQ(grid().Selection(), (TRect{0, 2, 0, 2}));
  const QImage img = Picture(true);
  SavePicture(img, "grid-control-title-selected.png");
  const TRect selected = grid().CellRangeRect(0, 2), other = grid().CellRangeRect(0, 3);
  const int x = (selected.Left + selected.Right) / 2;
  EXPECT_EQ(img.pixel(x, selected.Bottom - 3), ToQColor(clHighlight).rgb());
  EXPECT_EQ(img.pixel(x, other.Bottom - 3), ToQColor(grid().FixedColor).rgb());
}

// Cancel mode (the control disabled, its window no longer active, hidden)
// and the loss of the mouse (a move arriving without the button) end a
// resize: the line goes, the state is normal, the release changes nothing.
TEST_F(GridControl, CancelModeAndLosingTheMouseEndAResize) {
  TRMGridEx& g = grid();
  const int border = g.ColStart(2) - 1, y = g.RowStart(2) + 5;
  const std::vector<std::pair<const char*, std::function<void()>>> cancels = {
      {"a move without the button",
       [&] {
         QMouseEvent e(QEvent::MouseMove, QPointF(border + 35, y), QPointF(control->viewport()->mapToGlobal(QPoint(border + 35, y))),
                       Qt::NoButton, Qt::NoButton, Qt::NoModifier);
         QApplication::sendEvent(control->viewport(), &e);
       }},
      {"disabled", [&] { control->setEnabled(false); }},
      {"hidden", [&] { control->hide(); }},
      {"cancel mode", [&] { control->CancelMode(); }},
  };
  for (const auto& [what, cancel] : cancels) {
    SCOPED_TRACE(what);
    control->setEnabled(true);
    control->show();
    QApplication::processEvents();
    Mouse(QEvent::MouseButtonPress, QPoint(border, y));
    ASSERT_EQ(control->GridState(), gsColSizing);
    Mouse(QEvent::MouseMove, QPoint(border + 30, y));
    EXPECT_TRUE(HasDark(Picture(), QRect(border + 30, g.RowStart(3) + 2, 1, 10))) << "the sizing line";
    cancel();
    EXPECT_EQ(control->GridState(), gsNormal);
    EXPECT_FALSE(HasDark(Picture(), QRect(border + 30, g.RowStart(3) + 2, 1, 10))) << "the line is gone";
    Mouse(QEvent::MouseButtonRelease, QPoint(border + 30, y));
    EXPECT_EQ(g.ColWidths(1), g.DefaultColWidth());
  }
}

// A width set by a mouse resize is stored before the scroll bars are laid
// out, so a grid that no longer fits gets its bar at once.
TEST_F(GridControl, AResizedColumnsWidthIsStoredBeforeTheScrollBarsUpdate) {
  TRMGridEx& g = grid();
  g.SetColCount(4);
  QScrollBar* h = control->horizontalScrollBar();
  ASSERT_EQ(h->maximum(), 0);
  int seen = -1;
  g.OnSizeChange = [&](TRMGridEx& grid) { seen = grid.ColWidths(1); };
  const int border = g.ColStart(2) - 1, y = g.RowStart(2) + 5;
  Mouse(QEvent::MouseButtonPress, QPoint(border, y));
  Mouse(QEvent::MouseMove, QPoint(border + 300, y));
  Mouse(QEvent::MouseButtonRelease, QPoint(border + 300, y));
  EXPECT_EQ(g.ColWidths(1), 364);
  EXPECT_EQ(seen, 64) << "told before the width changes";
  EXPECT_EQ(h->maximum(), 127);
  h->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(g.LeftCol, 2);
}

// The editor opens through the designer's hook; Cancel puts the object back.
TEST_F(GridControl, TheEditorKeepsItsEditsOnlyOnOk) {
  control.reset();
  grid().Cells(1, 1)->SetText("before");
  ASSERT_TRUE(Editor<TvrEditorId::GridTable>());
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    QTimer::singleShot(0, [&] {
      auto* form = dynamic_cast<TOstraGrideForm*>(QApplication::activeModalWidget());
      ASSERT_NE(form, nullptr);
      form->View.Grid().MoveCurrent(1, 1, true, true);
      form->View.Grid().MoveAnchor(2, 2);
      form->View.MergeCommand();
      form->adjustSize();
      if (ok) SavePicture(form->grab().toImage(), "grid-table-editor.png");
      (ok ? form->bOk : form->bCancel)->click();
    });
    view->ShowEditor();
    EXPECT_EQ(grid().IsMergedCell(2, 2), ok);
    EXPECT_EQ(grid().Cells(1, 1)->GetText(), "before");
  }
}

// The editor's insert command asks the insert dialog, whose captions follow
// the choice of rows or columns.
TEST_F(GridControl, TheInsertDialogChoosesRowsOrColumnsPlaceAndCount) {
  control.reset();
  TOstraGrideForm form(*view);
  AnsiString rowLabel, colLabel;
  form.RunInsertDialog = [&](TFGridInstForm& d) {
    EXPECT_TRUE(d.RadioButton1->isChecked());
    EXPECT_TRUE(d.RadioButton3->isChecked());
    EXPECT_EQ(d.SpinEdit1->value(), 1);
    EXPECT_EQ(d.SpinEdit1->maximum(), 1000);
    EXPECT_EQ(d.Label1->text(), QString::fromUtf8("插入的行数："));
    d.RadioButton2->setChecked(true);
    EXPECT_EQ(d.Label1->text(), QString::fromUtf8("插入的列数："));
    EXPECT_EQ(d.RadioButton4->text(), QString::fromUtf8("在当前列右边插入列"));
    d.RadioButton4->setChecked(true);
    d.SpinEdit1->setValue(3);
    SavePicture(d.grab().toImage(), "grid-insert-dialog.png");
    return true;
  };
  grid().MoveCurrent(1, 1, true, true);
  form.InsertCommand();
  EXPECT_EQ(grid().ColCount(), 7);
  EXPECT_EQ(grid().RowCount(), 4);
  form.RunInsertDialog = [](TFGridInstForm&) { return false; };
  form.InsertCommand();
  EXPECT_EQ(grid().ColCount(), 7);
}

}  // namespace
}  // namespace vr
