// Esc closing a dialog from any of its controls.
#include "foundation/forms/TVessaBaseForm.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>

namespace vr {

// While the dialog is shown, from showEvent to hideEvent, it filters the whole application's
// events, turns its own Esc presses into reject() and leaves the rest to QDialog.
TVessaBaseForm::TVessaBaseForm(QWidget* parent) : QDialog(parent) {}

void TVessaBaseForm::showEvent(QShowEvent* event) {
  qApp->installEventFilter(this);
  QDialog::showEvent(event);
}

void TVessaBaseForm::hideEvent(QHideEvent* event) {
  qApp->removeEventFilter(this);
  QDialog::hideEvent(event);
}

bool TVessaBaseForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // Keys of other windows pass here too, so Esc in a dialog opened above this one must not close
    // it.
    if (widget && widget->window() == this && key->key() == Qt::Key_Escape) {
      reject();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace vr
