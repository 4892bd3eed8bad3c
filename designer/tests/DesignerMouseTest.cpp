// The page surface's mouse tools, driven by mouse events sent to the real
// surface of a real designer window over real objects.
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

#include "designer/tests/DesignerWindowTestStart.h"
#include "engine/TvrLineView.h"

namespace vr::testing {
namespace {

// Sends synthetic mouse events to the designer's page and checks what they leave behind: bounds,
// selection, cursor, undo count and painted pixels. Tests put objects on the fixture's page, open
// a window over it with OpenForMouse, then act through Press, Move, Release, Hover and Drag, which
// all go through Send. Points are in the page surface's own coordinates. Tests that run several
// cases on one page clear its objects first and drop the window after each case, so no selection,
// cursor or undo step carries over.
class DesignerMouse : public TDesignerWindowTest {
 protected:
  // Grid alignment is off unless a test asks for it, so a drag moves objects by exactly the
  // mouse's distance. The settings are made after Open so that they replace whatever the window
  // started with.
  TDesignerForm& OpenForMouse(bool gridAlign = false, int grid = 8) {
    Open();
    form->GridAlign = gridAlign;
    form->SetGridSize(grid);
    return *form;
  }
  // Delivers the event synchronously: the surface has handled it by the time this returns, so a
  // test can check the result on its next line. As in Qt's own events, button is the one that
  // changed and held is the set down after the change.
  void Send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held,
            Qt::KeyboardModifiers keys) {
    TvrDesignerPage* surface = form->PageView;
    QMouseEvent e(type, QPointF(p), surface->mapToGlobal(QPointF(p)), button, held, keys);
    QApplication::sendEvent(surface, &e);
  }
  void Press(QPoint p, Qt::KeyboardModifiers keys = {}, Qt::MouseButton b = Qt::LeftButton) {
    Send(QEvent::MouseButtonPress, p, b, b, keys);
  }
  // A move has no changed button; only the held set tells a drag from a hover.
  void Move(QPoint p, Qt::KeyboardModifiers keys = {}, Qt::MouseButtons held = Qt::LeftButton) {
    Send(QEvent::MouseMove, p, Qt::NoButton, held, keys);
  }
  void Hover(QPoint p) { Move(p, {}, Qt::NoButton); }
  // The held set is empty because the released button no longer counts as down.
  void Release(QPoint p, Qt::KeyboardModifiers keys = {}, Qt::MouseButton b = Qt::LeftButton) {
    Send(QEvent::MouseButtonRelease, p, b, Qt::NoButton, keys);
  }
  // Hovers first, as a real mouse would arrive, so the cursor and handle under the point are up to
  // date before the press. With from equal to to, this is a plain click.
  void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers keys = {}) {
    Hover(from);
    Press(from, keys);
    Move(to, keys);
    Release(to, keys);
  }
  static std::string Bounds(TvrView* v) {
    return std::to_string(v->GetLeft()) + "," + std::to_string(v->GetTop()) + "," + std::to_string(v->GetWidth()) +
           "," + std::to_string(v->GetHeight());
  }
};

TEST_F(DesignerMouse, SnappingToTheGrid) {
  struct TCase {
    const char* Name;
    int Dx;
    bool Alt;
    int Left;  // after the step
  } cases[] = {{"5 is below a step", 5, false, 96}, {"13 moves by 8", 13, false, 104}, {"Alt: 13 moves by 13", 13, true, 109}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    page->ClearObjects();
    TvrMemoView* m = Memo("Memo1", 96, 96, 48, 24);
    OpenForMouse(true, 8);
    const Qt::KeyboardModifiers keys = c.Alt ? Qt::AltModifier : Qt::NoModifier;
    // Alt is given on the move and the release only, so the free movement comes from the key's
    // state during the drag and not from the press.
    Hover({110, 110});
    Press({110, 110});
    Move({110 + c.Dx, 110}, keys);
    EXPECT_EQ(m->GetLeft(), c.Left);
    Release({110 + c.Dx, 110}, keys);
    EXPECT_EQ(m->GetLeft(), c.Left);
    form.reset();
    // The engine's pointer to the current designer is cleared with the window, since it would
    // otherwise point at a destroyed form when the next case opens its own.
    Engine().CurDesigner = nullptr;
  }
  // What a step leaves over waits for the next: 13 then 3 more is 16.
  page->ClearObjects();
  TvrMemoView* m = Memo("Memo1", 96, 96, 48, 24);
  OpenForMouse(true, 8);
  Hover({110, 110});
  Press({110, 110});
  // The first move of 13 takes one step of 8 and leaves 5 over; the next 3 bring that to 8, a
  // second step, so the left edge ends at 96 + 16 = 112.
  Move({123, 110});
  Move({126, 110});
  EXPECT_EQ(m->GetLeft(), 112);
  Release({126, 110});
}

TEST_F(DesignerMouse, ClickShiftClickAndMovingASelection) {
  TvrMemoView* a = Memo("A", 100, 100, 40, 20);
  TvrMemoView* b = Memo("B", 200, 100, 40, 20);
  OpenForMouse();
  Drag({110, 110}, {110, 110});
  EXPECT_TRUE(a->Selected);
  EXPECT_EQ(form->FSelectedCount, 1);
  Press({210, 110}, Qt::ShiftModifier);
  Release({210, 110}, Qt::ShiftModifier);
  EXPECT_TRUE(a->Selected && b->Selected);
  EXPECT_EQ(form->FSelectedCount, 2);
  // A press on a selected object keeps the selection and moves all of it.
  Drag({215, 112}, {235, 122});
  EXPECT_EQ(Bounds(a), "120,110,40,20");
  EXPECT_EQ(Bounds(b), "220,110,40,20");
  // Moving two objects in one drag makes a single undo step, and the clicks that selected them
  // made none.
  EXPECT_EQ(form->UndoCount(), 1);
  form->UndoBClick();
  // The object is looked up by name because the undo may have put another object in its place; a
  // and b are fetched again below for the same reason.
  EXPECT_EQ(page->FindObject("A")->GetLeft(), 100);
  // Shift-click takes an object out of the selection.
  a = static_cast<TvrMemoView*>(page->FindObject("A"));
  b = static_cast<TvrMemoView*>(page->FindObject("B"));
  Drag({110, 110}, {110, 110});
  // The first shift-click adds B, the second removes it and leaves A selected.
  Press({210, 110}, Qt::ShiftModifier);
  Release({210, 110}, Qt::ShiftModifier);
  Press({210, 110}, Qt::ShiftModifier);
  Release({210, 110}, Qt::ShiftModifier);
  EXPECT_TRUE(a->Selected);
  EXPECT_FALSE(b->Selected);
  EXPECT_EQ(form->FSelectedCount, 1);
}

TEST_F(DesignerMouse, FrameSelection) {
  TvrBandView* band = Band("Data", btMasterData, 80, 100);
  TvrMemoView* a = Memo("A", 100, 100, 40, 20);
  TvrMemoView* b = Memo("B", 200, 100, 40, 20);
  OpenForMouse();
  Drag({110, 110}, {110, 110});
  ASSERT_TRUE(a->Selected);
  // Ctrl starts a frame even over an object, and clears the selection.
  Hover({90, 90});
  Press({90, 90}, Qt::ControlModifier);
  EXPECT_FALSE(a->Selected);
  EXPECT_TRUE(form->PageView->FrameActive);
  Move({260, 130}, Qt::ControlModifier);
  Release({260, 130}, Qt::ControlModifier);
  EXPECT_TRUE(a->Selected && b->Selected);
  // The frame also crosses the band, which runs from 80 to 180 down the page, but the band is left
  // out when the frame catches other objects.
  EXPECT_FALSE(band->Selected);
  EXPECT_EQ(form->FSelectedCount, 2);
  // A frame over the band alone takes the band.
  Press({400, 150}, Qt::ControlModifier);
  Move({420, 160}, Qt::ControlModifier);
  Release({420, 160}, Qt::ControlModifier);
  EXPECT_TRUE(band->Selected);
  EXPECT_EQ(form->FSelectedCount, 1);
  // The frame's marks are gone: the buffer is what a repaint gives.
  const QImage after = Buffer();
  form->RedrawPage();
  EXPECT_EQ(Buffer(), after);
}

TEST_F(DesignerMouse, ABandPullsWhatLiesInsideUnlessAltIsHeld) {
  struct TCase {
    bool Alt;
    const char* Inside;   // the object wholly inside, after the drag
    const char* Across;   // the one only partly inside
  } cases[] = {{false, "100,132,40,20", "300,150,40,60"}, {true, "100,116,40,20", "300,150,40,60"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Alt ? "Alt" : "no Alt");
    page->ClearObjects();
    TvrBandView* band = Band("Data", btMasterData, 100, 60);
    TvrMemoView* inside = Memo("Inside", 100, 116, 40, 20);
    TvrMemoView* across = Memo("Across", 300, 150, 40, 60);
    OpenForMouse();
    const Qt::KeyboardModifiers keys = c.Alt ? Qt::AltModifier : Qt::NoModifier;
    // The point 500,105 lies on the band but clear of both memos, so the click takes the band
    // itself.
    Drag({500, 105}, {500, 105});
    ASSERT_TRUE(band->Selected);
    Hover({500, 105});
    Press({500, 105});
    // The band moves down by 16. Inside, at 116 to 136, lies within the band's 100 to 160 and goes
    // to 132; Across runs from 150 to 210, past the band's bottom, and stays.
    Move({500, 121}, keys);
    Release({500, 121}, keys);
    EXPECT_EQ(band->GetTop(), 116);
    EXPECT_EQ(Bounds(inside), c.Inside);
    EXPECT_EQ(Bounds(across), c.Across);
    EXPECT_EQ(inside->Selected, !c.Alt);  // pulled objects stay selected
    form.reset();
    Engine().CurDesigner = nullptr;
  }
}

TEST_F(DesignerMouse, ResizeByAHandleFlipsWithoutAJump) {
  TvrMemoView* m = Memo("Memo1", 100, 100, 40, 20);
  OpenForMouse();
  Drag({110, 110}, {110, 110});
  Hover({140, 120});
  EXPECT_EQ(form->PageView->Cursor, TvrCursor::SizeNWSE);
  Press({140, 120});
  Move({150, 130});
  EXPECT_EQ(Bounds(m), "100,100,50,30");
  // The corner opposite the handle, 100,100, is the fixed point. Once the mouse is beyond it, the
  // object spans from 60,80 to 100,100, and the dragged corner has become the top-left one.
  Move({60, 80});  // through the top-left corner
  EXPECT_EQ(Bounds(m), "60,80,40,20");
  Move({50, 70});  // goes on as a top-left drag
  EXPECT_EQ(Bounds(m), "50,70,50,30");
  Release({50, 70});
  EXPECT_EQ(Bounds(m), "50,70,50,30");
  // Each edge handle changes its own side only.
  Hover({75, 70});  // top edge midpoint
  EXPECT_EQ(form->PageView->Cursor, TvrCursor::SizeNS);
  Press({75, 70});
  Move({75, 60});
  Release({75, 60});
  EXPECT_EQ(Bounds(m), "50,60,50,40");
}

TEST_F(DesignerMouse, GroupResizeKeepsAdjacentEdges) {
  struct TCase {
    int Dx;
    const char* A;
    const char* B;
  } cases[] = {{8, "100,100,6,20", "106,100,10,20"},  // twice as wide: offset 3 width 5 -> 6 and 10
               {3, "100,100,4,20", "104,100,7,20"}};  // 11/8: the edges stay together after rounding
  // The group's frame is 8 wide, from 100 to 108, and each object's offset and width scale with
  // it. For a pull of 3 the factor is 11/8: A's width 3 gives 4.125, so 4; B's offset is likewise
  // 4 and its width 5 gives 6.875, so 7. B then ends at 111, exactly the new frame edge.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Dx);
    page->ClearObjects();
    TvrMemoView* a = Memo("A", 100, 100, 3, 20);
    TvrMemoView* b = Memo("B", 103, 100, 5, 20);
    OpenForMouse();
    Select({a, b});
    Hover({108, 120});
    EXPECT_EQ(form->PageView->Cursor, TvrCursor::SizeNWSE);
    Press({108, 120});
    Move({108 + c.Dx, 120});
    Release({108 + c.Dx, 120});
    EXPECT_EQ(Bounds(a), c.A);
    EXPECT_EQ(Bounds(b), c.B);
    form.reset();
    Engine().CurDesigner = nullptr;
  }
}

TEST_F(DesignerMouse, GroupResizeOfAZeroWideGroupKeepsItsWidth) {
  // Adds a line of no width at x 200, so two of them make a group whose frame has height but no
  // width.
  auto line = [&](const char* name, int top, int height) {
    auto v = Make<TvrLineView>(gtLine);
    v->SetPropertyValue("Name", Variant(AnsiString(name)));
    v->SetBounds(200, top, 0, height);
    return page->AddObject(std::move(v));
  };
  TvrLineView* a = line("Line1", 100, 40);
  TvrLineView* b = line("Line2", 100, 80);
  OpenForMouse();
  Select({a, b});
  Hover({200, 180});
  ASSERT_EQ(form->PageView->Cursor, TvrCursor::SizeNWSE);
  Press({200, 180});
  // A frame of zero width gives no ratio to scale by, so the 10 pixels sideways change nothing.
  // The height goes from 80 to 160, which doubles both lines.
  Move({210, 260});
  Release({210, 260});
  EXPECT_EQ(Bounds(a), "200,100,0,80");
  EXPECT_EQ(Bounds(b), "200,100,0,160");
}

TEST_F(DesignerMouse, SplittingTheBorderOfTwoObjects) {
  struct TCase {
    int Dx;
    const char* A;
    const char* B;
  } cases[] = {{10, "100,100,60,20", "160,100,50,20"},
               {-10, "100,100,40,20", "140,100,70,20"},
               {-60, "100,100,50,20", "150,100,60,20"}};  // would leave A no width: refused
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Dx);
    page->ClearObjects();
    TvrMemoView* a = Memo("A", 100, 100, 50, 20);
    TvrMemoView* b = Memo("B", 150, 100, 60, 20);
    OpenForMouse();
    Select({a, b});
    // One pixel right of the shared edge at 150 is close enough for the split cursor. The split
    // moves only that edge: the outer edges at 100 and 210 stay, so what one object gains the
    // other loses.
    Hover({151, 110});
    ASSERT_EQ(form->PageView->Cursor, TvrCursor::HSplit);
    Press({151, 110});
    Move({151 + c.Dx, 110});
    Release({151 + c.Dx, 110});
    EXPECT_EQ(Bounds(a), c.A);
    EXPECT_EQ(Bounds(b), c.B);
    form.reset();
    Engine().CurDesigner = nullptr;
  }
}

TEST_F(DesignerMouse, ThinObjectsAreHitNearby) {
  // A 2-pixel-high object (a line draws itself 0 high, which is thinner).
  TvrMemoView* line = Memo("Thin", 100, 100, 80, 2);
  OpenForMouse();
  struct TCase {
    QPoint At;
    bool Hit;
  } cases[] = {{{97, 97}, true}, {{182, 104}, true}, {{183, 104}, false}, {{96, 100}, false}, {{140, 105}, false}};
  for (const TCase& c : cases) {
    Drag({400, 400}, {400, 400});  // nothing selected: no handle under the mouse
    ASSERT_FALSE(line->Selected);
    Drag(c.At, c.At);
    EXPECT_EQ(line->Selected, c.Hit) << c.At.x() << "," << c.At.y();
  }
}

// A double click comes as press, release, double click, release: the
// double click stands in for its second press, which the skip flag takes,
// so the next real press acts.
TEST_F(DesignerMouse, DoubleClickOnAnEmptyPageOpensPageOptionsAndTakesOnlyItsOwnPress) {
  OpenForMouse();
  int opened = 0;
  // The hook stands in for the page options dialog, so the test counts openings without a dialog
  // waiting for input.
  form->PageOptionsDialog = [&] { ++opened; };
  Press({300, 300});
  Release({300, 300});
  Send(QEvent::MouseButtonDblClick, {300, 300}, Qt::LeftButton, Qt::LeftButton, {});
  EXPECT_EQ(opened, 1);
  EXPECT_FALSE(form->PageView->MouseIsDown) << "the double click's own press is skipped";
  EXPECT_FALSE(form->PageView->SkipNextMouseDown);
  Release({300, 300});
  Press({300, 300});
  EXPECT_TRUE(form->PageView->MouseIsDown) << "the next press is a press";
  Release({300, 300});
}

TEST_F(DesignerMouse, MiddleButtonDoesNothing) {
  TvrMemoView* m = Memo("Memo1", 100, 100, 40, 20);
  OpenForMouse();
  Press({110, 110}, {}, Qt::MiddleButton);
  EXPECT_FALSE(form->PageView->MouseIsDown);
  EXPECT_FALSE(m->Selected);
  Move({150, 150}, {}, Qt::MiddleButton);
  EXPECT_EQ(Bounds(m), "100,100,40,20");
}

TEST_F(DesignerMouse, RightButtonSelectsAndReleasesThePress) {
  TvrMemoView* m = Memo("Memo1", 100, 100, 40, 20);
  OpenForMouse();
  form->hide();  // no menu comes up on a hidden window
  Press({110, 110}, {}, Qt::RightButton);
  EXPECT_TRUE(m->Selected);
  // Checked before any release is sent: the right press must not leave the surface believing a
  // button is down, or later moves would count as a drag.
  EXPECT_FALSE(form->PageView->MouseIsDown);
}

TEST_F(DesignerMouse, ADragHeldBackEntirelyRepaintsTheSelection) {
  TvrMemoView* m = Memo("Memo1", 96, 96, 48, 24);
  OpenForMouse(true, 8);
  Drag({110, 110}, {110, 110});
  // An earlier drag handed its region over.
  Drag({110, 110}, {126, 110});
  ASSERT_EQ(m->GetLeft(), 112);
  const int steps = form->UndoCount();
  // The object is now at 112 to 160, so the press at 120 is on it. Three pixels are less than a
  // step of 8, so nothing moves and no undo step is added.
  Drag({120, 110}, {123, 110});  // held back by the grid
  EXPECT_EQ(m->GetLeft(), 112);
  EXPECT_EQ(form->UndoCount(), steps);
  const QImage after = Buffer();
  form->RedrawPage();
  EXPECT_EQ(Buffer(), after);
}

TEST_F(DesignerMouse, ContentsWhileMovingDrawsTheObjectsNotFrames) {
  TvrMemoView* m = Memo("Memo1", 100, 100, 60, 20);
  m->Memo.Add("Moving");
  OpenForMouse();
  form->ShowContentsWhileMoving = true;
  Drag({110, 110}, {110, 110});
  Hover({110, 110});
  Press({110, 110});
  Move({150, 140});
  // Mid-drag the object is drawn where it is now, and its old place is page.
  const QImage mid = Buffer();
  // Counts dark pixels in a rectangle. QRect's right and bottom are the last pixels inside it,
  // hence the inclusive loops.
  auto ink = [&](const QImage& img, QRect r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) n += qGray(img.pixel(x, y)) < 100;
    return n;
  };
  // Both rectangles lie 2 pixels inside the object's place, to keep its edges out of the count.
  // The object has moved by 40,30, so its old and new places do not overlap.
  EXPECT_GT(ink(mid, QRect(142, 132, 56, 16)), 10);
  EXPECT_EQ(ink(mid, QRect(102, 102, 30, 16)), 0);
  Release({150, 140});
  EXPECT_EQ(Bounds(m), "140,130,60,20");
  const QImage after = Buffer();
  form->RedrawPage();
  EXPECT_EQ(Buffer(), after);
}

TEST_F(DesignerMouse, AutoScrollLeavesNoGhosts) {
  TvrMemoView* m = Memo("Memo1", 100, 100, 40, 20);
  OpenForMouse();
  form->resize(500, 400);
  // The new size must reach the layout before the viewport's height is read below.
  QApplication::processEvents();
  Drag({110, 110}, {110, 110});
  Hover({110, 110});
  Press({110, 110});
  const int visible = form->ScrollBox1->viewport()->height();
  // The point is below the part of the page in view, which makes the window scroll during the
  // drag.
  Move({110, visible + 150});
  EXPECT_GT(form->ScrollBox1->verticalScrollBar()->value(), 0);
  Move({110, visible + 170});
  Release({110, visible + 170});
  // The distance is counted on the page, not the screen: visible + 170 - 110 is visible + 60,
  // whatever the scrolling did in between.
  EXPECT_EQ(m->GetTop(), 100 + visible + 60);
  const QImage after = Buffer();
  form->RedrawPage();
  EXPECT_EQ(Buffer(), after);
}

}  // namespace
}  // namespace vr::testing
