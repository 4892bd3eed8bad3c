// The print dialog.
#include "output/forms/TvrPrintForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>

#include "engine/CaptionTexts.h"
#include "engine/PageList.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrPrinter.h"
#include "output/forms/TvrSpeedButton.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/PlacedControl.h"
#include "platform/ui/QtText.h"

namespace vr {
namespace {

// Texts of the dialog.
enum : int {
  // Lets the user pick a printer, a page range and the copies for a print job.
  // TQtPrintDialog::Execute fills the form from the job, runs it and writes the answers back only
  // after OK. The chosen printer is different: it is set on the shared EnginePrinter at once, so
  // that its properties can be shown, and done puts the old one back unless the dialog was
  // accepted. Button1Click checks the page list before it accepts.
  kTextCaption = 53040,
  kTextPrinterGroup = 53041,
  kTextProperties = 53042,
  kTextCopiesGroup = 53043,
  kTextRangeGroup = 53044,
  kTextAllPages = 53045,
  kTextCurrentPage = 53046,
  kTextPageNumbers = 53047,
  kTextPageListHint = 53048,
  kTextPrinterName = 53049,
  kTextCopies = 53050,
  kTextCollate = 53051,
  kTextPrintWhich = 53052,
  // The constructor adds 0, 1 and 2 to this id, so the three texts must keep consecutive numbers.
  kTextAllOddEven = 53053,  // then 53054 odd, 53055 even
  kTextPrinterGone = 58300,
  kTextBadPageList = 58301,
};
constexpr int kMaxCopies = 9999;

QString Text(int id) { return ToQString(LoadLocaleStr(id)); }

// The paint box that shows the collate picture.
class TPaintBox : public QWidget {
 public:
  using QWidget::QWidget;
  // May be left unset; paintEvent then draws nothing.
  std::function<void(QPainter&)> OnPaint;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (OnPaint) OnPaint(p);
  }
};

// One sheet of a copy stack with its page number.
void Sheet(QPainter& p, int x, int y, int w, int h, int number) {
  p.setPen(Qt::black);
  // The white fill hides what lies beneath, so the order in which sheets are drawn decides which
  // one is in front.
  p.setBrush(Qt::white);
  p.drawRect(x, y, w, h);
  p.drawText(QRect(x, y, w, h), Qt::AlignCenter, QString::number(number));
}

// Two collated copies: each a stack of pages 1, 2, 3 (74 x 53, silver ground).
QImage MakeCollateImage() {
  QImage img(74, 53, QImage::Format_RGB32);
  // The same silver that DrawTransparent leaves out; with another ground the picture would show as
  // a solid block.
  img.fill(QColor(0xC0, 0xC0, 0xC0));
  QPainter p(&img);
  p.setFont(QFont("Liberation Sans", 7));
  for (int copy = 0; copy < 2; ++copy)
    for (int page = 3; page >= 1; --page) {
      // Page 3 is drawn first and furthest down: back is 0, so in the first copy it lands at 14,
      // 14. Page 1 has back 2 and lands at 4, 2, on top of the others. The second copy repeats
      // this 38 pixels to the right.
      const int back = 3 - page;
      Sheet(p, 4 + copy * 38 + (2 - back) * 5, 2 + (2 - back) * 6, 22, 30, page);
    }
  return img;
}

// Uncollated copies: pairs of pages 1, 2, 3 (92 x 40, silver ground).
QImage MakeNonCollateImage() {
  QImage img(92, 40, QImage::Format_RGB32);
  img.fill(QColor(0xC0, 0xC0, 0xC0));
  QPainter p(&img);
  p.setFont(QFont("Liberation Sans", 7));
  // Copy 1 of each page is drawn first, 5 pixels right and down, and copy 0 covers it. For page 2
  // they stand at 37, 7 and 32, 2.
  for (int page = 1; page <= 3; ++page)
    for (int copy = 1; copy >= 0; --copy) Sheet(p, 2 + (page - 1) * 30 + copy * 5, 2 + copy * 5, 20, 28, page);
  return img;
}

// The printer icon of the printer list (18 x 16).
QIcon PrinterIcon() {
  QImage img(18, 16, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  // Drawn from back to front: the body covers the foot of the upper sheet, and the lower sheet
  // covers part of the body.
  p.drawRect(5, 1, 8, 6);
  p.setBrush(QColor(0xC0, 0xC0, 0xC0));
  p.drawRect(1, 6, 16, 7);
  p.setBrush(Qt::white);
  p.drawRect(4, 10, 10, 5);
  return QIcon(QPixmap::fromImage(img));
}

// Copies the picture's part with its silver pixels left out.
void DrawTransparent(QPainter& p, const QImage& img, const QRect& from, const QPoint& to) {
  // Works on a copy, so the stored picture keeps its ground. The source format has no alpha
  // channel; ARGB32 lets a pixel be set to 0, fully transparent.
  QImage part = img.copy(from).convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < part.height(); ++y)
    for (int x = 0; x < part.width(); ++x)
      if ((part.pixel(x, y) & 0xFFFFFF) == 0xC0C0C0) part.setPixel(x, y, 0);
  p.drawImage(to, part);
}

}  // namespace

TvrPrintForm::TvrPrintForm(const AnsiString& printerName, QWidget* parent) : QDialog(parent) {
  setObjectName("TvrPrintForm");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(485, 226);
  setWindowTitle(Text(kTextCaption));
  collateImg_ = MakeCollateImage();
  nonCollateImg_ = MakeNonCollateImage();

  GroupBox1 = Placed(new QGroupBox(Text(kTextPrinterGroup), this), "GroupBox1", 8, 4, 469, 54);
  Label4 = Placed(new QLabel(Text(kTextPrinterName), GroupBox1), "Label4", 12, 24, 64, 16);
  CB1 = Placed(new QComboBox(GroupBox1), "CB1", 80, 20, 286, 24);
  CB1->setIconSize(QSize(18, 16));
  Label4->setBuddy(CB1);
  PropButton = Placed(new QPushButton(Text(kTextProperties), GroupBox1), "PropButton", 378, 20, 80, 25);

  GroupBox2 = Placed(new QGroupBox(Text(kTextRangeGroup), this), "GroupBox2", 8, 62, 236, 124);
  RB1 = Placed(new QRadioButton(Text(kTextAllPages), GroupBox2), "RB1", 12, 20, 150, 18);
  RB1->setChecked(true);
  RB2 = Placed(new QRadioButton(Text(kTextCurrentPage), GroupBox2), "RB2", 12, 42, 150, 18);
  RB3 = Placed(new QRadioButton(Text(kTextPageNumbers), GroupBox2), "RB3", 12, 64, 64, 18);
  E2 = Placed(new QLineEdit(GroupBox2), "E2", 80, 62, 144, 21);
  Label2 = Placed(new QLabel(Text(kTextPageListHint), GroupBox2), "Label2", 12, 86, 214, 32);
  Label2->setWordWrap(true);

  GroupBox3 = Placed(new QGroupBox(Text(kTextCopiesGroup), this), "GroupBox3", 252, 62, 225, 124);
  Label1 = Placed(new QLabel(Text(kTextCopies), GroupBox3), "Label1", 12, 24, 96, 16);
  // Holds the spin box and the two small buttons as one 72 x 22 unit: 56 pixels of field, then at
  // 57 two buttons of 15 x 11 stacked.
  Panel1 = Placed(new QWidget(GroupBox3), "Panel1", 112, 20, 72, 22);
  E1 = Placed(new QSpinBox(Panel1), "E1", 0, 0, 56, 22);
  E1->setRange(1, kMaxCopies);
  E1->setValue(1);
  // The field's own arrows are off because vrSpeedButton1 and vrSpeedButton2 do their work.
  E1->setButtonSymbols(QAbstractSpinBox::NoButtons);
  Label1->setBuddy(E1);
  vrSpeedButton1 = Placed(new TvrSpeedButton(Panel1), "vrSpeedButton1", 57, 0, 15, 11);
  vrSpeedButton1->SetCaption("+");
  vrSpeedButton2 = Placed(new TvrSpeedButton(Panel1), "vrSpeedButton2", 57, 11, 15, 11);
  vrSpeedButton2->SetCaption("-");
  auto* paintBox = new TPaintBox(GroupBox3);
  // Runs when the box is painted, not here, so it may use PB1 and CollateCB although both are
  // assigned further down.
  paintBox->OnPaint = [this](QPainter& p) {
    p.fillRect(PB1->rect(), palette().color(QPalette::Button));
    if (CollateCB->isChecked())
      DrawTransparent(p, collateImg_, QRect(0, 0, 74, 53), QPoint(8, 0));
    else
      DrawTransparent(p, nonCollateImg_, QRect(0, 0, 92, 40), QPoint(0, 8));
  };
  PB1 = paintBox;
  PB1->setObjectName("PB1");
  PB1->setGeometry(12, 52, 92, 56);
  CollateCB = Placed(new QCheckBox(GroupBox3), "CollateCB", 116, 72, 18, 18);
  CollateCB->setChecked(true);
  Label3 = Placed(new QLabel(Text(kTextCollate), GroupBox3), "Label3", 136, 73, 84, 16);
  Label3->setBuddy(CollateCB);

  Label5 = new QLabel(Text(kTextPrintWhich), this);
  Label5->setObjectName("Label5");
  Label5->adjustSize();
  Label5->move(12, 198);
  CB2 = new QComboBox(this);
  CB2->setObjectName("CB2");
  // The entry's index is the job's PageChoice, which Execute reads and writes without translation.
  for (int i = 0; i < 3; ++i) CB2->addItem(Text(kTextAllOddEven + i));
  CB2->setCurrentIndex(0);
  // The list follows its label, whose width depends on the language.
  CB2->setGeometry(Label5->x() + Label5->width() + 11, 194, 120, 24);
  Label5->setBuddy(CB2);

  Button1 = Placed(new QPushButton(Text(kTextOk), this), "Button1", 316, 194, 75, 25);
  Button1->setDefault(true);
  Button2 = Placed(new QPushButton(Text(kTextCancel), this), "Button2", 402, 194, 75, 25);

  // The printers and the one to start on: the job's, else the current one.
  TvrPrinter& prn = EnginePrinter();
  // Kept before the selection below can change the printer; done needs it to undo that change.
  oldPrinterIndex_ = prn.PrinterIndex;
  const QIcon icon = PrinterIcon();
  for (int i = 0; i < prn.Printers.Count(); ++i)
    if (i != prn.VirtualPrinterIndex) CB1->addItem(icon, ToQString(prn.Printers[i]));
  int start = -1;
  if (!printerName.empty()) {
    start = prn.Printers.IndexOf(printerName);
    if (start < 0 || start == prn.VirtualPrinterIndex) {
      // A job that names an absent printer, or the virtual one, starts with nothing selected. The
      // name is kept for the warning in showEvent, and OK stays disabled until the user picks a
      // printer.
      start = -1;
      missingPrinter_ = printerName;
    }
  } else if (!prn.IsVirtual()) {
    start = prn.PrinterIndex;
  }
  CB1->setCurrentIndex(start);
  if (start >= 0) prn.SetPrinterIndex(start);

  // The activated signal comes from the user's choice only, so setCurrentIndex in code doesn't run
  // CB1Click.
  connect(CB1, &QComboBox::activated, this, [this] { CB1Click(); });
  connect(PropButton, &QPushButton::clicked, this, [this] { PropButtonClick(); });
  // The signal fires when the button goes off as well; only switching on should move the focus.
  connect(RB3, &QRadioButton::toggled, this, [this](bool on) {
    if (on) RB3Click();
  });
  vrSpeedButton1->OnClick = [this](TvrSpeedButton*) { vrSpeedButton1Click(); };
  vrSpeedButton2->OnClick = [this](TvrSpeedButton*) { vrSpeedButton2Click(); };
  connect(CollateCB, &QCheckBox::toggled, this, [this] { PB1Paint(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  // A line edit has no signal for gaining focus and a label none for a click, so eventFilter
  // catches both.
  E2->installEventFilter(this);
  Label3->installEventFilter(this);
  UpdateOkButton();
  E1->setFocus();
  // Centres the window by its fixed size: on a 1920 x 1080 screen at the origin the centre 959,
  // 539 less 242, 112 gives 717, 427.
  if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->geometry().center() - rect().center());
}

AnsiString TvrPrintForm::SelectedPrinter() const {
  return CB1->currentIndex() < 0 ? AnsiString() : FromQString(CB1->currentText());
}

void TvrPrintForm::UpdateOkButton() {
  Button1->setEnabled(CB1->currentIndex() >= 0);
  PropButton->setEnabled(CB1->currentIndex() >= 0);
}

void TvrPrintForm::CB1Click() {
  TvrPrinter& prn = EnginePrinter();
  // Looked up by name because the list leaves out the virtual printer, so a position in it need
  // not be the printer's index.
  const int index = prn.Printers.IndexOf(SelectedPrinter());
  if (index >= 0) prn.SetPrinterIndex(index);
  UpdateOkButton();
}

void TvrPrintForm::PropButtonClick() {
  if (CB1->currentIndex() >= 0) EnginePrinter().ShowPrinterProperties();
}

// Entering the page list selects its radio button. If RB3 is on already, setChecked emits nothing,
// so this and RB3Click can't call each other endlessly.
void TvrPrintForm::E2Click() { RB3->setChecked(true); }

void TvrPrintForm::RB3Click() {
  // Execute may check RB3 before the dialog is visible; without this test that would take the
  // focus from the copies field, where the constructor put it.
  if (shown_) E2->setFocus();
}

// The spin box's range stops this at kMaxCopies.
void TvrPrintForm::vrSpeedButton1Click() { E1->setValue(E1->value() + 1); }

void TvrPrintForm::vrSpeedButton2Click() { E1->setValue(std::max(1, E1->value() - 1)); }

void TvrPrintForm::Label3Click() { CollateCB->toggle(); }

// Only requests a repaint; the picture is chosen in OnPaint, from the state CollateCB has by then.
void TvrPrintForm::PB1Paint() { PB1->update(); }

bool TvrPrintForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == E2 && event->type() == QEvent::FocusIn) E2Click();
  // The second press of a quick pair arrives as a double click. Counting it too makes two fast
  // clicks toggle twice, as on a real check box.
  if (watched == Label3 && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
    Label3Click();
    // The label's click is used up here, while the focus event of E2 goes on, since the line edit
    // must still handle it.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TvrPrintForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A window can be shown more than once, for instance after being hidden; the warning belongs to
  // the first time only.
  if (shown_) return;
  shown_ = true;
  // Said once the dialog is up, so the user sees what to choose from.
  if (!missingPrinter_.empty())
    QTimer::singleShot(0, this, [this] {
      UiService().MessageBox(LoadLocaleStr(kTextPrinterGone) + "\n" + missingPrinter_, LoadLocaleStr(kTextCaption),
                             MB_OK | MB_ICONWARNING);
    });
}

void TvrPrintForm::Button1Click() {
  if (CB1->currentIndex() < 0) return;
  if (RB3->isChecked()) {
    // Only whether it reads: one page is enough to find a part that is no
    // whole number, and never walks a huge range.
    try {
      ParsePageList(FromQString(E2->text()), 1);
    } catch (const Exception&) {
      UiService().MessageBox(LoadLocaleStr(kTextBadPageList), LoadLocaleStr(kTextCaption), MB_OK | MB_ICONERROR);
      // The dialog stays open with the faulty list selected, ready to be retyped.
      E2->setFocus();
      E2->selectAll();
      return;
    }
  }
  accept();
}

// accept and reject both end here, and so do Escape and the window's close button, which makes it
// the one place to restore the printer.
void TvrPrintForm::done(int result) {
  // Without OK the printer selected before the dialog is back.
  if (result != QDialog::Accepted) EnginePrinter().SetPrinterIndex(oldPrinterIndex_);
  QDialog::done(result);
}

bool TQtPrintDialog::Execute(TvrPrintJob& job) {
  TvrPrintForm form(job.PrinterName);
  // Zero or negative copies become 1, and the spin box cuts anything above kMaxCopies.
  form.E1->setValue(std::max(1, job.Copies));
  form.CollateCB->setChecked(job.Collate);
  (job.RangeKind == prCurrentPage ? form.RB2 : job.RangeKind == prPageList ? form.RB3 : form.RB1)->setChecked(true);
  form.E2->setText(ToQString(job.PageList));
  // A choice beyond the three entries falls back to 0, all pages.
  form.CB2->setCurrentIndex(job.PageChoice <= 2 ? job.PageChoice : 0);
  // After a cancel the job is left exactly as it came in.
  if (form.exec() != QDialog::Accepted) return false;
  job.PrinterName = form.SelectedPrinter();
  job.Copies = form.E1->value();
  job.Collate = form.CollateCB->isChecked();
  job.RangeKind = form.RB2->isChecked() ? prCurrentPage : form.RB3->isChecked() ? prPageList : prAllPages;
  // Taken over even when another range is chosen, so the text is there next time. Button1Click has
  // checked it only if RB3 was on.
  job.PageList = FromQString(form.E2->text());
  job.PageChoice = static_cast<uint8_t>(form.CB2->currentIndex());
  return true;
}

}  // namespace vr
