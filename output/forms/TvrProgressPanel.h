// The export filters' progress window in Qt (TQtProgress behind the engine's
// TvrProgress): borderless and non-modal, a message, a bar and a Cancel
// button; a press anywhere on its body drags it, as a title bar would.
#pragma once

#include <QPoint>
#include <QWidget>

#include <memory>

#include "engine/TvrProgress.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TvrProgressPanel : public QWidget {
 public:
  TvrProgressPanel();
  QFrame* Panel1;
  QLabel* LMessage;
  QProgressBar* Bar;
  QPushButton* CancelBtn;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  QPoint grab_;  // where the drag took hold, relative to the window
  bool dragging_ = false;
};

class TQtProgress : public TvrProgress {
 public:
  TQtProgress();
  ~TQtProgress() override;
  void SetPosition(int value) override;
  void SetMinimum(int value) override;
  void SetMaximum(int value) override;
  void SetMessage(const AnsiString& value) override;
  void SetTerminated(bool value) override;
  void CancelBtnClick() { SetTerminated(true); }
  TvrProgressPanel& Window() { return *window_; }

 protected:
  void ShowWindow(bool showCancel, bool showBar) override;

 private:
  std::unique_ptr<TvrProgressPanel> window_;
};

}  // namespace vr
