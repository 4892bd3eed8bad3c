// The modal progress window in which the engine builds, prints and exports a
// report (TQtProgressForm behind the engine's TvrProgressForm). The work runs
// from a message the window posts itself before its modal loop starts, so it
// runs only inside that loop; Cancel (the button, Esc or the window's close)
// marks the report terminated and ends the window with mrCancel once the
// work has stopped.
#pragma once

#include <QDialog>

#include <exception>

#include "engine/TvrProgressForm.h"
#include "platform/ui/QtForward.h"

namespace vr {

// The window: the progress line, the message line and the cancel button.
class TvrProgressFormWindow : public QDialog {
 public:
  explicit TvrProgressFormWindow(QWidget* parent = nullptr);
  QLabel* Label1;        // the progress line (stage text and page number)
  QLabel* Label2;        // the message line
  QPushButton* Button1;  // Cancel
  std::function<void()> OnCancel;
  // Esc and the window manager's close do what the cancel button does.
  void reject() override;
};

class TQtProgressForm : public TvrProgressForm {
 public:
  int Show(TvrReport* report) override;
  void SetMessage(const AnsiString& text) override;
  void ProcessMessages() override;
  void SetModalResult(int result) override;
  // The window while Show runs; nullptr otherwise.
  TvrProgressFormWindow* Window() const { return window_; }
  // What the cancel button does: the report is terminated, the window ends
  // with mrCancel (at once, or when the running work returns).
  void Button1Click() { Cancel(); }

 private:
  void RunWork();
  TvrProgressFormWindow* window_ = nullptr;
  bool inWork_ = false;
  std::exception_ptr failure_;
};

}  // namespace vr
