// The export filters' progress window.
#include "output/forms/TvrProgressPanel.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

#include "engine/CaptionTexts.h"
#include "engine/TOstraLocalize.h"
#include "platform/ui/PlacedControl.h"
#include "platform/ui/QtText.h"

namespace vr {
namespace {
// Shows a frameless window with a message, a bar and a Cancel button while an export runs.
// TQtProgress owns the panel and mirrors to it what its base class is told: position, range,
// message and termination. The caller's work keeps the GUI thread busy, so showing the window and
// moving the bar also pump events, which lets the window paint and a click on Cancel arrive in
// between.
constexpr int kMessageTopWithBar = 15, kMessageTopAlone = 35;
}  // namespace

TvrProgressPanel::TvrProgressPanel() {
  setObjectName("TvrProgress");
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setFixedSize(323, 109);
  Panel1 = Placed(new QFrame(this), "Panel1", 0, 0, 323, 109);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel1->setLineWidth(2);
  const QFont tahoma("Tahoma", 8);
  LMessage = Placed(new QLabel(Panel1), "LMessage", 8, kMessageTopWithBar, 307, 16);
  LMessage->setFont(tahoma);
  LMessage->setAlignment(Qt::AlignCenter);
  Bar = Placed(new QProgressBar(Panel1), "Bar", 16, 41, 289, 17);
  Bar->setTextVisible(false);
  CancelBtn = Placed(new QPushButton(Panel1), "CancelBtn", 124, 70, 75, 25);
  CancelBtn->setFont(tahoma);
  // Centres the panel on the screen: at 1920 by 1080 the centres are (959, 539) and (161, 54), so
  // it goes to (798, 485).
  if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->geometry().center() - rect().center());
}

void TvrProgressPanel::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dragging_ = true;
  // A press at (510, 420) on a panel at (400, 400) keeps (110, 20), which later moves subtract
  // again.
  grab_ = event->globalPosition().toPoint() - pos();
}

void TvrProgressPanel::mouseMoveEvent(QMouseEvent* event) {
  // No release handler ends the drag; a move without the left button held does.
  if (!dragging_ || !(event->buttons() & Qt::LeftButton)) {
    dragging_ = false;
    return;
  }
  move(event->globalPosition().toPoint() - grab_);
}

TQtProgress::TQtProgress() : window_(std::make_unique<TvrProgressPanel>()) {
  window_->CancelBtn->setText(ToQString(LoadLocaleStr(kTextCancel)));
  QObject::connect(window_->CancelBtn, &QPushButton::clicked, [this] { CancelBtnClick(); });
  SetMinimum(0);
  SetMaximum(100);
  SetPosition(0);
}

TQtProgress::~TQtProgress() = default;

void TQtProgress::ShowWindow(bool showCancel, bool showBar) {
  window_->CancelBtn->setVisible(showCancel);
  window_->Bar->setVisible(showBar);
  window_->LMessage->move(window_->LMessage->x(), showBar ? kMessageTopWithBar : kMessageTopAlone);
  window_->show();
  QCoreApplication::processEvents();
}

void TQtProgress::SetPosition(int value) {
  // The base gets the value unclamped: 130 in a range of 0 to 100 just fills the bar.
  TvrProgress::SetPosition(value);
  // The bar keeps its value within its range.
  window_->Bar->setValue(std::clamp(value, window_->Bar->minimum(), window_->Bar->maximum()));
  if (window_->isVisible()) {
    window_->raise();
    QCoreApplication::processEvents();
  }
}

void TQtProgress::SetMinimum(int value) {
  TvrProgress::SetMinimum(value);
  window_->Bar->setMinimum(value);
}

void TQtProgress::SetMaximum(int value) {
  TvrProgress::SetMaximum(value);
  window_->Bar->setMaximum(value);
}

void TQtProgress::SetMessage(const AnsiString& value) {
  TvrProgress::SetMessage(value);
  window_->LMessage->setText(ToQString(value));
  // Paints at once, without waiting for the next event pump.
  window_->LMessage->repaint();
}

void TQtProgress::SetTerminated(bool value) {
  TvrProgress::SetTerminated(value);
  // Closing merely hides the panel; window_ still owns it.
  if (value) window_->close();
}

}  // namespace vr
