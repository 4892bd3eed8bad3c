// TvrFontPreview: the small window beside an open font list that shows the
// face under the cursor, its name written in that face. A popup without a
// task-bar entry, 200 x 50 pixels, hidden until the list opens.
#pragma once

#include <QRect>
#include <QWidget>

#include "platform/ui/QtForward.h"

namespace vr {

constexpr int kFontPreviewWidth = 200, kFontPreviewHeight = 50;
// The preview's text size in points.
constexpr int kFontPreviewPointSize = 18;

class TvrFontPreview : public QWidget {
 public:
  explicit TvrFontPreview(QWidget* owner = nullptr);

  // Shows the face's name in that face.
  void ShowFace(const QString& face);
  QString Face() const;
  QLabel* Panel() const { return panel_; }

  // The top left of a preview of `size` beside the control at `control`
  // (screen coordinates) on a screen `screenWidth` wide: at the control's
  // bottom right corner, left of the control when it would pass the
  // screen's right edge, and ending at the control's top when the list
  // opens above it.
  static QPoint PlaceBeside(const QRect& control, QSize size, int screenWidth, bool listAbove);

 private:
  QLabel* panel_;  // owned child filling the window
};

}  // namespace vr
