// TvrToolBar: a tool bar that sits in a row of a dock (TvrDock), can be
// dragged along its row or into another row, torn off into a small floating
// window (TvrFloatWindow) and dropped back onto any dock of its form, and
// remembers where it was in the current user's registry
// (Software\VessaReports\ToolBar\<name>: isFloat, isVisible, XPosition,
// YPosition, Width, Height, DockName; every value a string).
//
// A docked tool bar starts with its drag box (TvrDragBox), the grip a user
// drags it by. Its children are laid out as their alignment says (the
// "Align" property of each child, see AlignOf): left-aligned ones from the
// left edge, right-aligned ones from the right edge in a horizontal tool
// bar, top and bottom in a vertical one, one pixel inside the border.
// The buttons, separators and panels of a tool bar (TvrTBButton,
// TvrTBSeparator, TvrTBPanel) align themselves to the tool bar's
// orientation when they are put on one.
#pragma once

#include <QPoint>
#include <QWidget>

#include "engine/TvrHostControl.h"  // TvrAlign
#include "output/forms/TvrSpeedButton.h"

namespace vr {

class TvrDock;
class TvrFloatWindow;

// Which docks a tool bar may stand in.
enum TvrOrientation { toAny, toVertOnly, toHorzOnly };

// Size of the drag box, the grip at a docked tool bar's start.
constexpr int kDragBoxSize = 11;
// A new tool bar's height: one dock row.
constexpr int kToolBarHeight = 26;
// A tool bar dragged this far past its row's start is torn off.
constexpr int kTearOffDistance = 20;
// A tool bar holds at most this many children.
constexpr int kMaxToolBarChildren = 101;

// The alignment a child of a tool bar or dock is laid out with, kept as the
// widget's "Align" property (None when unset).
TvrAlign AlignOf(const QWidget* w);
void SetAlignOf(QWidget* w, TvrAlign align);

class TvrToolBar;

class TvrDragBox : public QWidget {
 public:
  explicit TvrDragBox(TvrToolBar* bar);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  TvrToolBar* bar_;
};

class TvrToolBar : public QWidget {
 public:
  explicit TvrToolBar(QWidget* owner = nullptr);
  ~TvrToolBar() override;

  bool CanFloat = true;
  TvrOrientation Orientation = toAny;
  bool IsFloat() const { return isFloat_; }
  bool Dragging() const { return dragging_; }
  AnsiString Caption;

  // The dock the tool bar stands in; none while floating.
  TvrDock* Dock() const;
  // Horizontal in a top or bottom dock, vertical in a left or right one,
  // neither otherwise (floating).
  bool Horizontal() const;
  bool Vertical() const;
  TvrFloatWindow* GetFloatWindow() const { return floatWindow_; }
  TvrDragBox* DragBox() const { return dragBox_; }

  // The tool bar's visibility, or its float window's while floating.
  bool IsShown() const;
  void SetShown(bool value);

  // Docks at the dock's far edge as a new row.
  void AddToDock(TvrDock* dock);
  void DockTo(TvrDock* dock, int x, int y);
  void FloatAt(int x, int y);
  // Tears off under the cursor and goes on dragging the float window.
  void FloatAtCursor();
  // Moves within the dock (clamped to it, pushed off neighbours in the
  // same row); tears off when dragged past the row's start or the dock's
  // outer edge. False when the place does not settle: nothing moves.
  bool MoveInDock(int x, int y);
  // Drops the floating tool bar onto the dock of `form` under `p` (form
  // client coordinates); false when there is none that takes it.
  bool DockAtPoint(QWidget* form, QPoint p);

  // Sorts and aligns the children for the orientation.
  void ArrangeControls();
  // ArrangeControls, then the length of the children plus 4.
  void AdjustSize();
  // Lays the bar out again after a child was shown or hidden, once the bar
  // stands in a dock or floats: its length follows its visible children, a
  // neighbour in its row that it would now cover moves along, the dock
  // takes its rows' thickness again, a float window fits the bar. Every
  // show or hide of a child calls it, so a button that appears later (a
  // command that becomes available) gets its place on the bar.
  void ChildVisibilityChanged();
  void Loaded() { AdjustSize(); }

  void SaveState();
  void RestoreState();

  // The floating tool bars of the process.
  static const std::vector<TvrToolBar*>& FloatingToolBars();

  // A drag step as the mouse events of the tool bar and its drag box make
  // it; `screen` is the cursor's screen position.
  void BeginDrag(QPoint screen);
  void DragTo(QPoint screen);
  void EndDrag();

  // Called by the float window when it goes.
  void FloatWindowGone() { floatWindow_ = nullptr; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void childEvent(QChildEvent*) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  void AlignControls();
  // Moves the bars of the bar's row that it overlaps past its far end.
  void PushRowNeighbours();
  void LeaveFloatingList();
  std::vector<QWidget*> Children() const;

  // Null until the constructor has made it (the bar hears of its own
  // children from then on, the drag box among them).
  TvrDragBox* dragBox_ = nullptr;
  TvrFloatWindow* floatWindow_ = nullptr;  // owned by the form; tells us when it goes
  bool isFloat_ = false;
  bool dragging_ = false;
  int startX_ = 0, startY_ = 0;
  bool aligning_ = false;
  bool relayingOut_ = false;  // set while ChildVisibilityChanged runs
};

// A flat tool button, aligned as a tool bar child.
class TvrTBButton : public TvrSpeedButton {
 public:
  explicit TvrTBButton(QWidget* owner = nullptr);
};

// A gap between groups of buttons; with DrawBevel a groove across it.
class TvrTBSeparator : public QWidget {
 public:
  explicit TvrTBSeparator(QWidget* owner = nullptr);
  bool DrawBevel = true;

 protected:
  void paintEvent(QPaintEvent*) override;
};

// A container for other controls (combo boxes, edits) on a tool bar.
class TvrTBPanel : public QWidget {
 public:
  explicit TvrTBPanel(QWidget* owner = nullptr);

 protected:
  void paintEvent(QPaintEvent*) override;
};

}  // namespace vr
