// TvrToolWindow: the frame of the designer's small tool windows (the object
// inspector, the field list). The window manager's title bar cannot be
// asked to roll a window up, so these are frameless tool windows owned by
// the designer window (so they stay above it) with a caption strip of our
// own: dragging the strip moves the window (the window manager moves it
// once the mouse goes past the drag distance), its double click rolls the
// window up to the strip alone or restores it, and its close button hides
// or closes it. A one-pixel border around the window resizes it.
//
// "Client" below means the area under the caption strip and inside the
// border: a rolled-up window has a client height of 0.
#pragma once

#include <QWidget>
#include <functional>

#include "platform/rtl/AnsiString.h"

namespace vr {

inline constexpr int kToolCaptionHeight = 16;  // the caption strip's height
inline constexpr int kToolBorder = 2;          // the resizing border's width
// The window height of a rolled-up tool window.
inline constexpr int kRolledUpHeight = kToolCaptionHeight + 2 * kToolBorder;

class TvrToolCaption;

class TvrToolWindow : public QWidget {
 public:
  // `owner`: the designer window the tool window stays above; may be null.
  explicit TvrToolWindow(QWidget* owner);

  void SetCaption(const AnsiString& caption);
  AnsiString Caption() const { return caption_; }
  // The area the window's controls are laid out in.
  QWidget* Client() const { return client_; }
  int ClientHeight() const;
  // Sets the window height so that the client is `h` high.
  void SetClientHeight(int h);

  // A double click on the caption strip; the windows roll up or restore.
  virtual void CaptionDblClick() = 0;
  // The strip's close button; hides the window unless overridden.
  virtual void CaptionClose() { hide(); }

  TvrToolCaption* CaptionStrip() const { return strip_; }

 protected:
  // Lays the client out below the strip, then calls ClientResized.
  void resizeEvent(QResizeEvent* event) override;
  virtual void ClientResized() {}
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  Qt::Edges EdgesAt(const QPoint& p) const;

  AnsiString caption_;
  TvrToolCaption* strip_ = nullptr;
  QWidget* client_ = nullptr;
  Qt::Edges resizing_;
  QPoint pressGlobal_;
  QRect pressGeometry_;
};

// The caption strip: the window's caption text on the active caption
// colour and a small close button at the right end.
class TvrToolCaption : public QWidget {
 public:
  explicit TvrToolCaption(TvrToolWindow& window);
  // The close button's rectangle in the strip.
  QRect CloseRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  TvrToolWindow& window_;
  bool pressed_ = false;  // pressed, not yet moved past the drag distance
  bool moving_ = false;   // following the mouse ourselves
  QPoint pressGlobal_, pressOffset_;
};

}  // namespace vr
