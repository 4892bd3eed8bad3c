// The designer's splash window; its picture is drawn, not loaded.
#include "designer-app/TfSplashForm.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include "platform/ui/QtText.h"

namespace vr {

// Shows a borderless start-up window whose gradient, stripes and titles are painted in code, with
// a child label above them for the progress text. Construction fixes size and position, showing
// the window handles pending events at once, and later calls change only the label's text.
TfSplashForm::TfSplashForm() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName("fSplashForm");
  setFixedSize(kSplashWidth, kSplashHeight);
  ShowLabel = new QLabel(this);
  ShowLabel->setObjectName("ShowLabel");
  // With a height of 157 the label spans y 129 to 149, leaving 8 pixels below it.
  ShowLabel->setGeometry(16, kSplashHeight - 28, kSplashWidth - 32, 20);
  ShowLabel->setStyleSheet("color: white;");
  // Without a primary screen the window keeps its default position.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(kSplashWidth / 2, kSplashHeight / 2));
  }
}

void TfSplashForm::SetShowLabel(const AnsiString& text) { ShowLabel->setText(ToQString(text)); }

void TfSplashForm::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QLinearGradient g(0, 0, kSplashWidth, kSplashHeight);
  g.setColorAt(0, QColor(24, 64, 120));
  g.setColorAt(1, QColor(70, 130, 190));
  p.fillRect(rect(), g);
  p.setPen(QColor(255, 255, 255, 60));
  // Each stripe rises at 45 degrees from (x, 157) to (x + 157, 0). Starting at -157 puts the first
  // one's top end in the left corner; the last starts at 401, so the whole width is striped.
  for (int x = -kSplashHeight; x < kSplashWidth; x += 18) p.drawLine(x, kSplashHeight, x + kSplashHeight, 0);
  p.setPen(Qt::white);
  QFont f = font();
  f.setPointSize(20);
  f.setBold(true);
  p.setFont(f);
  p.drawText(QRect(16, 24, kSplashWidth - 32, 50), Qt::AlignLeft | Qt::AlignVCenter, "Vessa Reports");
  f.setPointSize(10);
  f.setBold(false);
  p.setFont(f);
  p.drawText(QRect(18, 72, kSplashWidth - 32, 24), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8("报表设计器"));
}

void TfSplashForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Lets the window paint now, even if the caller goes on with long work before reaching an event
  // loop.
  QApplication::processEvents();
}

}  // namespace vr
