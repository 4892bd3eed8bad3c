// The dialog page's form.
#include "designer/dialogs/TvrPageForm.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>

namespace vr {

// Passes the window's moves, resizes and keys on to callbacks set from outside, with a counter
// that silences OnResize while a step runs under SuspendResizeHandler.
TvrPageForm::TvrPageForm(QWidget* owner) : QWidget(owner, Qt::Tool) {}

void TvrPageForm::SuspendResizeHandler(const std::function<void()>& step) {
  // A counter, not a flag, so that a nested call (0, 1, 2, 1, 0) does not switch the handler on
  // too early.
  ++suspended_;
  try {
    step();
  } catch (...) {
    --suspended_;
    throw;
  }
  --suspended_;
}

void TvrPageForm::closeEvent(QCloseEvent* e) {
  CloseRefused = true;
  e->ignore();
}

void TvrPageForm::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (!suspended_ && OnResize) OnResize();
}

void TvrPageForm::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  if (!suspended_ && OnResize) OnResize();
}

void TvrPageForm::keyPressEvent(QKeyEvent* e) {
  if (OnKey) OnKey(e);
  else QWidget::keyPressEvent(e);
}

}  // namespace vr
