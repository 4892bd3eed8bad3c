// TfSplashForm: the window the designer shows while it starts: borderless,
// above other windows, centred on the desktop, 408 by 157 pixels, a picture
// filling it and the progress line ShowLabel near its bottom edge.
#pragma once

#include <QtWidgets/QWidget>

#include "platform/rtl/AnsiString.h"
#include "platform/ui/QtForward.h"

namespace vr {

inline constexpr int kSplashWidth = 408;
inline constexpr int kSplashHeight = 157;

class TfSplashForm : public QWidget {
 public:
  TfSplashForm();
  // The progress line (CP936).
  void SetShowLabel(const AnsiString& text);
  QLabel* ShowLabel = nullptr;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
};

}  // namespace vr
