// The designer window's alignment palette, z-order, fit-to-grid and keys, on
// real objects of a real page in a shown window; keys are sent to the
// window's children as the user would press them.
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest/QTest>

#include "designer/window/TDesignerAlign.h"
#include "designer/tests/DesignerWindowTestStart.h"
#include "output/forms/TvrComboBox.h"

namespace vr::testing {
namespace {

class DesignerAlign : public TDesignerWindowTest {
 protected:
  // Four text objects in a row below each other, none selected.
  std::vector<TvrMemoView*> Four() {
    return {Memo("A", 10, 10, 40, 20), Memo("B", 100, 60, 50, 30), Memo("C", 200, 120, 60, 10),
            Memo("D", 300, 200, 30, 40)};
  }
  static std::vector<std::string> Order(TvrPage& p) {
    std::vector<std::string> r;
    for (int i = 0; i < p.ObjectList.Count(); ++i) r.push_back(p.ObjectList[i]->Name);
    return r;
  }
  void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, QWidget* to = nullptr) {
    QTest::keyClick(to ? to : form->PageView, static_cast<Qt::Key>(key), mods);
  }
};

struct TBox {
  int L, T, W, H;
  uint16_t Restrictions = 0;
};

// Each palette button over three objects, the last selected the reference
// unless the mouse marked another.
TEST_F(DesignerAlign, PaletteButtons) {
  struct TCase {
    const char* Name;
    int Button;
    TBox In[3];
    int Reference;  // -1: the last selected
    TBox Out[3];
  } cases[] = {
      {"left edges, the reference may not move", 1,
       {{50, 10, 40, 20}, {120, 40, 30, 20}, {80, 70, 50, 20, vrNoMove}}, 2,
       {{80, 10, 40, 20}, {80, 40, 30, 20}, {80, 70, 50, 20, vrNoMove}}},
      {"left edges skip an object that may not move", 1,
       {{50, 10, 40, 20, vrNoMove}, {120, 40, 30, 20}, {80, 70, 50, 20}}, -1,
       {{50, 10, 40, 20, vrNoMove}, {80, 40, 30, 20}, {80, 70, 50, 20}}},
      {"right edges", 5, {{50, 10, 40, 20}, {120, 40, 30, 20}, {80, 70, 50, 20}}, -1,
       {{90, 10, 40, 20}, {100, 40, 30, 20}, {80, 70, 50, 20}}},
      {"top edges", 6, {{10, 50, 40, 20}, {60, 30, 30, 20}, {120, 40, 50, 10}}, 0,
       {{10, 50, 40, 20}, {60, 50, 30, 20}, {120, 50, 50, 10}}},
      {"bottom edges", 10, {{10, 50, 40, 20}, {60, 30, 30, 25}, {120, 40, 50, 10}}, 0,
       {{10, 50, 40, 20}, {60, 45, 30, 25}, {120, 60, 50, 10}}},
      {"horizontal centres, divisions truncate", 2, {{0, 10, 41, 20}, {60, 30, 31, 20}, {100, 40, 11, 10}}, 0,
       {{0, 10, 41, 20}, {5, 30, 31, 20}, {15, 40, 11, 10}}},
      {"vertical centres", 7, {{0, 0, 40, 41}, {60, 70, 30, 21}, {100, 40, 50, 11}}, 0,
       {{0, 0, 40, 41}, {60, 10, 30, 21}, {100, 15, 50, 11}}},
      {"spread across 0, 50, 300", 4, {{300, 0, 10, 10}, {0, 20, 10, 10}, {50, 40, 10, 10}}, -1,
       {{300, 0, 10, 10}, {0, 20, 10, 10}, {150, 40, 10, 10}}},
      {"spread across by value past 9999", 4, {{20000, 0, 10, 10}, {9000, 20, 10, 10}, {10500, 40, 10, 10}}, -1,
       {{20000, 0, 10, 10}, {9000, 20, 10, 10}, {14500, 40, 10, 10}}},
      {"spread across below 0", 4, {{-50, 0, 10, 10}, {-300, 20, 10, 10}, {100, 40, 10, 10}}, -1,
       {{-100, 0, 10, 10}, {-300, 20, 10, 10}, {100, 40, 10, 10}}},
      {"spread down, a fixed middle keeps its place", 9,
       {{0, 0, 10, 10}, {0, 10, 10, 10, vrNoMove}, {0, 100, 10, 10}}, -1,
       {{0, 0, 10, 10}, {0, 10, 10, 10, vrNoMove}, {0, 100, 10, 10}}},
      {"same width honours no resizing", 12, {{0, 0, 10, 10, vrNoResize}, {0, 20, 20, 10}, {0, 40, 70, 15}}, -1,
       {{0, 0, 10, 10, vrNoResize}, {0, 20, 70, 10}, {0, 40, 70, 15}}},
      {"same height", 11, {{0, 0, 10, 10}, {0, 20, 20, 33}, {0, 40, 70, 15}}, 1,
       {{0, 0, 10, 33}, {0, 20, 20, 33}, {0, 40, 70, 33}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    while (page->ObjectList.Count() > 0) page->DeleteObject(0);
    Open();
    std::vector<TvrMemoView*> v;
    for (int i = 0; i < 3; ++i) {
      v.push_back(Memo(AnsiString("M") + char('1' + i), c.In[i].L, c.In[i].T, c.In[i].W, c.In[i].H));
      v.back()->Restrictions = c.In[i].Restrictions;
    }
    Select({v[0], v[1], v[2]});
    AlignReference() = c.Reference >= 0 ? v[c.Reference] : nullptr;
    const int undo = form->UndoCount();
    form->AlignClick(c.Button);
    EXPECT_EQ(form->UndoCount(), undo + 1);
    EXPECT_TRUE(form->IsModified());
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(v[i]->GetLeft(), c.Out[i].L);
      EXPECT_EQ(v[i]->GetTop(), c.Out[i].T);
      EXPECT_EQ(v[i]->GetWidth(), c.Out[i].W);
      EXPECT_EQ(v[i]->GetHeight(), c.Out[i].H);
    }
    AlignReference() = nullptr;
    form.reset();
    Engine().CurDesigner = nullptr;
  }
}

// Too few objects, or the window's moving (for sizes: resizing) bit: nothing
// moves and no undo step is taken.
TEST_F(DesignerAlign, BlockedOrTooFewDoNothing) {
  Open();
  TvrMemoView* a = Memo("A", 10, 10, 40, 20);
  TvrMemoView* b = Memo("B", 100, 60, 50, 30);
  Select({a});
  for (int button : {1, 2, 4, 5, 6, 7, 9, 10, 11, 12}) form->AlignClick(button);
  EXPECT_EQ(form->UndoCount(), 0);
  Select({a, b});
  form->AlignClick(4);  // spreading needs three
  EXPECT_EQ(form->UndoCount(), 0);
  struct TCase {
    uint16_t Bit;
    int Button;
  } blocked[] = {{drNoMove, 1}, {drNoMove, 3}, {drNoResize, 12}};
  for (const TCase& c : blocked) {
    DesignerRestrictions() = kDesignRunRestrictions | c.Bit;
    form->AlignClick(c.Button);
    form->ZB1Click();
    DesignerRestrictions() = kDesignRunRestrictions;
    EXPECT_EQ(form->UndoCount(), c.Bit == drNoMove ? 0 : 1) << c.Button;
  }
  EXPECT_EQ(a->GetLeft(), 10);
  EXPECT_EQ(b->GetLeft(), 100);
  EXPECT_EQ(b->GetWidth(), 50);
}

// Centred on the page: the selection's extent, not each object, is centred.
TEST_F(DesignerAlign, CentredOnThePage) {
  Open();
  TvrMemoView* a = Memo("A", 10, 10, 40, 20);
  TvrMemoView* b = Memo("B", 100, 60, 50, 30);
  Select({a, b});
  form->AlignClick(3);
  const int surface = form->PageView->width();
  EXPECT_EQ(b->GetLeft() - a->GetLeft(), 90);
  EXPECT_EQ(a->GetLeft(), -(10 + (140 - surface) / 2) + 10);
  form->AlignClick(8);
  const int high = form->PageView->height();
  EXPECT_EQ(b->GetTop() - a->GetTop(), 50);
  EXPECT_EQ(a->GetTop(), 10 - (10 + (80 - high) / 2));
}

// Left and right edges with a band selected pack the objects inside the band
// side by side from the page's limit, on the row of the leftmost (rightmost)
// selected object; an object reaching below the band stays; undo puts every
// packed object back.
TEST_F(DesignerAlign, BandPacking) {
  Open();
  TvrBandView* band = Band("MasterData1", btMasterData, 100, 60);
  TvrMemoView* a = Memo("A", 300, 110, 40, 20);
  TvrMemoView* b = Memo("B", 12000, 120, 50, 20);
  TvrMemoView* c = Memo("C", 50, 130, 30, 20);
  TvrMemoView* out = Memo("Out", 5, 150, 30, 40);  // reaches below the band
  Select({band});
  form->AlignClick(1);
  const int x0 = page->LeftLimit();
  EXPECT_EQ(c->GetLeft(), x0);
  EXPECT_EQ(a->GetLeft(), x0 + 30);
  EXPECT_EQ(b->GetLeft(), x0 + 70);
  for (TvrView* v : {a, b, c}) EXPECT_EQ(v->GetTop(), 100);
  EXPECT_EQ(out->GetLeft(), 5);
  EXPECT_EQ(out->GetTop(), 150);
  form->UndoBClick();
  EXPECT_EQ(a->GetLeft(), 300);
  EXPECT_EQ(b->GetLeft(), 12000);
  EXPECT_EQ(c->GetLeft(), 50);
  EXPECT_EQ(c->GetTop(), 130);

  Select({band, a});
  a->Restrictions = vrNoMove;
  form->AlignClick(5);
  const int x1 = page->RightLimit();
  EXPECT_EQ(b->GetLeft(), x1 - 50);
  EXPECT_EQ(a->GetLeft(), 300);  // may not move; its width still counts
  EXPECT_EQ(c->GetLeft(), x1 - 50 - 40 - 30);
  EXPECT_EQ(b->GetTop(), 100);  // the band is the rightmost selected object
}

TEST_F(DesignerAlign, ZOrder) {
  struct TCase {
    const char* Name;
    bool Front;
    uint16_t FourthRestrictions;
    std::vector<std::string> Want;
  } cases[] = {
      {"bring to front", true, 0, {"A", "C", "B", "D"}},
      {"send to back", false, 0, {"B", "D", "A", "C"}},
      {"an object that may not move stays", false, vrNoMove, {"B", "A", "C", "D"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    while (page->ObjectList.Count() > 0) page->DeleteObject(0);
    Open();
    std::vector<TvrMemoView*> v = Four();
    v[3]->Restrictions = c.FourthRestrictions;
    Select({v[1], v[3]});
    if (c.Front) form->ZB1Click();
    else form->ZB2Click();
    EXPECT_EQ(Order(*page), c.Want);
    EXPECT_EQ(form->UndoCount(), 1);
    form->UndoBClick();
    EXPECT_EQ(Order(*page), (std::vector<std::string>{"A", "B", "C", "D"}));
    form.reset();
    Engine().CurDesigner = nullptr;
  }
}

// Fit to grid: nearest multiple, halves to even; a size that would become 0
// becomes one step; restrictions are not consulted.
TEST_F(DesignerAlign, FitToGrid) {
  Open();
  form->SetGridSize(8);
  struct TCase {
    TBox In, Out;
  } cases[] = {
      {{3, 5, 13, 11}, {0, 8, 16, 8}},
      {{12, 20, 3, 4}, {16, 16, 8, 8}},  // 12/8 = 1.5 -> 2; 20/8 = 2.5 -> 2; 3 -> 0 -> 8; 4/8 = 0.5 -> 0 -> 8
      {{-13, 36, 100, 28, vrNoMove | vrNoResize}, {-16, 32, 96, 32}},
  };
  std::vector<TvrMemoView*> v;
  for (const TCase& c : cases) {
    v.push_back(Memo("M" + IntToStr(v.size()), c.In.L, c.In.T, c.In.W, c.In.H));
    v.back()->Restrictions = c.In.Restrictions;
  }
  Select({v[0], v[1], v[2]});
  form->GB3Click();
  for (size_t i = 0; i < v.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(v[i]->GetLeft(), cases[i].Out.L);
    EXPECT_EQ(v[i]->GetTop(), cases[i].Out.T);
    EXPECT_EQ(v[i]->GetWidth(), cases[i].Out.W);
    EXPECT_EQ(v[i]->GetHeight(), cases[i].Out.H);
  }
  EXPECT_EQ(form->UndoCount(), 1);
}

TEST(DesignerAlignArithmetic, OrderIsNumericAndStable) {
  EXPECT_EQ(OrderByCoordinate({10000, 9999, -1, 0, 9999, 123456}), (std::vector<int>{2, 3, 1, 4, 0, 5}));
  EXPECT_EQ(SpreadPositions({0, 50, 300}, {false, false, false}), (std::vector<int>{0, 150, 300}));
  EXPECT_EQ(SpreadPositions({0, 1, 2, 10}, {false, true, false, false}), (std::vector<int>{0, 1, 4, 10}));
}

// The arrow walk: nearest in the direction, the earlier one on ties, past
// the right side only to the wrong side's farthest (wrapping), never to an
// object with the same left.
TEST(DesignerAlignArithmetic, ArrowWalk) {
  const TRect s = Rect(100, 100, 150, 120);
  struct TCase {
    const char* Name;
    std::vector<TRect> Others;
    int Dx, Dy;
    int Want;
  } cases[] = {
      {"nearest to the right", {Rect(400, 100, 420, 120), Rect(200, 100, 220, 120)}, 1, 0, 1},
      {"the same row beats a nearer one below", {Rect(160, 300, 180, 320), Rect(260, 105, 280, 115)}, 1, 0, 1},
      {"ties: the earlier", {Rect(200, 100, 220, 120), Rect(200, 100, 230, 120)}, 1, 0, 0},
      {"wraps to the smallest left", {Rect(50, 100, 60, 120), Rect(10, 300, 20, 320)}, 1, 0, 1},
      {"the same left is never chosen", {Rect(100, 300, 140, 320)}, 1, 0, -1},
      {"no other object", {}, 1, 0, -1},
      {"left: nearest", {Rect(10, 100, 20, 120), Rect(60, 100, 90, 120)}, -1, 0, 1},
      {"left: wraps to the largest right", {Rect(160, 100, 170, 120), Rect(300, 100, 320, 120)}, -1, 0, 1},
      {"down: nearest", {Rect(100, 400, 150, 420), Rect(100, 200, 150, 220)}, 0, 1, 1},
      {"up: nearest", {Rect(100, 0, 150, 10), Rect(100, 50, 150, 60)}, 0, -1, 1},
      {"down: the same top is never chosen", {Rect(300, 100, 320, 110)}, 0, 1, -1},
  };
  for (const TCase& c : cases) EXPECT_EQ(NearestNeighbour(s, c.Others, c.Dx, c.Dy), c.Want) << c.Name;
}

// Arrows pressed in the window: the walk selects the neighbour; with Alt the
// object snaps against it only when it does not overlap it already.
TEST_F(DesignerAlign, ArrowKeysWalkAndSnap) {
  Open();
  TvrMemoView* a = Memo("A", 100, 100, 50, 20);
  TvrMemoView* b = Memo("B", 300, 100, 40, 20);
  TvrMemoView* c = Memo("C", 20, 300, 40, 20);
  Select({a});
  Key(Qt::Key_Right);
  EXPECT_TRUE(b->Selected);
  EXPECT_FALSE(a->Selected);
  EXPECT_EQ(form->FSelectedCount, 1);
  Key(Qt::Key_Right);  // nothing right of B: wraps to the smallest left
  EXPECT_TRUE(c->Selected);

  struct TCase {
    const char* Name;
    int BLeft;
    int Want;
    bool Undo;
  } snaps[] = {{"apart: snaps", 300, 250, true}, {"overlapping: stays", 130, 100, false}};
  for (const TCase& k : snaps) {
    SCOPED_TRACE(k.Name);
    a->SetLeft(100);
    b->SetLeft(k.BLeft);
    Select({a});
    form->ClearUndo();
    form->SetModified(false);
    Key(Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(a->GetLeft(), k.Want);
    EXPECT_TRUE(a->Selected);
    EXPECT_EQ(form->UndoCount(), k.Undo ? 1 : 0);
    EXPECT_EQ(form->IsModified(), k.Undo);
  }
}

// Ctrl+arrow moves, Shift+arrow sizes, by one pixel; an object that may not
// be resized stays as it is under Shift.
TEST_F(DesignerAlign, ArrowKeysMoveAndSize) {
  Open();
  TvrMemoView* a = Memo("A", 100, 100, 50, 20);
  TvrMemoView* b = Memo("B", 300, 100, 40, 20);
  b->Restrictions = vrNoResize;
  Select({a, b});
  Key(Qt::Key_Right, Qt::ControlModifier);
  Key(Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(a->GetLeft(), 101);
  EXPECT_EQ(a->GetTop(), 101);
  EXPECT_EQ(b->GetLeft(), 301);
  Key(Qt::Key_Left, Qt::ShiftModifier);
  Key(Qt::Key_Up, Qt::ShiftModifier);
  EXPECT_EQ(a->GetWidth(), 49);
  EXPECT_EQ(a->GetHeight(), 19);
  EXPECT_EQ(b->GetWidth(), 40);
  EXPECT_EQ(b->GetLeft(), 301);
  EXPECT_EQ(form->UndoCount(), 4);
}

// Short cuts, whichever child has the focus.
TEST_F(DesignerAlign, ShortCuts) {
  Open();
  TvrMemoView* a = Memo("A", 100, 100, 50, 20);
  // Ctrl+G toggles the grid without a selection.
  const bool grid = form->ShowGrid;
  Key(Qt::Key_G, Qt::ControlModifier, form->ScrollBox1);
  EXPECT_EQ(form->ShowGrid, !grid);
  EXPECT_EQ(form->GB1->Down(), !grid);
  // Ctrl+5 sets the frame width 5 of the selection.
  Select({a});
  form->SelectionChanged();  // as the mouse tools do after selecting
  Key(Qt::Key_5, Qt::ControlModifier, form->Tab1);
  EXPECT_EQ(form->C4->currentText(), "5");
  EXPECT_FLOAT_EQ(a->FrameWidth, 5.0f);
  // Page Down scrolls 200 pixels, whatever the selection.
  form->ScrollBox1->verticalScrollBar()->setValue(0);
  Key(Qt::Key_PageDown);
  EXPECT_EQ(form->ScrollBox1->verticalScrollBar()->value(),
            std::min(200, form->ScrollBox1->verticalScrollBar()->maximum()));
  EXPECT_GT(form->ScrollBox1->verticalScrollBar()->maximum(), 0);
  form->UnselectAll();
  Key(Qt::Key_PageUp);
  EXPECT_EQ(form->ScrollBox1->verticalScrollBar()->value(), 0);
  // Delete with the font size box focused edits the box, not the page.
  Select({a});
  // The selection's commands are enabled as the page's selection does it.
  form->SelectionChanged();
  form->activateWindow();
  QWidget* box = form->C3->lineEdit() ? static_cast<QWidget*>(form->C3->lineEdit()) : form->C3;
  box->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(form->C3->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == form->C3)
      << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "no focus") << " "
      << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "no window");
  Key(Qt::Key_Delete, Qt::NoModifier, QApplication::focusWidget());
  EXPECT_EQ(page->ObjectList.Count(), 1);
  // Elsewhere it deletes the selection.
  form->PageView->setFocus();
  QApplication::processEvents();
  Key(Qt::Key_Delete);
  EXPECT_EQ(page->ObjectList.Count(), 0);
  EXPECT_EQ(form->FSelectedCount, 0);
}

// Esc drops the selection and returns to the select tool.
TEST_F(DesignerAlign, EscapeUnselects) {
  Open();
  TvrMemoView* a = Memo("A", 100, 100, 50, 20);
  Select({a});
  form->OB2->SetDown(true);
  Key(Qt::Key_Escape);
  EXPECT_FALSE(a->Selected);
  EXPECT_EQ(form->FSelectedCount, 0);
  EXPECT_TRUE(form->OB1->Down());
}

// Esc while an insert tool's hover frame shows, an object selected: the
// page hears the mouse leave, so the frame goes, leaves no mark, and is
// put out of the page.
TEST_F(DesignerAlign, EscapeTakesTheHoverFrameAway) {
  Open();
  form->SetGridSize(8);
  TvrMemoView* a = Memo("A", 100, 100, 50, 20);
  form->RedrawPage();
  const QImage clean = Buffer();
  TvrTBButton* memoTool = nullptr;
  for (QObject* child : form->Panel4->children())
    if (auto* b = dynamic_cast<TvrTBButton*>(child); b && b->property("Tag").toInt() == gtMemo) memoTool = b;
  ASSERT_NE(memoTool, nullptr);
  PressButton(memoTool);
  form->OB2MouseDown(false);
  // Still selected when the key comes, so the move to the corner keeps
  // the frame where the leave put it.
  Select({a});
  form->SelectionChanged();
  QMouseEvent move(QEvent::MouseMove, QPointF(300, 300), form->PageView->mapToGlobal(QPointF(300, 300)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(form->PageView, &move);
  ASSERT_NE(Buffer(), clean) << "the hover frame shows";
  Key(Qt::Key_Escape);
  EXPECT_TRUE(form->OB1->Down());
  EXPECT_FALSE(a->Selected);
  EXPECT_LT(form->PageView->DragFrame().Left, -9000);
  EXPECT_EQ(page->ObjectList.Count(), 1);
  EXPECT_EQ(Buffer(), clean) << "neither the frame nor the handles are left";
}

// Enter in the size or frame-width box, and Ctrl+digit, format through the
// one formatting command: an undo step each, the report marked modified,
// the remembered formatting updated; Undo gives the old value back.
TEST_F(DesignerAlign, BoxKeysRecordAnUndoStep) {
  Open();
  TvrMemoView* a = Memo("A", 100, 100, 50, 20);
  a->Font.Size = 10;
  a->FrameWidth = 1;
  struct TCase {
    const char* What;
    TvrComboBox* Box;  // the box typed into and focused, or none
    const char* Text;
    int Key;
    Qt::KeyboardModifiers Mods;
    int FontSize;
    float FrameWidth;
  } cases[] = {
      {"Enter in the size box", form->C3, "14", Qt::Key_Return, Qt::NoModifier, 14, 1.0f},
      {"Enter in the frame-width box", form->C4, "0,5", Qt::Key_Enter, Qt::NoModifier, 10, 0.5f},
      {"Ctrl+3", nullptr, "", Qt::Key_3, Qt::ControlModifier, 10, 3.0f},
  };
  form->activateWindow();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    Select({a});
    form->SelectionChanged();  // as the mouse tools do after selecting
    form->SetModified(false);
    const int steps = form->UndoCount();
    QWidget* to = form->Tab1;
    if (c.Box) {
      c.Box->setCurrentText(c.Text);
      QWidget* box = c.Box->lineEdit() ? static_cast<QWidget*>(c.Box->lineEdit()) : c.Box;
      box->setFocus();
      QApplication::processEvents();
      to = QApplication::focusWidget();
    }
    Key(c.Key, c.Mods, to);
    TvrMemoView* now = static_cast<TvrMemoView*>(page->ObjectList[0]);
    EXPECT_EQ(now->Font.Size, c.FontSize);
    EXPECT_FLOAT_EQ(now->FrameWidth, c.FrameWidth);
    if (c.FontSize != 10) {
      EXPECT_EQ(RememberedFormatting().LastFontSize, c.FontSize);
    } else {
      EXPECT_FLOAT_EQ(RememberedFormatting().LastFrameWidth, c.FrameWidth);
    }
    EXPECT_EQ(form->UndoCount(), steps + 1);
    EXPECT_TRUE(form->IsModified());
    form->UndoBClick();
    now = static_cast<TvrMemoView*>(page->ObjectList[0]);
    EXPECT_EQ(now->Font.Size, 10);
    EXPECT_FLOAT_EQ(now->FrameWidth, 1.0f);
    a = now;
  }
}

// A size box whose text is not a number: the error is shown, nothing is
// formatted and no step recorded.
TEST_F(DesignerAlign, EnterWithANonNumberFormatsNothing) {
  Open();
  TvrMemoView* a = Memo("A", 100, 100, 50, 20);
  a->Font.Size = 10;
  Select({a});
  form->SelectionChanged();
  form->activateWindow();
  form->C3->setCurrentText("big");
  QWidget* box = form->C3->lineEdit() ? static_cast<QWidget*>(form->C3->lineEdit()) : form->C3;
  box->setFocus();
  QApplication::processEvents();
  Key(Qt::Key_Return, Qt::NoModifier, QApplication::focusWidget());
  EXPECT_EQ(a->Font.Size, 10);
  EXPECT_EQ(form->UndoCount(), 0);
  EXPECT_EQ(asked->Asked.size(), 1u);
}

}  // namespace
}  // namespace vr::testing
