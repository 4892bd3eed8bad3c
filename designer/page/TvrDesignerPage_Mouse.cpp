// The page surface's mouse tools: choosing objects by click, Shift-click or
// a dragged frame; moving the selection (a band pulls the objects inside
// it); resizing one object by its handles or a multiple selection by its
// group corner; shifting the border between two objects side by side;
// snapping to the grid (Alt inverts it); the line tool's preview; automatic
// scrolling; the cursor shapes; the insert tools' hover frame. Creating
// objects at the end of an insert or line drag is the insertion's
// (TvrDesignerPage_Insert.cpp).
//
// While a button is held the surface draws only exclusive-or marks, unless
// the window shows contents while moving; the release repaints the area the
// change touched. Each step repaints the status box; the inspector is filled
// again at the release.
#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <cmath>
#include <cstdlib>

#include "designer/page/DesignRegions.h"
#include "designer/window/TDesignerWindow.h"
#include "designer/page/TvrDesigner.h"
#include "designer/page/TvrDesignerPage.h"
#include "designer/page/TvrGridTableDesign.h"
#include "engine/DesignerHooks.h"
#include "engine/EngineState.h"
#include "engine/TvrBandView.h"
#include "engine/TvrPage.h"
#include "engine/TvrView.h"

namespace vr {

namespace {

// The group frame's "none".
constexpr int kNoGroup = 10000;

bool IsSizing(TvrCursor c) { return c != TvrCursor::Arrow && c != TvrCursor::Cross && c != TvrCursor::Pencil; }

bool Near(int x, int y, int px, int py, int tolerance) {
  return x >= px - tolerance && x <= px + tolerance + 1 && y >= py - tolerance && y <= py + tolerance + 1;
}

bool MayMove(const TvrView& v) { return !(DesignerRestrictions() & drNoMove) && !(v.Restrictions & vrNoMove); }
bool MaySize(const TvrView& v) { return !(DesignerRestrictions() & drNoResize) && !(v.Restrictions & vrNoResize); }

}  // namespace

void TvrDesignerPage::SetCursorKind(TvrCursor c) {
  Cursor = c;
  switch (c) {
    case TvrCursor::Arrow: setCursor(Qt::ArrowCursor); break;
    case TvrCursor::Cross: setCursor(Qt::CrossCursor); break;
    case TvrCursor::Pencil: setCursor(Qt::UpArrowCursor); break;
    case TvrCursor::SizeNWSE: setCursor(Qt::SizeFDiagCursor); break;
    case TvrCursor::SizeNESW: setCursor(Qt::SizeBDiagCursor); break;
    case TvrCursor::SizeNS: setCursor(Qt::SizeVerCursor); break;
    case TvrCursor::SizeWE: setCursor(Qt::SizeHorCursor); break;
    case TvrCursor::HSplit: setCursor(Qt::SplitHCursor); break;
  }
}

// ---- Qt events ---------------------------------------------------------------------

void TvrDesignerPage::mousePressEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  MouseDown(e->button(), e->modifiers(), p.x(), p.y());
}
void TvrDesignerPage::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  MouseMove(e->buttons(), e->modifiers(), p.x(), p.y());
}
void TvrDesignerPage::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  MouseUp(e->button(), e->modifiers(), p.x(), p.y());
}
// A double click comes as press, release, double click, release: the
// double click stands in for the second press. Its handler runs first, then
// that press, which the skip flag the handler sets is for; without it the
// flag would eat the next real press, and the next double click would open
// this object's editor again.
void TvrDesignerPage::mouseDoubleClickEvent(QMouseEvent* e) {
  QPointer<TvrDesignerPage> self(this);
  if (e->button() == Qt::LeftButton) DblClick();
  if (self) mousePressEvent(e);
}

// ---- helpers -----------------------------------------------------------------------

void TvrDesignerPage::SnapPointToGrid(int& x, int& y) const {
  if (!DesignerWindow || !DesignerWindow->Tools().GridAlign) return;
  x = x / DesignerWindow->Tools().GridStepX * DesignerWindow->Tools().GridStepX;
  y = y / DesignerWindow->Tools().GridStepY * DesignerWindow->Tools().GridStepY;
}

bool TvrDesignerPage::FindNearestCorner(int& x, int& y) const {
  TDesignerWindow* d = DesignerWindow;
  double best = d->Tools().GridStepX;
  bool found = false;
  int bx = x, by = y;
  TReportObjectList& objects = d->Page->ObjectList;
  for (int i = 0; i < objects.Count(); ++i) {
    TvrView* v = objects[i];
    const int l = v->GetLeft(), t = v->GetTop(), r = l + v->GetWidth(), b = t + v->GetHeight();
    const int corners[4][2] = {{l, t}, {r, t}, {r, b}, {l, b}};
    for (const auto& c : corners) {
      const double dist = std::hypot(double(c[0] - x), double(c[1] - y));
      if (dist < best) best = dist, bx = c[0], by = c[1], found = true;
    }
  }
  if (found) x = bx, y = by;
  return found;
}

void TvrDesignerPage::RefreshSelectionFrame() {
  TDesignerWindow* d = DesignerWindow;
  CornerObjectIndex = -1;
  GroupLeft = GroupTop = kNoGroup;
  GroupFrameValid() = false;
  moveStartBounds_.clear();
  if (!d || !d->Page || d->FSelectedCount <= 1) return;
  TReportObjectList& objects = d->Page->ObjectList;
  int64_t right = 0, bottom = 0;
  for (int i = 0; i < objects.Count(); ++i) {
    TvrView* v = objects[i];
    if (!v->Selected) continue;
    moveStartBounds_.push_back({v, v->GetLeft(), v->GetTop(), v->GetWidth(), v->GetHeight()});
    const int64_t r = int64_t{v->GetLeft()} + v->GetWidth(), b = int64_t{v->GetTop()} + v->GetHeight();
    if (r > right || (r == right && b > bottom)) right = r, bottom = b, CornerObjectIndex = i;
    GroupLeft = std::min(GroupLeft, v->GetLeft());
    GroupTop = std::min(GroupTop, v->GetTop());
  }
  if (CornerObjectIndex >= 0)
    DragFrame() = StartFrame() = Rect(GroupLeft, GroupTop, static_cast<int>(right), static_cast<int>(bottom));
  GroupFrameValid() = true;
}

uint8_t TvrDesignerPage::CornerAt(TvrView& v, int x, int y, int tol) const {
  const int l = v.GetLeft(), t = v.GetTop(), w = v.GetWidth(), h = v.GetHeight();
  switch (Cursor) {
    case TvrCursor::SizeNWSE: return Near(x, y, l, t, tol) ? 1 : 2;
    case TvrCursor::SizeNESW: return Near(x, y, l + w, t, tol) ? 3 : 4;
    case TvrCursor::SizeWE: return Near(x, y, l, t + h / 2, tol) ? 5 : 6;
    case TvrCursor::SizeNS: return Near(x, y, l + w / 2, t, tol) ? 7 : 8;
    default: return 0;
  }
}

TRegion TvrDesignerPage::ReleaseRegion() {
  // A drag whose steps were all held back by snapping took no region: the
  // selection's area now is what needs painting.
  if (ChangePending()) CaptureSelectionRegion();
  return SelectionRegion();
}

void TvrDesignerPage::AutoScroll(int x, int y) {
  QScrollArea* box = DesignerWindow->PageScrollBox();
  if (!box || DesignerWindow->IsDialogPage) return;
  // The surface keeps its whole picture in its buffer, so scrolling shows
  // other parts of it without repainting: the marks stay in step.
  QScrollBar* h = box->horizontalScrollBar();
  QScrollBar* v = box->verticalScrollBar();
  const int cw = box->viewport()->width(), ch = box->viewport()->height();
  // The scroll box's content holds the surface beside the title strips.
  x += this->x();
  y += this->y();
  if (x > h->value() + cw) h->setValue(x - cw);
  else if (x < h->value()) h->setValue(x);
  if (y > v->value() + ch) v->setValue(y - ch);
  else if (y < v->value()) v->setValue(y);
}

// ---- press -------------------------------------------------------------------------

void TvrDesignerPage::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
  TDesignerWindow* d = DesignerWindow;
  if (!d || !d->Page) return;
  CtrlClicked = shift & Qt::ControlModifier;
  if (SkipNextMouseDown) {
    SkipNextMouseDown = false;
    return;
  }
  // Only the left and the right button act; a middle press would leave the
  // press state set with no release to end it.
  if (button != Qt::LeftButton && button != Qt::RightButton) return;
  if (button == Qt::RightButton && MouseIsDown && FrameActive) XorFrame(DragFrame());
  FrameActive = false;
  DrawSelectionMarks(1);
  // A press on the surface ends the editing of grid cells.
  UnpublishGridTables(*d);
  MouseIsDown = true;
  TReportObjectList& objects = d->Page->ObjectList;
  if (!IsSizing(Cursor)) {
    if (button == Qt::LeftButton && (CtrlClicked || Cursor == TvrCursor::Cross)) {
      FrameActive = true;
      if (Cursor == TvrCursor::Cross) {
        if (!d->IsDialogPage) XorFrame(DragFrame());  // the hover frame goes
        SnapPointToGrid(x, y);
        StartFrame() = DragFrame();
      }
      DragFrame() = Rect(x, y, x, y);
      d->UnselectAll();
      CornerObjectIndex = -1;
      AlignReference() = nullptr;
      GroupFrameValid() = false;
      return;
    }
    if (button == Qt::LeftButton && Cursor == TvrCursor::Pencil) {
      if (d->Tools().GridAlign && !FindNearestCorner(x, y)) {
        x = RoundToEven(double(x) / d->Tools().GridStepX) * d->Tools().GridStepX;
        y = RoundToEven(double(y) / d->Tools().GridStepY) * d->Tools().GridStepY;
      }
      DragFrame() = Rect(x, y, x, y);
      d->UnselectAll();
      CornerObjectIndex = -1;
      GroupFrameValid() = false;
      AlignReference() = nullptr;
      LastMouseX = x;
      LastMouseY = y;
      return;
    }
    TvrView* hit = nullptr;
    for (int i = objects.Count() - 1; i >= 0 && !hit; --i) {
      TvrView* v = objects[i];
      const int l = v->GetLeft(), t = v->GetTop(), w = v->GetWidth(), h = v->GetHeight();
      if (w < 3 || h < 3) {
        if (x >= l - 3 && x < l + w + 3 && y >= t - 3 && y < t + h + 3) hit = v;
      } else if (v->GetClipRegion(false).Contains({x, y})) {
        hit = v;
      }
    }
    if (hit) {
      if (!(shift & Qt::ShiftModifier)) {
        if (!hit->Selected) {
          d->UnselectAll();
          d->FSelectedCount = 1;
          hit->SetSelected(true);
        }
      } else {
        hit->SetSelected(!hit->Selected);
        d->FSelectedCount += hit->Selected ? 1 : -1;
      }
      if (d->FSelectedCount == 0) AlignReference() = nullptr;
      else if (d->FSelectedCount == 1) AlignReference() = hit;
      else if (AlignReference() && !AlignReference()->Selected) AlignReference() = nullptr;
      RefreshSelectionFrame();
    } else {
      d->UnselectAll();
      AlignReference() = nullptr;
      if (button == Qt::LeftButton) {
        FrameActive = true;
        DragFrame() = Rect(x, y, x, y);
        return;
      }
    }
  }
  if (d->FSelectedCount == 0) {
    CornerObjectIndex = -1;
    GroupFrameValid() = false;
  }
  LastMouseX = x;
  LastMouseY = y;
  MouseMoved = false;
  ChangePending() = true;
  BandGrabPending = true;
  if (button == Qt::RightButton) {
    DrawSelectionMarks(1);
    MouseIsDown = false;
    d->SelectionChanged();
    if (isVisible()) d->PopupObjectMenu(mapToGlobal(QPoint(x, y)));
    return;
  }
  if (!d->Tools().ShowContentsWhileMoving) DrawSelectionMarks(2);
}

// ---- move --------------------------------------------------------------------------

void TvrDesignerPage::MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y) {
  TDesignerWindow* d = DesignerWindow;
  if (!d || !d->Page) return;
  d->SetRulerHairLines(x, y);
  MouseMoved = true;
  FieldDragActive = false;
  const int gx = std::max(1, d->Tools().GridStepX), gy = std::max(1, d->Tools().GridStepY);
  const bool snap = d->Tools().GridAlign != bool(shift & Qt::AltModifier);
  int dx = x - LastMouseX, dy = y - LastMouseY;
  // A step of nothing changes nothing (a move event where the mouse stayed).
  const bool passes = (dx != 0 || dy != 0) && (!snap || std::abs(dx) >= gx || std::abs(dy) >= gy);
  if (snap) {
    dx -= dx % gx;
    dy -= dy % gy;
  }
  const bool lineTool = d->Tools().LineTool;
  const bool selectTool = d->Tools().SelectTool;

  // First change: the region and the undo step of what is about to change.
  if (ChangePending() && MouseIsDown && !FrameActive && passes && Cursor != TvrCursor::Pencil) {
    CaptureSelectionRegion();
    d->AddUndoAction(uaModify);
  }
  if (!MouseIsDown) return HoverMove(x, y, lineTool, selectTool);
  DragMove(buttons, shift, x, y, dx, dy, passes);
}

// No button held: the line and select tools' cursors, the insert tools'
// hover frame, and the cursor over handles, the group corner and borders.
void TvrDesignerPage::HoverMove(int x, int y, bool lineTool, bool selectTool) {
  TDesignerWindow* d = DesignerWindow;
  TReportObjectList& objects = d->Page->ObjectList;
  if (lineTool) {
    SelectMode = true;
    SetCursorKind(TvrCursor::Pencil);
  } else if (selectTool) {
    SelectMode = true;
    if (Cursor == TvrCursor::Cross || Cursor == TvrCursor::Pencil) SetCursorKind(TvrCursor::Arrow);
    if (d->FSelectedCount == 0) {
      FrameInStatus() = false;
      DragFrame() = Rect(x, y, x, y);
      d->UpdateStatusBox();
    }
  } else {
    // An insert tool: the hover frame, the window's default size (a band
    // the surface's width) with its top-left corner at the snapped point.
    SelectMode = false;
    if (Cursor != TvrCursor::Cross) {
      int sx = x, sy = y;
      SnapPointToGrid(sx, sy);
      int w = 0, h = 0;
      d->DefaultObjectSize(w, h);
      if (d->Tools().BandTool) w = width();
      DragFrame() = Rect(sx, sy, sx + w, sy + h);
      if (!d->IsDialogPage) XorFrame(DragFrame());
      SetCursorKind(TvrCursor::Cross);
    }
    if (!d->IsDialogPage) XorFrame(DragFrame());
    SnapPointToGrid(x, y);
    TRect& f = DragFrame();
    f = Rect(x, y, x + f.Width(), y + f.Height());
    if (!d->IsDialogPage) XorFrame(f);
    d->PaintDragFrameInStatus();
    return;
  }
  // Handle, group corner and border hover.
  if (SelectMode && !lineTool) {
    TvrCursor c = TvrCursor::Arrow;
    if (d->FSelectedCount == 1) {
      TvrView* t = objects[TopSelectedIndex(objects)];
      const int l = t->GetLeft(), tp = t->GetTop(), w = t->GetWidth(), h = t->GetHeight();
      if (Near(x, y, l, tp, 2) || Near(x, y, l + w, tp + h, 2)) c = TvrCursor::SizeNWSE;
      else if (Near(x, y, l + w, tp, 2) || Near(x, y, l, tp + h, 2)) c = TvrCursor::SizeNESW;
      else if (Near(x, y, l + w / 2, tp, 2) || Near(x, y, l + w / 2, tp + h, 2)) c = TvrCursor::SizeNS;
      else if (Near(x, y, l, tp + h / 2, 2) || Near(x, y, l + w, tp + h / 2, 2)) c = TvrCursor::SizeWE;
    } else if (d->FSelectedCount > 1) {
      if (CornerObjectIndex >= 0 && CornerObjectIndex < objects.Count()) {
        TvrView* t = objects[CornerObjectIndex];
        if (Near(x, y, t->GetLeft() + t->GetWidth(), t->GetTop() + t->GetHeight(), 2)) c = TvrCursor::SizeNWSE;
      }
      for (int i = 0; i < objects.Count(); ++i) {
        TvrView* t1 = objects[i];
        if (!t1->Selected || t1->ObjectType == gtBand || t1->ObjectType == gtLine) continue;
        if (x < t1->GetLeft() || x > t1->GetLeft() + t1->GetWidth() || y < t1->GetTop() ||
            y > t1->GetTop() + t1->GetHeight())
          continue;
        for (int j = 0; j < objects.Count(); ++j) {
          TvrView* t2 = objects[j];
          if (t2 == t1 || !t2->Selected || t2->ObjectType == gtBand) continue;
          int border = 0;
          TvrView *left = nullptr, *right = nullptr;
          if (t2->GetLeft() + t2->GetWidth() == t1->GetLeft() && x >= t1->GetLeft() && x <= t1->GetLeft() + 2)
            border = t1->GetLeft(), left = t2, right = t1;
          else if (t1->GetLeft() + t1->GetWidth() == t2->GetLeft() && x >= t2->GetLeft() - 2 && x <= t2->GetLeft())
            border = t2->GetLeft(), left = t1, right = t2;
          if (!left) continue;
          c = TvrCursor::HSplit;
          ColumnSplit.Line = Rect(border, t1->GetTop(), border, t1->GetTop() + t1->GetHeight());
          ColumnSplit.OriginalX = border;
          ColumnSplit.LeftView = left;
          ColumnSplit.RightView = right;
        }
      }
    }
    SetCursorKind(c);
  }
}

// A button held: a frame, the line tool's preview, the border between two
// objects, or the selection's move or resize.
void TvrDesignerPage::DragMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y, int dx, int dy,
                               bool passes) {
  TDesignerWindow* d = DesignerWindow;
  // A frame being dragged.
  if (FrameActive) {
    XorFrame(DragFrame());
    if (Cursor == TvrCursor::Cross) SnapPointToGrid(x, y);
    DragFrame().Right = x;
    DragFrame().Bottom = y;
    XorFrame(DragFrame());
    if (Cursor == TvrCursor::Cross) d->PaintDragFrameInStatus();
    return;
  }
  if (!passes) return;

  // The line tool's preview.
  if (Cursor == TvrCursor::Pencil) {
    LinePreview(DragFrame());
    DragFrame().Right += dx;
    DragFrame().Bottom += dy;
    LinePreview(DragFrame());
    LastMouseX += dx;
    LastMouseY += dy;
    return;
  }
  if (!SelectMode) return;

  // The border between two objects.
  if (GroupFrameValid() && Cursor == TvrCursor::HSplit) {
    XorLine(ColumnSplit.Line);
    ColumnSplit.Line.Left += dx;
    ColumnSplit.Line.Right += dx;
    XorLine(ColumnSplit.Line);
    LastMouseX += dx;
    return;
  }
  DragSelection(buttons, shift, x, y, dx, dy);
}

// The selection moved, a group resized by its corner, or one object resized
// by a handle.
void TvrDesignerPage::DragSelection(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y, int dx,
                                    int dy) {
  TDesignerWindow* d = DesignerWindow;
  TReportObjectList& objects = d->Page->ObjectList;
  const bool contents = d->Tools().ShowContentsWhileMoving;
  TRegion oldArea, newArea;
  auto before = [&](TvrView& v) {
    if (contents) oldArea = UnionRegion(oldArea, v.GetClipRegion(true));
  };
  auto after = [&](TvrView& v) {
    if (contents) newArea = UnionRegion(newArea, v.GetClipRegion(true));
  };
  auto showChange = [&] {
    if (contents) PaintObjects(kPaintAllObjects, UnionRegion(oldArea, newArea));
    else DrawSelectionMarks(2);
  };

  // A group resize by the corner of the group frame.
  if (GroupFrameValid() && Cursor != TvrCursor::Arrow && d->FSelectedCount > 1) {
    LastMouseX += dx;
    LastMouseY += dy;
    if (!contents) DrawSelectionMarks(2);
    TRect& f = DragFrame();
    if (f.Right + dx >= f.Left) f.Right += dx;
    if (f.Bottom + dy >= f.Top) f.Bottom += dy;
    // A start frame of no width or no height gives no factor on that axis:
    // the objects keep it.
    const TRect& s = StartFrame();
    const double kx = s.Width() != 0 ? double(f.Width()) / s.Width() : 1.0;
    const double ky = s.Height() != 0 ? double(f.Height()) / s.Height() : 1.0;
    for (const TSavedBounds& b : moveStartBounds_) {
      TvrView& v = *b.View;
      if (!MaySize(v)) continue;
      before(v);
      const double nx = (b.Left - GroupLeft) * kx, nw = b.Width * kx;
      v.SetLeft(RoundToEven(nx) + GroupLeft);
      v.SetWidth(RoundToEven(nw) + (RoundToEven(nx + nw) - RoundToEven(nx) - RoundToEven(nw)));
      const double ny = (b.Top - GroupTop) * ky, nh = b.Height * ky;
      v.SetTop(RoundToEven(ny) + GroupTop);
      v.SetHeight(RoundToEven(nh) + (RoundToEven(ny + nh) - RoundToEven(ny) - RoundToEven(nh)));
      after(v);
    }
    showChange();
    d->UpdateStatusBox();
    return;
  }

  // Moving the selection.
  if (Cursor == TvrCursor::Arrow && d->FSelectedCount >= 1) {
    LastMouseX += dx;
    LastMouseY += dy;
    if (BandGrabPending && d->FSelectedCount == 1 && (dx != 0 || dy != 0) && !(shift & Qt::AltModifier)) {
      TvrView* t = objects[TopSelectedIndex(objects)];
      if (t->ObjectType == gtBand) {
        if (MayMove(*t)) {
          const int l = t->GetLeft(), tp = t->GetTop(), r = l + t->GetWidth(), b = tp + t->GetHeight();
          for (int i = 0; i < objects.Count(); ++i) {
            TvrView* v = objects[i];
            if (v->ObjectType == gtBand || v->Selected) continue;
            if (v->GetLeft() >= l && v->GetTop() >= tp && v->GetLeft() + v->GetWidth() <= r &&
                v->GetTop() + v->GetHeight() <= b) {
              v->SetSelected(true);
              ++d->FSelectedCount;
            }
          }
          d->SelectionChanged();
          RefreshSelectionFrame();
        }
        d->AddUndoAction(uaModify);
        // The frames shown at the press were those of the band alone.
        if (!contents) {
          for (int i = 0; i < objects.Count(); ++i)
            if (objects[i]->Selected && objects[i] != t) DrawObjectFrame(*objects[i]);
        }
      }
    }
    BandGrabPending = false;
    if (!contents) DrawSelectionMarks(2);
    for (int i = 0; i < objects.Count(); ++i) {
      TvrView& v = *objects[i];
      if (!v.Selected || !MayMove(v)) continue;
      before(v);
      v.SetLeft(v.GetLeft() + dx);
      v.SetTop(v.GetTop() + dy);
      after(v);
    }
    showChange();
    d->UpdateStatusBox();
    if (buttons == Qt::LeftButton) AutoScroll(x, y);
    return;
  }

  // Resizing one object by a handle.
  if (d->FSelectedCount == 1 && Cursor != TvrCursor::Arrow) {
    TvrView& t = *objects[TopSelectedIndex(objects)];
    if (ResizeCorner == 0) ResizeCorner = CornerAt(t, LastMouseX, LastMouseY, 3);
    LastMouseX += dx;
    LastMouseY += dy;
    if (!contents) DrawObjectFrame(t);
    before(t);
    if (MaySize(t)) {
      const uint8_t c = ResizeCorner;
      switch (c) {
        case 1: t.SetLeft(t.GetLeft() + dx), t.SetWidth(t.GetWidth() - dx), t.SetTop(t.GetTop() + dy),
                t.SetHeight(t.GetHeight() - dy); break;
        case 2: t.SetWidth(t.GetWidth() + dx), t.SetHeight(t.GetHeight() + dy); break;
        case 3: t.SetTop(t.GetTop() + dy), t.SetWidth(t.GetWidth() + dx), t.SetHeight(t.GetHeight() - dy); break;
        case 4: t.SetLeft(t.GetLeft() + dx), t.SetWidth(t.GetWidth() - dx), t.SetHeight(t.GetHeight() + dy); break;
        case 5: t.SetLeft(t.GetLeft() + dx), t.SetWidth(t.GetWidth() - dx); break;
        case 6: t.SetWidth(t.GetWidth() + dx); break;
        case 7: t.SetTop(t.GetTop() + dy), t.SetHeight(t.GetHeight() - dy); break;
        case 8: t.SetHeight(t.GetHeight() + dy); break;
        default: break;
      }
      // Dragged through itself: the object flips and the drag goes on from
      // the opposite corner or edge, with no jump.
      const bool flipX = t.GetWidth() < 0, flipY = t.GetHeight() < 0;
      MakeBoundsPositive(t);
      static constexpr uint8_t kFlipX[9] = {0, 3, 4, 1, 2, 6, 5, 7, 8};
      static constexpr uint8_t kFlipY[9] = {0, 4, 3, 2, 1, 5, 6, 8, 7};
      uint8_t next = c;
      if (flipX) next = kFlipX[next];
      if (flipY) next = kFlipY[next];
      ResizeCorner = next;
    }
    after(t);
    if (contents) PaintObjects(kPaintAllObjects, UnionRegion(oldArea, newArea));
    else DrawObjectFrame(t);
    d->UpdateStatusBox();
    if (buttons == Qt::LeftButton) AutoScroll(x, y);
  }
}

// ---- release -----------------------------------------------------------------------

void TvrDesignerPage::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
  TDesignerWindow* d = DesignerWindow;
  if (!d || !d->Page || button != Qt::LeftButton || !MouseIsDown) return;
  TReportObjectList& objects = d->Page->ObjectList;
  MouseIsDown = false;
  const bool frames = !d->Tools().ShowContentsWhileMoving && !FrameActive && Cursor != TvrCursor::Pencil &&
                      Cursor != TvrCursor::HSplit;
  if (frames) DrawSelectionMarks(2);
  if (Cursor == TvrCursor::Cross) return InsertRelease();
  if (Cursor == TvrCursor::Pencil) return LineRelease();
  if (FrameActive) {
    XorFrame(DragFrame());
    FrameActive = false;
    TRect f = DragFrame();
    OrderRect(f);
    d->FSelectedCount = 0;
    auto touches = [&](TvrView* v) {
      return v->GetLeft() <= f.Right && v->GetLeft() + v->GetWidth() >= f.Left && v->GetTop() <= f.Bottom &&
             v->GetTop() + v->GetHeight() >= f.Top;
    };
    for (int i = 0; i < objects.Count(); ++i)
      if (objects[i]->ObjectType != gtBand && touches(objects[i])) {
        objects[i]->SetSelected(true);
        ++d->FSelectedCount;
      }
    if (d->FSelectedCount == 0)
      for (int i = 0; i < objects.Count(); ++i)
        if (touches(objects[i])) {
          objects[i]->SetSelected(true);
          ++d->FSelectedCount;
        }
    RefreshSelectionFrame();
    d->SelectionChanged();
    DrawSelectionMarks(1);
    return;
  }
  if (MouseMoved && GroupFrameValid() && Cursor == TvrCursor::HSplit) {
    XorLine(ColumnSplit.Line);
    const int delta = ColumnSplit.Line.Left - ColumnSplit.OriginalX;
    TvrView* l = ColumnSplit.LeftView;
    TvrView* r = ColumnSplit.RightView;
    const uint16_t rs = DesignerRestrictions();
    if (l && r && !(rs & drNoResize) && !(rs & drNoMove) && !(l->Restrictions & vrNoResize) &&
        !(r->Restrictions & vrNoResize) && !(r->Restrictions & vrNoMove) && l->GetWidth() + delta > 0 &&
        r->GetWidth() - delta > 0) {
      l->SetWidth(l->GetWidth() + delta);
      r->SetLeft(r->GetLeft() + delta);
      r->SetWidth(r->GetWidth() - delta);
    }
    TRegion area = ReleaseRegion();
    RefreshSelectionFrame();
    PaintObjects(TopSelectedIndex(objects), area);
    d->RefreshInspectorAndStatus();  // the steps repainted only the status box
  } else if (MouseMoved && GroupFrameValid() && Cursor != TvrCursor::Arrow && d->FSelectedCount > 1) {
    PaintObjects(TopSelectedIndex(objects), ReleaseRegion());
    d->RefreshInspectorAndStatus();
  } else if (!MouseMoved) {
    d->SelectionChanged();
    DrawSelectionMarks(1);
  } else if (d->FSelectedCount >= 1) {
    TRegion area = ReleaseRegion();
    if (d->FSelectedCount > 1) {
      PaintObjects(TopSelectedIndex(objects), area);
      RefreshSelectionFrame();
      d->RefreshInspectorAndStatus();
    } else {
      TvrView& t = *objects[TopSelectedIndex(objects)];
      MakeBoundsPositive(t);
      if (Cursor != TvrCursor::Arrow) t.SizeChanged();
      PaintObjects(TopSelectedIndex(objects), area);
      d->SelectionChanged();
      d->RefreshInspectorAndStatus();
    }
  } else {
    DrawSelectionMarks(1);
  }
  for (int i = 0; i < objects.Count(); ++i)
    if (objects[i]->Selected) objects[i]->CheckPlacement();
  MouseMoved = false;
  ResizeCorner = 0;
}

// ---- double click ------------------------------------------------------------------

void TvrDesignerPage::DblClick() {
  TDesignerWindow* d = DesignerWindow;
  if (!d || !d->Page) return;
  MouseIsDown = false;
  if (d->FSelectedCount == 0) {
    SkipNextMouseDown = true;
    if (d->IsDialogPage) d->Page->EditScript();
    else d->EditPageOptions();
    return;
  }
  if (d->FSelectedCount != 1) return;
  SkipNextMouseDown = true;
  d->EditSelected(CtrlClicked);
}

}  // namespace vr
