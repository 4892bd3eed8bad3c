// TvrPageForm: the floating form that shows a dialog page while it is the
// designer's current page. It is a tool window owned by the designer window
// (it stays above it without being its child), holds the page surface, and
// refuses to close: it goes when another page becomes current or the
// designer goes. Moving or sizing it runs OnResize, which the designer uses
// to store the form's bounds into the page.
#pragma once

#include <QtWidgets/QWidget>

#include <functional>

namespace vr {

class TvrPageForm : public QWidget {
 public:
  explicit TvrPageForm(QWidget* owner);
  std::function<void()> OnResize;
  // Keys go here first (the designer turns the clipboard keys into its
  // commands).
  std::function<void(QKeyEvent*)> OnKey;
  // Runs `step` without the resize handler.
  void SuspendResizeHandler(const std::function<void()>& step);
  bool CloseRefused = false;  // the last close was refused

 protected:
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  int suspended_ = 0;
};

}  // namespace vr
