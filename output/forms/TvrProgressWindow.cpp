// The engine's modal progress window.
#include "output/forms/TvrProgressWindow.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "engine/CaptionTexts.h"
#include "engine/TOstraLocalize.h"
#include "platform/ui/PlacedControl.h"
#include "platform/ui/QtText.h"

namespace vr {
namespace {
}  // namespace

TvrProgressFormWindow::TvrProgressFormWindow(QWidget* parent) : QDialog(parent) {
  setObjectName("TvrProgressForm");
  // A fixed dialog without a system menu: no close button of its own.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(278, 106);
  Label1 = Placed(new QLabel(this), "Label1", 20, 14, 237, 16);
  Label1->setAlignment(Qt::AlignCenter);
  Label2 = Placed(new QLabel(this), "Label2", 20, 38, 237, 16);
  Label2->setAlignment(Qt::AlignCenter);
  Button1 = Placed(new QPushButton(this), "Button1", 101, 66, 75, 25);
  connect(Button1, &QPushButton::clicked, this, [this] {
    if (OnCancel) OnCancel();
  });
  if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->geometry().center() - rect().center());
}

void TvrProgressFormWindow::reject() {
  if (OnCancel) OnCancel();
}

int TQtProgressForm::Show(TvrReport* report) {
  Report = report;
  modalResult_ = mrNone;
  failure_ = nullptr;
  TvrProgressFormWindow window;
  if (stayOnTop_) window.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  window.setWindowTitle(ToQString(Caption));
  window.Button1->setText(ToQString(LoadLocaleStr(kTextCancel)));
  window.Label1->setText(ToQString(message_));
  window.Label2->clear();
  window.OnCancel = [this] { Button1Click(); };
  window_ = &window;
  // Posted before the loop starts: the work runs once the loop takes it.
  QMetaObject::invokeMethod(&window, [this] { RunWork(); }, Qt::QueuedConnection);
  const int shown = window.exec();
  window_ = nullptr;
  // The work's failure is carried past Qt's loop and raised here; the
  // modal result stays what it was.
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  if (modalResult_ == mrNone) modalResult_ = shown == mrNone ? mrCancel : shown;
  return modalResult_;
}

void TQtProgressForm::RunWork() {
  inWork_ = true;
  try {
    if (Callback) Callback();
  } catch (...) {
    failure_ = std::current_exception();
  }
  inWork_ = false;
  // Work that set no result is done.
  if (!failure_ && modalResult_ == mrNone) modalResult_ = mrOk;
  if (window_) window_->done(failure_ ? mrNone : modalResult_);
}

void TQtProgressForm::SetMessage(const AnsiString& text) {
  message_ = text;
  if (window_) window_->Label1->setText(ToQString(text));
}

void TQtProgressForm::ProcessMessages() { QCoreApplication::processEvents(); }

void TQtProgressForm::SetModalResult(int result) {
  // A cancel stays: work that ends after the user cancelled does not turn
  // the window's result into OK.
  if (modalResult_ == mrCancel && result != mrNone) return;
  modalResult_ = result;
  // While the work runs the window ends only when the work returns.
  if (window_ && !inWork_ && result != mrNone) window_->done(result);
}

}  // namespace vr
