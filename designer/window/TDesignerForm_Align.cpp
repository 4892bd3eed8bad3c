// The designer window's alignment palette, z-order commands, fit-to-grid and
// keyboard. All of them arrange the selected objects of the current page.
//
// Alignment takes a reference object (the one the mouse marked as
// AlignReference, else the last selected object in list order); left and
// right alignment with a band selected pack the band's objects side by side
// instead. Objects whose own word forbids moving (or, for same width and
// height, resizing) keep their place; the window-wide word's moving bit turns
// every command here into nothing, with no undo step.
//
// Spreading and packing order objects by their coordinate as a number, ties
// in list order: coordinates of 10000 and more, or below 0, take their place
// by value too.
//
// Keys reach FormKeyDown through the window's event filter, installed on the
// application, for every key pressed in the window or in the dialog page's
// form, whichever child has the focus.
#include <QtCore/QEvent>
#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <numeric>

#include "designer/window/TDesignerForm.h"
#include "designer/window/TDesignerAlign.h"
#include "designer/page/TvrDesigner.h"
#include "designer/page/TvrDesignerPage.h"
#include "designer/dialogs/TvrPageForm.h"
#include "engine/TvrBandView.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrView.h"
#include "output/forms/TvrComboBox.h"
#include "output/forms/TvrToolBar.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TextHelpers.h"
#include "platform/rtl/UiService.h"

namespace vr {

// ---- the pure parts ---------------------------------------------------------------

std::vector<int> OrderByCoordinate(const std::vector<int>& coordinates) {
  // The result holds indices into the input, not coordinates: {30, 10, 30} gives {1, 0, 2}. The
  // stable sort is what keeps the two 30s in their given order. An empty input gives an empty
  // result.
  std::vector<int> order(coordinates.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return coordinates[a] < coordinates[b]; });
  return order;
}

// Expects coordinates in ascending order and one fixed entry for each. The first and last stay
// put, and those between are set one step after their predecessor. {0, 5, 7, 100} has step 33 and
// becomes {0, 33, 66, 100}, so the remainder of the division falls into the last gap. If the 5 is
// fixed, the next is measured from it and the result is {0, 5, 38, 100}.
std::vector<int> SpreadPositions(const std::vector<int>& sorted, const std::vector<bool>& fixed) {
  std::vector<int> r = sorted;
  const int n = static_cast<int>(r.size());
  // With fewer than three there is nothing between the ends. This also keeps the empty list from
  // being indexed and a single entry from dividing by zero.
  if (n < 3) return r;
  const int step = (r[n - 1] - r[0]) / (n - 1);
  for (int i = 1; i <= n - 2; ++i)
    if (!fixed[i]) r[i] = r[i - 1] + step;
  return r;
}

// Returns an index into others, or -1. Each rectangle gets a score: its distance along the
// direction asked for plus its offset across it, the lowest winning. A nonzero dx selects the
// horizontal search and dy is then ignored; otherwise a positive dy means down and anything else
// up.
int NearestNeighbour(const TRect& s, const std::vector<TRect>& others, int dx, int dy) {
  const int L = s.Left, T = s.Top, R = s.Right, B = s.Bottom;
  int best = -1, bestDistance = kNoNeighbour;
  for (size_t i = 0; i < others.size(); ++i) {
    const TRect& o = others[i];
    int g = 0, d = kNoNeighbour;
    if (dx != 0) {
      // The vertical offset of o from s.
      if (o.Top <= T && o.Bottom >= B) g = 0;
      else if (o.Top < B && o.Bottom > T) g = o.Top - T;
      else if (o.Top >= B) g = o.Top - B;
      else g = T - o.Bottom;
      if (dx > 0) {
        // An object that does not start further right than s gets a huge offset, so one that does
        // is preferred. It can still win when there is no other: with s at 100 and others at 20
        // and 60, the scores are kNoNeighbour - 80 and kNoNeighbour - 40, so the search wraps
        // round to the one at 20. An equal left edge scores exactly kNoNeighbour and is not taken.
        if (o.Left <= L) g = kNoNeighbour;
        // An object clear of s is measured from the right edge of s, an overlapping one from its
        // left edge. With s from 100 to 150, a left of 170 on the same rows scores 20.
        d = o.Left >= R ? g + o.Left - R : g + o.Left - L;
      } else {
        if (o.Right >= R) g = kNoNeighbour;
        // The mirror of the search to the right: right edges decide the side, and with nothing
        // further left the object reaching furthest right wins.
        d = o.Right <= L ? g + L - o.Right : g + R - o.Right;
      }
    } else {
      // The same scoring with the axes exchanged: here g is the horizontal offset, and d adds the
      // distance up or down.
      if (o.Left <= L && o.Right >= R) g = 0;
      else if (o.Left < R && o.Right > L) g = o.Left - L;
      else if (o.Left >= R) g = o.Left - R;
      else g = L - o.Right;
      if (dy > 0) {
        if (o.Top <= T) g = kNoNeighbour;
        d = o.Top >= B ? g + o.Top - B : g + o.Top - T;
      } else {
        if (o.Bottom >= B) g = kNoNeighbour;
        d = o.Bottom <= T ? g + T - o.Bottom : g + B - o.Bottom;
      }
    }
    // The strict comparison lets the earlier object win a tie and turns away a score of exactly
    // kNoNeighbour.
    if (d < bestDistance) {
      bestDistance = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

namespace {

// Tests the object's own word alone. The window-wide word is a separate test, which the calling
// commands make for themselves.
bool MayMove(const TvrView& v) { return !(v.Restrictions & vrNoMove); }
bool MayResize(const TvrView& v) { return !(v.Restrictions & vrNoResize); }

// Right and Bottom are position plus size, so two objects that touch share a coordinate and have a
// gap of 0.
TRect Bounds(TvrView& v) {
  return Rect(v.GetLeft(), v.GetTop(), v.GetLeft() + v.GetWidth(), v.GetTop() + v.GetHeight());
}

// The selected objects in list order.
std::vector<TvrView*> Selection(TvrPage& page) {
  // The result is a snapshot of pointers, so a loop over it is unaffected by changes to the
  // objects' coordinates or flags.
  std::vector<TvrView*> r;
  for (int i = 0; i < page.ObjectList.Count(); ++i)
    if (page.ObjectList[i]->Selected) r.push_back(page.ObjectList[i]);
  return r;
}

// Extremes of the selection: the search starts from the last selected
// object and takes another only when it is strictly better.
template <class Better>
TvrView* Extreme(const std::vector<TvrView*>& selected, Better better) {
  // The callers in AlignClick use the result without a null test, so they depend on its earlier
  // return for an empty selection.
  if (selected.empty()) return nullptr;
  TvrView* best = selected.back();
  for (TvrView* v : selected)
    if (better(*v, *best)) best = v;
  return best;
}
TvrView* Leftmost(const std::vector<TvrView*>& s) {
  return Extreme(s, [](TvrView& a, TvrView& b) { return a.GetLeft() < b.GetLeft(); });
}
TvrView* Rightmost(const std::vector<TvrView*>& s) {
  // Compares right edges, not left ones: an object at 10 with width 200 beats one at 100 with
  // width 50.
  return Extreme(s, [](TvrView& a, TvrView& b) { return a.GetLeft() + a.GetWidth() > b.GetLeft() + b.GetWidth(); });
}
TvrView* Topmost(const std::vector<TvrView*>& s) {
  return Extreme(s, [](TvrView& a, TvrView& b) { return a.GetTop() < b.GetTop(); });
}
TvrView* Bottommost(const std::vector<TvrView*>& s) {
  return Extreme(s, [](TvrView& a, TvrView& b) { return a.GetTop() + a.GetHeight() > b.GetTop() + b.GetHeight(); });
}

// The least number of selected objects each palette button needs.
constexpr int kAlignNeeds[13] = {0, 2, 2, 1, 3, 2, 2, 2, 1, 3, 2, 2, 2};

}  // namespace

// ---- alignment ----------------------------------------------------------------------

TvrView* TDesignerForm::AlignReferenceObject() const {
  // The object returned need not be selected, because a marked reference is checked for being on
  // the page and nothing more. Null means there is no page, or neither a valid reference nor a
  // selected object.
  if (!Page) return nullptr;
  TvrView* ref = AlignReference();
  // A reference the page no longer holds is none.
  if (ref && Page->ObjectList.IndexOf(ref) >= 0) return ref;
  TvrView* last = nullptr;
  for (int i = 0; i < Page->ObjectList.Count(); ++i)
    if (Page->ObjectList[i]->Selected) last = Page->ObjectList[i];
  return last;
}

// Buttons 1, 5, 6 and 10 align left, right, top and bottom edges; 2 and 7 align centres; 3 and 8
// centre the group in the page view; 4 and 9 spread; 11 and 12 copy height and width. The refusals
// all come first, so a command that does nothing changes neither the objects nor the undo buffer.
void TDesignerForm::AlignClick(int button) {
  if (!Page || button < 1 || button > 12) return;
  const bool sizing = button == 11 || button == 12;
  if (DesignerRestrictions() & (sizing ? drNoResize : drNoMove)) return;
  TvrBandView* band = nullptr;
  // FindSelectedBand fills in band, and short-circuiting means it is asked for buttons 1 and 5
  // alone. When packing is true, band is not null.
  const bool packing = (button == 1 || button == 5) && FindSelectedBand(band) && band;
  // Packing skips the minimum count, since one selected band is enough to name the objects it
  // works on.
  if (!packing && FSelectedCount < kAlignNeeds[button]) return;
  std::vector<TvrView*> selected = Selection(*Page);
  if (selected.empty()) return;
  // Runs while the objects still have their old bounds. Keep it ahead of the setters on both paths
  // below.
  PageView->DrawSelectionMarks(1);

  if (packing) {
    // The band's objects, by their left, side by side from the page's left
    // or right limit, on the row of the leftmost (rightmost) selected object.
    const int bandTop = band->GetTop(), bandBottom = band->GetTop() + band->GetHeight();
    std::vector<TvrView*> inside;
    for (int i = 0; i < Page->ObjectList.Count(); ++i) {
      TvrView* v = Page->ObjectList[i];
      if (v->ObjectType == gtBand) continue;
      // The object must lie wholly within the band's height, selected or not. For a band from 100
      // to 150, an object at 120 with height 30 belongs to it, and one with height 31 does not.
      if (v->GetTop() >= bandTop && v->GetTop() + v->GetHeight() <= bandBottom) inside.push_back(v);
    }
    // The undo step holds the objects that move as well as the selection,
    // so that undoing the packing puts every packed object back.
    if (DisableUndo) {
      SetModified(true);
    } else {
      ClearRedo();
      std::vector<std::pair<TvrView*, int>> pairs;
      for (int i = 0; i < Page->ObjectList.Count(); ++i) {
        TvrView* v = Page->ObjectList[i];
        if (v->Flags & kFlagNotRecorded) continue;
        // Each object is paired with its current list index. This runs before the positions
        // change, so the step is built from the state to be restored.
        if (v->Selected || std::find(inside.begin(), inside.end(), v) != inside.end()) pairs.emplace_back(v, i);
      }
      if (pairs.empty()) SetModified(true);
      else RecordUndo(UndoBuffer, uaModify, std::move(pairs));
    }
    // lefts runs parallel to inside, so an index from order serves both. It is filled before the
    // first SetLeft, so moving objects cannot disturb the order.
    std::vector<int> lefts;
    for (TvrView* v : inside) lefts.push_back(v->GetLeft());
    const std::vector<int> order = OrderByCoordinate(lefts);
    if (button == 1) {
      int x = Page->LeftLimit();
      // Read once before the loop, because the loop may move the very object it is taken from.
      const int y = Leftmost(selected)->GetTop();
      for (int k : order) {
        TvrView* v = inside[k];
        if (MayMove(*v)) {
          v->SetLeft(x);
          v->SetTop(y);
        }
        // The width is added even for an object that may not move, so it takes up room in the row
        // without changing place. From a limit of 20, widths 50 and 30 give lefts 20 and 70.
        x += v->GetWidth();
      }
    } else {
      int x = Page->RightLimit();
      const int y = Rightmost(selected)->GetTop();
      // Works from the rightmost object inwards, with x as the right edge of the next one. From a
      // limit of 500, widths 30 and then 50 give lefts 470 and 420.
      for (auto it = order.rbegin(); it != order.rend(); ++it) {
        TvrView* v = inside[*it];
        if (MayMove(*v)) {
          v->SetLeft(x - v->GetWidth());
          v->SetTop(y);
        }
        x -= v->GetWidth();
      }
    }
    RefreshSelectionFrame();
    RedrawPage();
    return;
  }

  // The packing path has returned by now, having recorded its own undo step. This call has to stay
  // ahead of the setters in the switch.
  BeforeChange();
  // Not null here: the selection is not empty, so at least the last selected object is found.
  TvrView* ref = AlignReferenceObject();
  switch (button) {
    case 1:
      for (TvrView* v : selected)
        if (MayMove(*v)) v->SetLeft(ref->GetLeft());
      break;
    // The object's own width is subtracted so that right edges meet: a reference at 100 with width
    // 80 puts an object of width 30 at 150.
    case 5:
      for (TvrView* v : selected)
        if (MayMove(*v)) v->SetLeft(ref->GetLeft() + ref->GetWidth() - v->GetWidth());
      break;
    case 6:
      for (TvrView* v : selected)
        if (MayMove(*v)) v->SetTop(ref->GetTop());
      break;
    case 10:
      for (TvrView* v : selected)
        if (MayMove(*v)) v->SetTop(ref->GetTop() + ref->GetHeight() - v->GetHeight());
      break;
    case 2: {
      // Both widths are halved as integers. A reference at 100 with width 80 has its centre at
      // 140, and an object of width 30 goes to 125. The reference itself comes out where it was,
      // as the same half is added and subtracted.
      const int c = ref->GetLeft() + ref->GetWidth() / 2;
      for (TvrView* v : selected)
        if (MayMove(*v)) v->SetLeft(c - v->GetWidth() / 2);
      break;
    }
    case 7: {
      const int c = ref->GetTop() + ref->GetHeight() / 2;
      for (TvrView* v : selected)
        if (MayMove(*v)) v->SetTop(c - v->GetHeight() / 2);
      break;
    }
    case 3: {
      const int left = Leftmost(selected)->GetLeft();
      TvrView* r = Rightmost(selected);
      const int extent = r->GetLeft() + r->GetWidth() - left;
      // One shift for the whole group keeps the spacing between objects that may move. With left
      // 40, extent 200 and a view 1000 wide, the shift is -360, the group starts at 400 and 400
      // remains on each side. The measure is the view's width, not the page limits.
      const int shift = left + (extent - PageView->width()) / 2;
      for (TvrView* v : selected)
        if (MayMove(*v)) v->SetLeft(v->GetLeft() - shift);
      break;
    }
    case 8: {
      const int top = Topmost(selected)->GetTop();
      TvrView* b = Bottommost(selected);
      const int extent = b->GetTop() + b->GetHeight() - top;
      const int shift = top + (extent - PageView->height()) / 2;
      for (TvrView* v : selected)
        if (MayMove(*v)) v->SetTop(v->GetTop() - shift);
      break;
    }
    case 4:
    case 9: {
      const bool across = button == 4;
      // Spreads left or top edges at equal steps, so objects of different sizes end up with
      // different gaps. order leads from a sorted place back to the object in selected.
      std::vector<int> coords;
      for (TvrView* v : selected) coords.push_back(across ? v->GetLeft() : v->GetTop());
      const std::vector<int> order = OrderByCoordinate(coords);
      std::vector<int> sorted;
      std::vector<bool> fixed;
      for (int k : order) {
        sorted.push_back(coords[k]);
        fixed.push_back(!MayMove(*selected[k]));
      }
      const std::vector<int> placed = SpreadPositions(sorted, fixed);
      for (size_t i = 0; i < order.size(); ++i) {
        TvrView* v = selected[order[i]];
        if (fixed[i]) continue;
        if (across) v->SetLeft(placed[i]);
        else v->SetTop(placed[i]);
      }
      break;
    }
    case 11:
    case 12:
      for (TvrView* v : selected) {
        // The reference already has the size being copied. Resizing leaves positions alone, so
        // MayMove is not asked.
        if (v == ref || !MayResize(*v)) continue;
        if (button == 11) v->SetHeight(ref->GetHeight());
        else v->SetWidth(ref->GetWidth());
      }
      break;
  }
  RefreshSelectionFrame();
  RefreshInspectorAndStatus();
  RedrawPage();
}

// ---- z-order and grid -----------------------------------------------------------------

namespace {

// Takes the selected objects that may move out of the list, in their order.
std::vector<TvrView*> TakeMovable(TReportObjectList& list) {
  std::vector<TvrView*> taken;
  // The index advances only past an object that stays, because Delete brings the next one into the
  // same place. The caller must put the taken objects back, or the page loses them.
  for (int i = 0; i < list.Count();) {
    TvrView* v = list[i];
    if (v->Selected && MayMove(*v)) {
      taken.push_back(v);
      list.Delete(i);
    } else {
      ++i;
    }
  }
  return taken;
}

}  // namespace

void TDesignerForm::ZB1Click() {
  if (!Page || (DesignerRestrictions() & drNoMove)) return;
  // The undo step is taken before the list is changed, while it still holds the old order.
  AddUndoAction(uaOrder);
  // The list is emptied of movable selected objects before the first is added back. With B and D
  // selected, A B C D becomes A C B D.
  for (TvrView* v : TakeMovable(Page->ObjectList)) Page->ObjectList.Add(v);
  OrderBands(Page->ObjectList);
  RedrawPage();
}

void TDesignerForm::ZB2Click() {
  if (!Page || (DesignerRestrictions() & drNoMove)) return;
  AddUndoAction(uaOrder);
  const std::vector<TvrView*> taken = TakeMovable(Page->ObjectList);
  // Inserting at a rising index keeps the taken objects in their own order: with B and D selected,
  // A B C D becomes B D A C. Inserting each at 0 would reverse them.
  for (size_t i = 0; i < taken.size(); ++i) Page->ObjectList.Insert(static_cast<int>(i), taken[i]);
  OrderBands(Page->ObjectList);
  RedrawPage();
}

void TDesignerForm::GB3Click() {
  if (!Page) return;
  AddUndoAction(uaModify);
  // Gives the multiple of step nearest to value: with step 4, 9 becomes 8 and 11 becomes 12. A
  // step of 0 or less leaves the value alone and avoids a division by zero.
  auto fit = [](int value, int step) { return step > 0 ? RoundToEven(static_cast<double>(value) / step) * step : value; };
  PageView->DrawSelectionMarks(1);
  for (TvrView* v : Selection(*Page)) {
    const int left = fit(v->GetLeft(), GridStepX), top = fit(v->GetTop(), GridStepY);
    int width = fit(v->GetWidth(), GridStepX), height = fit(v->GetHeight(), GridStepY);
    // A size below half a step rounds to 0, which would leave nothing of the object to see; it
    // gets one full step instead. With step 10, a width of 3 becomes 10.
    if (width == 0) width = GridStepX;
    if (height == 0) height = GridStepY;
    v->SetLeft(left);
    v->SetTop(top);
    v->SetWidth(width);
    v->SetHeight(height);
  }
  RedrawPage();
  RefreshInspectorAndStatus();
  RefreshSelectionFrame();
}

// ---- keys ---------------------------------------------------------------------------------

void TDesignerForm::MoveOrSizeSelected(int dx, int dy, bool size) {
  if (!Page) return;
  AddUndoAction(uaModify);
  CaptureSelectionRegion();
  // Taken before the loop, so area stands for the selection at its old place, which has to be
  // repainted once the objects have left it.
  TRegion area = SelectionRegion();
  PageView->DrawSelectionMarks(1);
  const uint16_t r = DesignerRestrictions();
  int last = -1;
  for (int i = 0; i < Page->ObjectList.Count(); ++i) {
    TvrView* v = Page->ObjectList[i];
    if (!v->Selected) continue;
    // Recorded before the restrictions are tested, so it is the last selected object's index
    // whether or not that object changes. With none selected it stays -1, and all objects are
    // painted.
    last = i;
    // An object that may not be resized stays as it is under Shift+arrow.
    if (size) {
      if (!(r & drNoResize) && MayResize(*v)) {
        v->SetWidth(v->GetWidth() + dx);
        v->SetHeight(v->GetHeight() + dy);
      }
    } else if (!(r & drNoMove) && MayMove(*v)) {
      v->SetLeft(v->GetLeft() + dx);
      v->SetTop(v->GetTop() + dy);
    }
  }
  RefreshInspectorAndStatus();
  RefreshSelectionFrame();
  PageView->PaintObjects(last < 0 ? kPaintAllObjects : last, area);
}

namespace {

// The focus often sits in a child, such as the line edit of an editable combo box, so descendants
// count as well. A null box gives false.
bool HasFocusIn(QWidget* box) {
  QWidget* f = QApplication::focusWidget();
  return box && f && (f == box || box->isAncestorOf(f));
}

// A tool button pressed from the keyboard: a toggle changes its state
// first, then its command runs.
void PressFromKeys(TvrSpeedButton* b, bool toggle) {
  if (!b) return;
  if (toggle) b->SetDown(!b->Down());
  b->Click();
}

}  // namespace

// The tests run from top to bottom and the first match wins, so their order is part of the
// behaviour. True means the key is used up; false lets it go on to the widget with the focus.
// Escape and F11 do their work and still return false.
bool TDesignerForm::FormKeyDown(int key, Qt::KeyboardModifiers shift) {
  const bool ctrl = shift & Qt::ControlModifier, alt = shift & Qt::AltModifier, shifted = shift & Qt::ShiftModifier;
  // Looks at these three modifiers alone, so a key from the numeric keypad, which carries a
  // modifier of its own in Qt, still counts as plain.
  const bool none = !(shift & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier));
  const bool any = FSelectedCount > 0;
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;

  if (key == Qt::Key_Escape && !PageView->MouseIsDown) {
    PressButton(OB1);
    OB1Click();
    // As if the mouse left the page and came back at its corner: a hover
    // frame still drawn is taken away.
    PageView->MouseLeave();
    PageView->MouseMove(Qt::NoButton, Qt::NoModifier, 0, 0);
    UnselectAll();
    RedrawPage();
    SelectionChanged();
    return false;
  }
  if (key == Qt::Key_F11) {
    SetInspectorVisible(true);
    return false;
  }
  // Must stay ahead of the Enter test for a single selected object, which would otherwise open the
  // editor while a value is being entered in C3 or C4.
  if (enter && (HasFocusIn(C3) || HasFocusIn(C4))) {
    DoClick(HasFocusIn(C3) ? static_cast<QObject*>(C3) : C4);
    return true;
  }
  if (key == Qt::Key_Insert && none && !IsDialogPage) {
    ShowFieldsTool(true);
    return true;
  }
  // Shift+Delete is left for the cut command further down. While C3 has the focus, Delete belongs
  // to the text in it.
  if (key == Qt::Key_Delete && !shifted && any && !HasFocusIn(C3)) {
    DeleteSelected();
    return true;
  }
  if (enter && FSelectedCount == 1) {
    EditSelected(ctrl);
    return true;
  }
  // Qt's digit key codes are consecutive, so the difference is the digit: Ctrl+7 puts "7" into C4,
  // and DoClick then handles it like a choice made there.
  if (ctrl && key >= Qt::Key_1 && key <= Qt::Key_9 && any) {
    C4->setCurrentText(QString::number(key - Qt::Key_0));
    DoClick(C4);
    return true;
  }
  if (ctrl && key == Qt::Key_F && any) {
    PressFromKeys(OstraB5, false);
    return true;
  }
  if (ctrl && key == Qt::Key_D && any) {
    PressFromKeys(OstraB6, false);
    return true;
  }
  if (ctrl && key == Qt::Key_G) {
    SetShowGrid(!ShowGrid);
    return true;
  }
  if (ctrl && FSelectedCount == 1 && (key == Qt::Key_B || key == Qt::Key_I || key == Qt::Key_U)) {
    PressFromKeys(key == Qt::Key_B ? FnB1 : key == Qt::Key_I ? FnB2 : FnB3, true);
    return true;
  }
  if (shifted && key == Qt::Key_Delete && any) {
    CutBClick();
    return true;
  }
  if (ctrl && key == Qt::Key_Insert && any) {
    CopyBClick();
    return true;
  }
  // With nothing on the clipboard the key is not used up and falls through to the tests below.
  if (shifted && key == Qt::Key_Insert && !ClipboardStreams().empty()) {
    PstBClick();
    return true;
  }
  if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
    QScrollBar* bar = ScrollBox1->verticalScrollBar();
    // QScrollBar keeps the value within its range, so no check is needed at either end.
    bar->setValue(bar->value() + (key == Qt::Key_PageUp ? -200 : 200));
    return true;
  }
  int dx = 0, dy = 0;
  if (key == Qt::Key_Up) dy = -1;
  else if (key == Qt::Key_Down) dy = 1;
  else if (key == Qt::Key_Left) dx = -1;
  else if (key == Qt::Key_Right) dx = 1;
  if ((dx || dy) && any && Page) {
    // Ctrl is tested before Shift, so Ctrl+Shift+arrow moves the selection rather than resizing
    // it.
    if (ctrl) {
      MoveOrSizeSelected(dx, dy, false);
      return true;
    }
    if (shifted) {
      MoveOrSizeSelected(dx, dy, true);
      return true;
    }
    // A neighbour is defined for one object. With several selected, the arrow is used up without
    // effect, so it does not reach the focused widget.
    if (FSelectedCount != 1) return true;
    TReportObjectList& list = Page->ObjectList;
    TvrView* s = nullptr;
    std::vector<TvrView*> candidates;
    std::vector<TRect> rects;
    for (int i = 0; i < list.Count(); ++i) {
      TvrView* v = list[i];
      if (v->Selected) {
        if (!s) s = v;
        continue;
      }
      // Bands are not candidates, though a selected band can be the starting point. candidates and
      // rects grow together, so the index found fits both.
      if (v->ObjectType == gtBand) continue;
      candidates.push_back(v);
      rects.push_back(Bounds(*v));
    }
    if (!s) return true;
    const int found = NearestNeighbour(Bounds(*s), rects, dx, dy);
    if (found >= 0) {
      TvrView* n = candidates[found];
      if (alt) {
        if (!(DesignerRestrictions() & drNoMove) && MayMove(*s)) {
          const TRect a = Bounds(*s), b = Bounds(*n);
          int left = a.Left, top = a.Top;
          // Stays false when the neighbour found overlaps s or lies on the other side, as after a
          // wrap-round; s then keeps its place and no change is recorded.
          bool snap = false;
          // The comma keeps both assignments under the if. With s from 100 to 150 and the
          // neighbour's left at 170, s goes to 120 and its right edge touches the neighbour.
          if (dx > 0 && a.Right <= b.Left) snap = true, left = b.Left - s->GetWidth();
          else if (dy > 0 && a.Bottom < b.Top) snap = true, top = b.Top - s->GetHeight();
          else if (dx < 0 && b.Right <= a.Left) snap = true, left = b.Right;
          else if (dy < 0 && b.Bottom <= a.Top) snap = true, top = b.Bottom;
          if (snap) {
            BeforeChange();
            PageView->DrawSelectionMarks(1);
            s->SetLeft(left);
            s->SetTop(top);
            RefreshSelectionFrame();
          }
        }
        RedrawPage();
      } else {
        // Called once with the old selection and again below with the new one, so the change of
        // selection has to stay between the two calls.
        PageView->DrawSelectionMarks(1);
        UnselectAll();
        // The count is kept apart from the objects' Selected flags, and the key tests above rely
        // on it, so both must change together.
        FSelectedCount = 1;
        n->SetSelected(true);
        RefreshSelectionFrame();
        PageView->DrawSelectionMarks(1);
      }
    }
    SelectionChanged();
    return true;
  }
  return false;
}

void TDesignerForm::SetUpAlignAndKeys() {
  // AlignClick counts buttons from 1 and the array from 0, so the order of AlignButtons decides
  // which command each button runs.
  for (size_t i = 0; i < AlignButtons.size(); ++i)
    AlignButtons[i]->OnClick = [this, i](TvrSpeedButton*) { AlignClick(static_cast<int>(i) + 1); };
  ZB1->OnClick = [this](TvrSpeedButton*) { ZB1Click(); };
  ZB2->OnClick = [this](TvrSpeedButton*) { ZB2Click(); };
  GB3->OnClick = [this](TvrSpeedButton*) { GB3Click(); };
  connect(N32, &QAction::triggered, this, [this] { ZB1Click(); });
  connect(N33, &QAction::triggered, this, [this] { ZB2Click(); });
  // A filter on the application sees the events of all its objects, which is why eventFilter has
  // to sort out the ones that concern this window.
  qApp->installEventFilter(this);
}

bool TDesignerForm::eventFilter(QObject* watched, QEvent* event) {
  if (FontNameBoxEvent(watched, event)) return true;
  if (event->type() == QEvent::KeyRelease) keyOffered_ = {};
  // Other events, and keys arriving while the window is hidden or being destroyed, do not reach
  // the commands.
  if (event->type() != QEvent::KeyPress || destroying_ || !isVisible()) return QWidget::eventFilter(watched, event);
  auto* e = static_cast<QKeyEvent*>(event);
  const TKeyOffered press{event, e->key(), static_cast<int>(e->modifiers()), e->timestamp()};
  // Qt offers a key press that nobody accepts to the parent widgets in turn, and the filter sees
  // each offer. Without this test Escape, which returns false, would run again for each parent. An
  // event's address can be reused, so key, modifiers and time are compared too.
  if (press.Event == keyOffered_.Event && press.Key == keyOffered_.Key && press.Modifiers == keyOffered_.Modifiers &&
      press.Time == keyOffered_.Time)
    return false;  // the same press, offered to a parent
  auto* w = qobject_cast<QWidget*>(watched);
  // Returns before the press is remembered, so one that first passes through an object that is not
  // a widget is still handled when it reaches the widget.
  if (!w) return false;
  // Keys of this window and of the dialog page's form only; a pop-up (a
  // combo box's list, a menu) keeps its own keys.
  const bool ours = w == this || isAncestorOf(w) || (DialogForm && (w == DialogForm || DialogForm->isAncestorOf(w)));
  // Qt::Popup is made of several bits and shares one with Qt::Window, so the whole value is
  // compared; a test for nonzero would match ordinary windows too.
  if (!ours || (w->window()->windowFlags() & Qt::Popup) == Qt::Popup) return false;
  bool consumed = false;
  // Exceptions must not pass through Qt's event delivery. The failed key counts as consumed, so it
  // is not offered on to the focused widget or its parents.
  try {
    consumed = FormKeyDown(e->key(), e->modifiers());
  } catch (const std::exception& ex) {
    UiService().ShowError("", ex.what());
    consumed = true;
  }
  // A consumed press goes no further, so there is nothing to remember. An unconsumed one is kept
  // so that its next offer is recognised.
  keyOffered_ = consumed ? TKeyOffered{} : press;
  return consumed;
}

}  // namespace vr
