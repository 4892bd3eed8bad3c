// The about window.
#include "designer-app/TfrmAbout.h"

#include <QtCore/QEvent>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

#include "engine/TOstraLocalize.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {
// Builds the about window and runs it modally. ShowAbout creates the form, whose constructor fills
// the labels from the locale strings through Text and lays them out. The form is also the event
// filter of both link labels, so a left-button release on one goes from eventFilter through
// LinkClick to OpenUrl, which can be replaced once the form is constructed.
QString Text(int id) { return ToQString(LoadLocaleStr(id)); }
}  // namespace

TfrmAbout::TfrmAbout(const QString& title, QWidget* parent) : QDialog(parent) {
  setObjectName("frmAbout");
  // arg binds to the literal alone, so a title of Sales appends " Sales..." and a %1 inside the
  // locale text stays as it is.
  setWindowTitle(Text(kAboutCaptionText) + QString(" %1...").arg(title));
  OpenUrl = [](const QString& address) { QDesktopServices::openUrl(QUrl(address)); };

  auto* layout = new QVBoxLayout(this);
  // Made without a parent; addLayout below hands it to the outer layout, which then owns it.
  auto* head = new QHBoxLayout;
  Image1 = new QLabel(this);
  Image1->setObjectName("Image1");
  QIcon icon = QGuiApplication::windowIcon();
  if (icon.isNull()) icon = style()->standardIcon(QStyle::SP_MessageBoxInformation);
  Image1->setPixmap(icon.pixmap(48, 48));
  head->addWidget(Image1, 0, Qt::AlignTop);
  auto* lines = new QVBoxLayout;
  TitleLabel = new QLabel(title, this);
  TitleLabel->setObjectName("TitleLabel");
  QFont bold = TitleLabel->font();
  bold.setBold(true);
  TitleLabel->setFont(bold);
  VersionLabel = new QLabel(Text(kAboutVersionText) + QString(" %1").arg(kAboutVersion), this);
  VersionLabel->setObjectName("VersionLabel");
  MakerLabel = new QLabel(Text(kAboutMakerText), this);
  MakerLabel->setObjectName("MakerLabel");
  lines->addWidget(TitleLabel);
  lines->addWidget(VersionLabel);
  lines->addWidget(MakerLabel);
  head->addLayout(lines, 1);
  layout->addLayout(head);

  auto* links = new QGridLayout;
  Link1Label = new QLabel(Text(kAboutLink1Text), this);
  Link1Label->setObjectName("Link1Label");
  Link2Label = new QLabel(Text(kAboutLink2Text), this);
  Link2Label->setObjectName("Link2Label");
  int row = 0;
  // Only the first pair spells out its type; the second takes it from there. The captions go in
  // column 0 and the links in column 1, on rows 0 and 1.
  for (auto [caption, link] : {std::pair{kAboutLink1CaptionText, Link1Label}, {kAboutLink2CaptionText, Link2Label}}) {
    QPalette palette = link->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    link->setPalette(palette);
    QFont underlined = link->font();
    underlined.setUnderline(true);
    link->setFont(underlined);
    link->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so the form watches the label's events itself.
    link->installEventFilter(this);
    links->addWidget(new QLabel(Text(caption), this), row, 0);
    links->addWidget(link, row, 1);
    ++row;
  }
  layout->addLayout(links);
  layout->addWidget(new QLabel(Text(kAboutOtherCaptionText), this));
  OtherLabel = new QLabel(Text(kAboutOtherText), this);
  OtherLabel->setObjectName("OtherLabel");
  OtherLabel->setWordWrap(true);
  OtherLabel->setMinimumWidth(360);
  layout->addWidget(OtherLabel);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  OkButton = new QPushButton(Text(kAboutOkText), this);
  OkButton->setObjectName("OkButton");
  OkButton->setDefault(true);
  buttons->addWidget(OkButton);
  layout->addLayout(buttons);
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmAbout::LinkClick(QLabel* label) {
  // The shown text is itself the address, so each link's locale string must be a usable URL.
  // Calling an empty std::function would throw, hence the check.
  if (label && OpenUrl) OpenUrl(label->text());
}

bool TfrmAbout::eventFilter(QObject* watched, QEvent* event) {
  // The type is tested first because the cast holds only for mouse events.
  if (event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
      (watched == Link1Label || watched == Link2Label)) {
    LinkClick(static_cast<QLabel*>(watched));
    // True ends the event here; the label does not receive the release.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void ShowAbout(QWidget* parent, const AnsiString& title) {
  auto* form = new TfrmAbout(ToQString(title), parent);
  // With this attribute exec deletes the form before it returns, so the pointer must not be used
  // afterwards.
  form->setAttribute(Qt::WA_DeleteOnClose);
  form->exec();
}

}  // namespace vr
