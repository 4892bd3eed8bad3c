// TvrPgoptForm: the page options dialog.
#include "designer/dialogs/TvrPgoptForm.h"

#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "designer/window/TDesignerWindow.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrPage.h"
#include "engine/TvrPrinter.h"
#include "output/forms/ExportDialogParts.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TextHelpers.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/ControlHelpers.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

// Text ids of the form.
constexpr int kCaption = 53390, kPaperPage = 53391, kOrientation = 53392, kPortrait = 53393,
              kLandscape = 53394, kSize = 53395, kWidth = 53396, kHeight = 53397, kMarginsPage = 53398,
              kMargins = 53399, kLeft = 53400, kTop = 53401, kRight = 53402, kBottom = 53403,
              kStretch = 53404, kOptionsPage = 53405, kOptions = 53406, kPrintToPrev = 53407, kColumns = 53408,
              kColCount = 53409, kColGap = 53410, kBinPage = 53411, kBin = 53412, kUnlimitedHeight = 53413;
// The size box's drop-down width.
constexpr int kPaperDropDownWidth = 200;
// Engine pixels per 5 millimetres.
constexpr double kPixelsPer5Mm = 18.0;

QString Text(int id) { return ToQString(LoadLocaleStr(id)); }

// Up to four significant digits, '.' as the separator, no exponent.
AnsiString FourDigits(double v) {
  // The magnitude alone decides the number of decimals, since a logarithm needs a positive
  // argument; zero takes the other branch below and counts as one digit.
  const double a = std::fabs(v);
  // Digits before the first significant one's place: 2 for 10.5, 0 for
  // 0.28, -1 for 0.028.
  const int before = a > 0 ? static_cast<int>(std::floor(std::log10(a))) + 1 : 1;
  // 10.5 has two digits before the point and gets 2 decimals, "10.50", trimmed below to "10.5".
  // The lower bound 0 covers values from 10000 up, where 4 - before is negative.
  const int decimals = std::clamp(4 - before, 0, 15);
  AnsiString s = Format("%.*f", decimals, v);
  // Zeros go only when there is a point: "1000" has no decimals and must keep its zeros, while
  // "100.0" becomes "100". The loop stops at the point at the latest.
  if (s.find('.') != AnsiString::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  // A negative zero prints as "-0.000" and is trimmed to "-0".
  return s == "-0" ? AnsiString("0") : s;
}

// A sheet of paper for the orientation pictures.
QPixmap PaperPicture(bool landscape) {
  QPixmap pm(48, 48);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  // The same 40 by 28 sheet lying or standing, centred in the 48 by 48 picture.
  const QRect sheet = landscape ? QRect(4, 12, 40, 28) : QRect(10, 4, 28, 40);
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  p.drawRect(sheet);
  p.setPen(QColor(0x80, 0x80, 0x80));
  // Grey text lines every 5 pixels: the upright sheet has top 4 and bottom 43, which gives six
  // lines from 10 to 35; the lying one gets four, from 18 to 33.
  for (int y = sheet.top() + 6; y < sheet.bottom() - 4; y += 5) p.drawLine(sheet.left() + 5, y, sheet.right() - 5, y);
  return pm;
}

QLineEdit* NumberEdit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setFixedWidth(80);
  return e;
}

}  // namespace

// 36 pixels give "10" and 10 pixels give "2.778". Below 1000 mm the rounding is at most 0.05 mm,
// or 0.18 pixel, so the text reads back as the same pixel count.
AnsiString PixelsToMillimetreText(int pixels) { return FourDigits(pixels * 5.0 / kPixelsPer5Mm); }

// Rounds to the nearest pixel: "5" gives 18, "1" gives 3.6 and so 4, and "2.778" gives 10.0008 and
// so 10.
int MillimetreTextToPixels(const AnsiString& text) {
  return static_cast<int>(std::lround(StrToFloatAnySeparator(Trim(text)) * kPixelsPer5Mm / 5.0));
}

AnsiString TenthsToMillimetreText(int tenths) { return FourDigits(tenths / 10.0); }

// Rounded, not cut off: a product such as 210.1 * 10 may land just under 2101 in floating point
// and would otherwise lose a tenth.
int MillimetreTextToTenths(const AnsiString& text) {
  return static_cast<int>(std::lround(StrToFloatAnySeparator(Trim(text)) * 10.0));
}

// Builds the controls with their fixed texts only; lists and values come from Fill, which has to
// run before the form shows a page's settings.
TvrPgoptForm::TvrPgoptForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TvrPgoptForm");
  setWindowTitle(Text(kCaption));
  PageControl1 = new QTabWidget(this);
  TabSheet1 = new QWidget;
  TabSheet2 = new QWidget;
  TabSheet3 = new QWidget;
  TabSheet4 = new QWidget;
  // The sheets are created without a parent; addTab hands them to the tab widget, which then owns
  // them.
  PageControl1->addTab(TabSheet1, Text(kPaperPage));
  PageControl1->addTab(TabSheet2, Text(kMarginsPage));
  PageControl1->addTab(TabSheet3, Text(kOptionsPage));
  PageControl1->addTab(TabSheet4, Text(kBinPage));

  // The paper.
  GroupBox2 = new QGroupBox(Text(kOrientation), TabSheet1);
  RB1 = new QRadioButton(Text(kPortrait), GroupBox2);
  RB2 = new QRadioButton(Text(kLandscape), GroupBox2);
  RB1->setObjectName("RB1");
  RB2->setObjectName("RB2");
  imgPortrait = new QLabel(GroupBox2);
  imgPortrait->setPixmap(PaperPicture(false));
  imgLandScape = new QLabel(GroupBox2);
  imgLandScape->setPixmap(PaperPicture(true));
  auto* orientation = new QGridLayout(GroupBox2);
  orientation->addWidget(RB1, 0, 0);
  orientation->addWidget(RB2, 1, 0);
  // Both pictures sit in the same grid cell, and RBClick keeps only the one for the checked
  // orientation visible.
  orientation->addWidget(imgPortrait, 0, 1, 2, 1);
  orientation->addWidget(imgLandScape, 0, 1, 2, 1);
  GroupBox3 = new QGroupBox(Text(kSize), TabSheet1);
  ComB1 = new QComboBox(GroupBox3);
  ComB1->setObjectName("ComB1");
  // Set on the list view, so the drop-down can be wider than the closed box and show long paper
  // names.
  ComB1->view()->setMinimumWidth(kPaperDropDownWidth);
  Label1 = new QLabel(Text(kWidth), GroupBox3);
  E1 = NumberEdit(GroupBox3, "E1");
  Label2 = new QLabel(Text(kHeight), GroupBox3);
  E2 = NumberEdit(GroupBox3, "E2");
  Label1->setBuddy(E1);
  Label2->setBuddy(E2);
  auto* size = new QGridLayout(GroupBox3);
  size->addWidget(ComB1, 0, 0, 1, 2);
  size->addWidget(Label1, 1, 0);
  size->addWidget(E1, 1, 1);
  size->addWidget(Label2, 2, 0);
  size->addWidget(E2, 2, 1);
  CB2 = new QCheckBox(Text(kUnlimitedHeight), TabSheet1);
  auto* paper = new QVBoxLayout(TabSheet1);
  auto* paperTop = new QHBoxLayout;
  paperTop->addWidget(GroupBox2);
  paperTop->addWidget(GroupBox3, 1);
  paper->addLayout(paperTop);
  paper->addWidget(CB2);
  paper->addStretch(1);

  // The margins.
  GroupBox4 = new QGroupBox(Text(kMargins), TabSheet2);
  Label3 = new QLabel(Text(kLeft), GroupBox4);
  Label4 = new QLabel(Text(kTop), GroupBox4);
  Label5 = new QLabel(Text(kRight), GroupBox4);
  Label6 = new QLabel(Text(kBottom), GroupBox4);
  E3 = NumberEdit(GroupBox4, "E3");
  E4 = NumberEdit(GroupBox4, "E4");
  E5 = NumberEdit(GroupBox4, "E5");
  E6 = NumberEdit(GroupBox4, "E6");
  Label3->setBuddy(E3);
  Label4->setBuddy(E4);
  Label5->setBuddy(E5);
  Label6->setBuddy(E6);
  auto* margins = new QGridLayout(GroupBox4);
  margins->addWidget(Label3, 0, 0);
  margins->addWidget(E3, 0, 1);
  margins->addWidget(Label4, 0, 2);
  margins->addWidget(E4, 0, 3);
  margins->addWidget(Label5, 1, 0);
  margins->addWidget(E5, 1, 1);
  margins->addWidget(Label6, 1, 2);
  margins->addWidget(E6, 1, 3);
  CB5 = new QCheckBox(Text(kStretch), TabSheet2);
  auto* marginPage = new QVBoxLayout(TabSheet2);
  marginPage->addWidget(GroupBox4);
  marginPage->addWidget(CB5);
  marginPage->addStretch(1);

  // The options and columns.
  GroupBox1 = new QGroupBox(Text(kOptions), TabSheet3);
  CB1 = new QCheckBox(Text(kPrintToPrev), GroupBox1);
  (new QVBoxLayout(GroupBox1))->addWidget(CB1);
  GroupBox5 = new QGroupBox(Text(kColumns), TabSheet3);
  Label7 = new QLabel(Text(kColCount), GroupBox5);
  Edit1 = NumberEdit(GroupBox5, "Edit1");
  SB1 = new QToolButton(GroupBox5);
  SB1->setObjectName("SB1");
  SB1->setArrowType(Qt::UpArrow);
  SB2 = new QToolButton(GroupBox5);
  SB2->setObjectName("SB2");
  SB2->setArrowType(Qt::DownArrow);
  Label8 = new QLabel(Text(kColGap), GroupBox5);
  E7 = NumberEdit(GroupBox5, "E7");
  Label7->setBuddy(Edit1);
  Label8->setBuddy(E7);
  auto* columns = new QGridLayout(GroupBox5);
  columns->addWidget(Label7, 0, 0);
  columns->addWidget(Edit1, 0, 1);
  columns->addWidget(SB1, 0, 2);
  columns->addWidget(SB2, 0, 3);
  columns->addWidget(Label8, 1, 0);
  columns->addWidget(E7, 1, 1);
  auto* optionsPage = new QVBoxLayout(TabSheet3);
  optionsPage->addWidget(GroupBox1);
  optionsPage->addWidget(GroupBox5);
  optionsPage->addStretch(1);

  // The bin.
  GroupBox6 = new QGroupBox(Text(kBin), TabSheet4);
  BinList = new QListWidget(GroupBox6);
  BinList->setObjectName("BinList");
  (new QVBoxLayout(GroupBox6))->addWidget(BinList);
  (new QVBoxLayout(TabSheet4))->addWidget(GroupBox6);

  QHBoxLayout* buttons = MakeOkCancelRow(*this, Button1, Button2);
  auto* main = new QVBoxLayout(this);
  main->addWidget(PageControl1, 1);
  main->addLayout(buttons);

  // clicked and activated report the user's actions only. Values set by code do not reach these
  // handlers, so Fill calls FormActivate itself.
  connect(RB1, &QRadioButton::clicked, this, [this] { RBClick(); });
  connect(RB2, &QRadioButton::clicked, this, [this] { RBClick(); });
  connect(ComB1, QOverload<int>::of(&QComboBox::activated), this, [this] { ComB1Click(); });
  connect(SB1, &QToolButton::clicked, this, [this] { SB1Click(); });
  connect(SB2, &QToolButton::clicked, this, [this] { SB2Click(); });
  // accept is virtual, so this connection reaches the override below and its check of the numbers.
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

// Loads the printer's lists first, because the paper and bin of the page are chosen by their index
// in them. PaperIds and BinIds are rebuilt in step with the rows: entry i is the code of row i,
// which Values relies on to turn a row back into a code.
void TvrPgoptForm::Fill(const TPageOptions& o) {
  TvrPrinter& prn = EnginePrinter();
  ComB1->clear();
  PaperIds.clear();
  // Bounded by the count as well as by the names, so the shorter of the two ends the list.
  for (int i = 0; i < prn.PaperCount && i < prn.PaperNames.Count(); ++i) {
    ComB1->addItem(ToQString(prn.PaperNames[i]));
    PaperIds.push_back(prn.PaperIDs[i]);
  }
  const int paper = prn.PaperSizeIndex(o.PaperSize);
  ComB1->setCurrentIndex(paper);
  BinList->clear();
  BinIds.clear();
  for (int i = 0; i < prn.BinCount && i < prn.BinNames.Count(); ++i) {
    BinList->addItem(ToQString(prn.BinNames[i]));
    BinIds.push_back(prn.BinIDs[i]);
  }
  // Row -1 leaves no bin chosen when the printer lists none.
  BinList->setCurrentRow(BinList->count() > 0 ? prn.BinIndex(o.Bin) : -1);
  (o.Orientation == 1 ? RB2 : RB1)->setChecked(true);
  // The size boxes show the page's size when the listed paper is the user
  // size (a page whose code the printer lacks shows the list's last paper).
  const bool user = paper >= 0 && paper < static_cast<int>(PaperIds.size()) && PaperIds[paper] == kPaperCustom;
  // The boxes are emptied for a listed paper. Values reads them only for the user size, so the
  // empty text raises no error there.
  if (user) {
    E1->setText(ToQString(TenthsToMillimetreText(o.PaperWidth)));
    E2->setText(ToQString(TenthsToMillimetreText(o.PaperHeight)));
  } else {
    E1->clear();
    E2->clear();
  }
  CB2->setChecked(o.UnlimitedHeight);
  // Left, top, right, bottom, the order of TPageOptions::Margins; Values uses the same array, and
  // the two must stay alike.
  QLineEdit* margins[4] = {E3, E4, E5, E6};
  for (int i = 0; i < 4; ++i) margins[i]->setText(ToQString(PixelsToMillimetreText(o.Margins[i])));
  CB5->setChecked(o.StretchToPrintable);
  CB1->setChecked(o.PrintToPrevPage);
  Edit1->setText(QString::number(o.ColCount));
  E7->setText(ToQString(PixelsToMillimetreText(o.ColGap)));
  // Brings the picture and the enabled state of the size boxes in line with the values just set.
  FormActivate();
}

// Reads all controls into a new structure and changes nothing, so accept can call it purely as a
// check. The first number that does not read ends it with an exception.
TPageOptions TvrPgoptForm::Values() const {
  TPageOptions o;
  o.Orientation = RB2->isChecked() ? 1 : 0;
  const int paper = ComB1->currentIndex();
  // Without a valid row the paper counts as the user size, and the width and height are then read
  // from the boxes.
  o.PaperSize = paper >= 0 && paper < static_cast<int>(PaperIds.size()) ? PaperIds[paper] : kPaperCustom;
  // For a listed paper both sizes stay 0, their default.
  if (o.PaperSize == kPaperCustom) {
    o.PaperWidth = MillimetreTextToTenths(FromQString(E1->text()));
    o.PaperHeight = MillimetreTextToTenths(FromQString(E2->text()));
  }
  o.UnlimitedHeight = CB2->isChecked();
  const QLineEdit* margins[4] = {E3, E4, E5, E6};
  for (int i = 0; i < 4; ++i) o.Margins[i] = MillimetreTextToPixels(FromQString(margins[i]->text()));
  o.StretchToPrintable = CB5->isChecked();
  o.PrintToPrevPage = CB1->isChecked();
  // A negative count reads without error here; accept is what refuses it.
  o.ColCount = StrToInt(Trim(FromQString(Edit1->text())));
  o.ColGap = MillimetreTextToPixels(FromQString(E7->text()));
  const int bin = BinList->currentRow();
  // kDefaultBin stands in when no row is chosen, as with an empty bin list.
  o.Bin = bin >= 0 && bin < static_cast<int>(BinIds.size()) ? BinIds[bin] : kDefaultBin;
  return o;
}

void TvrPgoptForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

void TvrPgoptForm::FormActivate() {
  RBClick();
  ComB1Click();
}

void TvrPgoptForm::RBClick() {
  imgPortrait->setVisible(RB1->isChecked());
  imgLandScape->setVisible(RB2->isChecked());
}

// The size boxes are usable only for the user size. Their text is not touched, so a size typed
// before switching to a listed paper is still there on switching back.
void TvrPgoptForm::ComB1Click() {
  const int paper = ComB1->currentIndex();
  const bool user = paper >= 0 && paper < static_cast<int>(PaperIds.size()) && PaperIds[paper] == kPaperCustom;
  EnableControls({Label1, Label2, E1, E2}, user);
}

// Unlike StrToInt in Values, TryStrToInt does not raise, so a click on unreadable text causes no
// error message; "3" becomes "4".
void TvrPgoptForm::SB1Click() {
  int n = 0;
  TryStrToInt(Trim(FromQString(Edit1->text())), n);
  Edit1->setText(QString::number(n + 1));
}

void TvrPgoptForm::SB2Click() {
  int n = 0;
  TryStrToInt(Trim(FromQString(Edit1->text())), n);
  // The count stops at 0: from "1" it goes to 0 and stays there, and a typed "-5" also becomes 0.
  Edit1->setText(QString::number(std::max(n - 1, 0)));
}

// Calls Values only to see whether it raises and drops the result; ShowPageOptions reads the
// values again after the dialog closes. Returning without QDialog::accept keeps the dialog open
// with the user's entries in place.
void TvrPgoptForm::accept() {
  try {
    const TPageOptions o = Values();
    // "-1" is a proper integer and gets through Values, so it is refused here, by an exception
    // that ends in the same message box as an unreadable number. 0 is accepted.
    if (o.ColCount < 0) throw EConvertError("'" + FromQString(Edit1->text()) + "' is not a valid column count");
  } catch (const Exception& e) {
    UiService().MessageBox(e.Message(), LoadLocaleStr(kCaption), MB_OK | MB_ICONERROR);
    return;
  }
  QDialog::accept();
}

// Unlimited height is not read from the page, so the caller passes it in.
TPageOptions PageOptionsOf(const TvrPage& page, bool unlimitedHeight) {
  TPageOptions o;
  o.Orientation = page.pgOr;
  o.PaperSize = page.pgSize;
  o.PaperWidth = page.pgWidth;
  o.PaperHeight = page.pgHeight;
  o.UnlimitedHeight = unlimitedHeight;
  o.Margins[0] = page.pgMargins.Left;
  o.Margins[1] = page.pgMargins.Top;
  o.Margins[2] = page.pgMargins.Right;
  o.Margins[3] = page.pgMargins.Bottom;
  // Inverted: a zero use-margins flag means stretching. Any other value counts as set, and
  // ApplyPageOptions writes it back as 0xFFFF.
  o.StretchToPrintable = page.UseMargins == 0;
  o.PrintToPrevPage = page.PrintToPrevPage != 0;
  o.ColCount = page.ColCount;
  o.ColGap = page.ColGap;
  o.Bin = page.pgBin;
  return o;
}

// Stores everything except UnlimitedHeight, which ShowPageOptions gives to the designer.
void ApplyPageOptions(TvrPage& page, const TPageOptions& o) {
  page.pgMargins = TRect{o.Margins[0], o.Margins[1], o.Margins[2], o.Margins[3]};
  page.UseMargins = o.StretchToPrintable ? 0 : 0xFFFF;
  page.PrintToPrevPage = o.PrintToPrevPage ? 0xFFFF : 0;
  page.ColCount = o.ColCount;
  page.ColGap = o.ColGap;
  const bool user = o.PaperSize == kPaperCustom;
  // PageOptionsOf copies the page's size whatever its paper code, so the size is passed as 0 here
  // unless the code is the user size.
  page.SetPaper(o.PaperSize, user ? o.PaperWidth : 0, user ? o.PaperHeight : 0, o.Orientation, o.Bin);
}

// Tests for a page and for the restriction before the form is built, so a refused command shows no
// dialog. On Cancel neither the page nor the modified mark is touched.
bool ShowPageOptions(TDesignerWindow& designer) {
  if (!designer.Page || (DesignerRestrictions() & drNoPageOptions)) return false;
  TvrPgoptForm form(designer.Widget());
  form.Fill(PageOptionsOf(*designer.Page, designer.Tools().UnlimitedHeight));
  if (form.exec() != QDialog::Accepted) return false;
  // accept has already read the same controls without an exception, so this second reading
  // succeeds.
  const TPageOptions o = form.Values();
  designer.SetModified(true);
  designer.SetUnlimitedHeight(o.UnlimitedHeight);
  ApplyPageOptions(*designer.Page, o);
  // Selects the same page again; it has to follow ApplyPageOptions so that it works on the new
  // values.
  designer.SetCurPage(designer.PageIndex);
  return true;
}

}  // namespace vr
