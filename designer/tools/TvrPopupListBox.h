// TvrPopupListBox: the borderless list that the object inspector drops down
// under a property's value (a Qt::Popup window holding one list box). The
// owner places, sizes, fills and shows it and takes the list box's click;
// a click outside closes it, as any popup.
#pragma once

#include <QWidget>

#include "platform/ui/QtForward.h"

namespace vr {

inline constexpr int kPopupItemHeight = 11;  // pixels per item of the list

class TvrPopupListBox : public QWidget {
 public:
  explicit TvrPopupListBox(QWidget* owner = nullptr);

  QListWidget* ListBox = nullptr;
  // The owner's button that drops the list down: a press on it while the
  // list is up only closes the list (it is not passed on to the button,
  // which would drop the list down again).
  QWidget* ToggleButton = nullptr;

  // The largest height up to `height` that shows whole items and the
  // list's frame (the list is of integral height: no part of an item).
  int IntegralHeight(int height) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace vr
