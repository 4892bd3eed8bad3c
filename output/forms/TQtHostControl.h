// A host's window control made of a Qt widget: the embedded designer and
// preview are placed into `Widget`. The host closes (TvrHostControl::Close)
// what it holds before it frees the widget.
#pragma once

#include "engine/TvrHostControl.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TQtHostControl : public TvrHostControl {
 public:
  explicit TQtHostControl(QWidget* widget) : Widget(widget) {}
  ~TQtHostControl() override;
  QWidget* Widget;
};

}  // namespace vr
