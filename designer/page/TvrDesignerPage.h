// TvrDesignerPage: the page surface of the report designer, the control in
// the designer window's scroll box on which the current template page is
// shown. Coordinates are page pixels at full size, origin at the paper's
// top-left corner; there is no zoom.
//
// The surface paints into a buffer of its own (Buffer, an RGB32 image the
// size of the surface: the page, three pages high with unlimited height)
// through the engine's canvas, and the paint event only copies the changed
// rectangle of the buffer to the screen. The transient marks (handles,
// frames, line previews) are raster operations on the buffer: exclusive-or
// for handles and frames, inversion for line previews, so drawing a mark a
// second time takes it away and leaves the buffer as it was.
//
// PaintObjects paints from the top of the z-order down and keeps, as a
// region value, what is still uncovered; an object is clipped to that, so no
// object paints over one above it, and the background is filled only where
// no object lies.
#pragma once

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/graphics/Graphics.h"

namespace vr {

class TCanvas;
class TDesignerWindow;
class TvrView;

// What PaintObjects takes as "every object".
inline constexpr int kPaintAllObjects = 10000;
// Colours of the marks.
inline constexpr TColor kHandleColor = clWhite, kCornerHandleColor = clTeal, kFrameMarkColor = clSilver,
                        kMarginColor = clGray;
inline constexpr int kHandlePenWidth = 5;
// The width of the strips beside the paper that hold the band titles: a
// title tab (18 pixels) and a little room.
inline constexpr int kBandTitleMargin = 20;

// The cursor shapes that announce what a press will do.
enum class TvrCursor { Arrow, Cross, Pencil, SizeNWSE, SizeNESW, SizeNS, SizeWE, HSplit };

// The border between two selected objects that touch side by side.
struct TColumnSplit {
  TRect Line;
  int OriginalX = 0;
  TvrView* LeftView = nullptr;
  TvrView* RightView = nullptr;
};

class TvrDesignerPage : public QWidget {
 public:
  // The parent is the window's scroll box viewport (or a dialog page's
  // form); the window sets DesignerWindow.
  explicit TvrDesignerPage(QWidget* owner);
  ~TvrDesignerPage() override;

  // ---- state (the mouse fields are the mouse tools') ----
  bool MouseIsDown = false, MouseMoved = false, SkipNextMouseDown = false, FrameActive = false,
       SelectMode = false;
  uint8_t ResizeCorner = 0;
  int LastMouseX = 0, LastMouseY = 0;
  int CornerObjectIndex = -1;  // the group corner object of a multiple selection
  int GroupLeft = 0, GroupTop = 0;
  bool BandGrabPending = false, CtrlClicked = false;
  TDesignerWindow* DesignerWindow = nullptr;
  bool FieldDragActive = false, DrawSuspended = false;
  TColor Color = clWhite;  // the panel colour (clBtnFace on a dialog page)

  // ---- the buffer ----
  const QImage& Buffer() const { return buffer_; }
  // A canvas on the buffer for the length of one drawing step; drawing
  // through it marks its area as changed for the next paint.
  class TBufferCanvas;
  std::unique_ptr<TBufferCanvas> BeginCanvas();

  // ---- painting ----
  void LayoutPage();
  // Tells the screen map (platform/ui/QtScreenMap.h) where the objects are.
  void MapObjects();
  // Repaints the page inside `region` (an empty region: the whole surface),
  // painting only objects whose index is at most topIndex. The region is
  // taken by value: the caller's copy is its own.
  void PaintObjects(int topIndex, TRegion region);
  void PaintObjects(int topIndex) { PaintObjects(topIndex, TRegion()); }
  // 0 draws every object with its own Draw; 1 toggles the handles of the
  // selected objects; 2 toggles their frames. Nothing unless designing.
  void DrawSelectionMarks(int mode);
  void DrawHandles(TvrView& view);
  void DrawObjectFrame(TvrView& view);
  void XorFrame(const TRect& r);
  void XorLine(const TRect& r);
  void LinePreview(const TRect& r);
  static void MakeBoundsPositive(TvrView& view);
  static void OrderRect(TRect& r);

  // The whole surface rectangle.
  TRect ClientRect() const { return Rect(0, 0, width(), height()); }

  // ---- band titles beside the paper ----
  // With band titles on, each band of a report page carries its title on a
  // tab left of the paper (a cross band's above it), outside the page's own
  // coordinates. The surface then stands TitleMargin() pixels right of and
  // below the top-left corner of the scroll box's content, and the content
  // shows the tabs in the strips this leaves (PaintTitleStrips); presses on
  // a tab go to the surface in page coordinates, so a band is chosen,
  // dragged and edited by its title as by its body. 0 on a dialog page or
  // with band titles off.
  int TitleMargin() const;
  // Paints the tabs with `painter` on the surface's parent.
  void PaintTitleStrips(QPainter& painter);
  // Whether a band's title tab lies under the point (page coordinates).
  bool TitleAt(const QPoint& pagePoint);
  // Mouse tools reset (nothing held, no frame, no pending grab).
  void ResetMouseState();

  // ---- mouse tools ----
  // The drag state: the frame being dragged and the group frame at the
  // start of a group resize, whether the group frame is computed, whether
  // the status box shows the drag frame.
  TRect& DragFrame() { return dragFrame_; }
  TRect& StartFrame() { return startFrame_; }
  bool& GroupFrameValid() { return groupFrameValid_; }
  bool& FrameInStatus() { return frameInStatus_; }
  TColumnSplit ColumnSplit;
  TvrCursor Cursor = TvrCursor::Arrow;
  void SetCursorKind(TvrCursor c);
  // The group frame of a multiple selection (corner object, group left and
  // top, each selected object's bounds at the start).
  void RefreshSelectionFrame();
  void SnapPointToGrid(int& x, int& y) const;
  bool FindNearestCorner(int& x, int& y) const;
  // The handlers, in page coordinates.
  void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y);
  void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void DblClick();

  // ---- insertion (TvrDesignerPage_Insert.cpp) ----
  // The release of an insert tool (cross cursor) and of the line tool
  // (pencil cursor), handed over by MouseUp for the left button.
  void InsertRelease();
  void LineRelease();
  // The mouse left the surface: the hover frame goes off it.
  void MouseLeave();
  // A data field dragged from the field list over the surface and dropped:
  // whether it is taken, and the text object made from it.
  bool FieldDragOver(int x, int y);
  void FieldDrop(const AnsiString& dragText);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dragLeaveEvent(QDragLeaveEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  void EnsureBuffer();
  void FillBackground(TCanvas& canvas, const TRegion& area);
  void DrawMarginsAndColumns(TCanvas& canvas);
  void DrawObject(TCanvas& canvas, TvrView& view);
  void Changed(const TRect& r);
  // Draws the object's picture again when the object changed since.
  void RefreshPicture(TvrView& view);
  // The object's picture into the buffer, under the clip.
  void ComposePicture(QPainter& painter, TvrView& view, const TRegion& clip);
  // Which part of a single object a resize drags, from the point pressed.
  uint8_t CornerAt(TvrView& v, int x, int y, int tolerance) const;
  void AutoScroll(int x, int y);
  // The steps of MouseMove: with no button held, and with one held (then
  // the selection's own move or resize).
  void HoverMove(int x, int y, bool lineTool, bool selectTool);
  void DragMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y, int dx, int dy, bool passes);
  void DragSelection(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y, int dx, int dy);
  // The area to repaint at a release: the selection's captured region, or
  // its area now when no step captured one.
  TRegion ReleaseRegion();
  struct TSavedBounds {
    TvrView* View;
    int Left, Top, Width, Height;
  };
  std::vector<TSavedBounds> moveStartBounds_;
  TRect dragFrame_, startFrame_;
  bool groupFrameValid_ = false, frameInStatus_ = false;
  QImage buffer_;
  // An object's last drawing, over transparency, and what it was drawn from
  // (its class, its record and the engine settings that change a drawing).
  struct TObjectPicture {
    std::string Key;
    QImage Image;
    QPoint Origin;
  };
  std::unordered_map<const TvrView*, TObjectPicture> pictures_;
};

}  // namespace vr
