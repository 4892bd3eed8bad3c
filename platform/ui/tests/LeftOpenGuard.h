// What the window tests do with a modal dialog they answered and that is
// still up a few seconds on: they close it, so that no test can hang.
//
// Only that showing of the dialog is closed. Many forms are made once and
// shown again by later tests, and a timer is only served when an event loop
// next runs, which can be a later test's: a timer that closed the dialog
// whenever it found it up would cancel the later test's showing.
#pragma once

#include <QDialog>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

namespace vr::testing {

// Marks the end of one showing of a dialog (it hid).
class TShowingWatch : public QObject {
 public:
  explicit TShowingWatch(QDialog* dialog) : QObject(dialog) { dialog->installEventFilter(this); }
  bool Over = false;

  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == parent() && e->type() == QEvent::Hide) Over = true;
    return false;
  }
};

// Rejects `dialog` after `ms` milliseconds if the showing open now is
// still open then, first calling `leftOpen` (when given).
inline void RejectIfLeftOpen(QDialog* dialog, int ms, std::function<void()> leftOpen = {}) {
  if (!dialog || !dialog->isVisible()) return;
  QPointer<TShowingWatch> watch = new TShowingWatch(dialog);
  QTimer::singleShot(ms, [watch, leftOpen] {
    if (!watch) return;  // the dialog went
    auto* dialog = static_cast<QDialog*>(watch->parent());
    const bool open = !watch->Over && dialog->isVisible();
    delete watch.data();
    if (!open) return;
    if (leftOpen) leftOpen();
    dialog->reject();
  });
}

}  // namespace vr::testing
