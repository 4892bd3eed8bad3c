// TvrDocOptForm: the report options dialog.
#include "designer/dialogs/TvrDocOptForm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "designer/window/TDesignerWindow.h"
#include "designer/tools/TGlyphListDelegate.h"
#include "designer/dialogs/TvrPasswForm.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrPrinter.h"
#include "engine/TvrReport.h"
#include "output/forms/ExportDialogParts.h"
#include "output/forms/TvrSpeedButton.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

// Text ids of the form.
constexpr int kCaption = 53370, kPrinter = 53371, kSelectOnLoad = 53372, kOther = 53373, kTwoPass = 53374,
              kGeneral = 55656, kProtected = 55657, kDocuments = 55658, kProperties = 55659, kName = 55660,
              kAuthor = 55661, kVersion = 55662, kMajor = 55663, kMinor = 55664, kRelease = 55665, kBuild = 55666,
              kDescription = 55667, kComment = 55668, kModified = 55669, kCreated = 55670;

QString Text(int id) { return ToQString(LoadLocaleStr(id)); }

// The printer glyph of the list, drawn on the speed buttons' transparent
// colour (olive).
QImage PrinterGlyph() {
  // RGB32 has no alpha, so transparency rests on the key colour: pixels left as filled become
  // see-through later. QPainter draws shapes without antialiasing by default, so no edge pixel
  // blends with the olive and escapes the key.
  QImage img(16, 16, QImage::Format_RGB32);
  img.fill(kInitialTransparentColor);
  QPainter p(&img);
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  // With a one-pixel pen drawRect covers one pixel more than its width and height: this sheet
  // spans columns 4 to 12 and rows 1 to 6. The body drawn next covers row 6 again, and the lower
  // sheet overlaps the body from row 10 and ends on row 15, the image's last.
  p.drawRect(4, 1, 8, 5);
  p.setBrush(QColor(0xC0, 0xC0, 0xC0));
  p.drawRect(1, 6, 14, 6);
  p.setBrush(Qt::white);
  p.drawRect(4, 10, 8, 5);
  return img;
}

}  // namespace

// Builds the widgets and layouts with empty values; Fill supplies the report's data afterwards.
// The group boxes get their page as parent, and the pages pass to the tab widget through addTab,
// so Qt's parent chain deletes them with the dialog.
TvrDocOptForm::TvrDocOptForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TvrDocOptForm");
  setWindowTitle(Text(kCaption));
  Prop = new QTabWidget(this);
  General = new QWidget;
  Documents = new QWidget;
  Prop->addTab(General, Text(kGeneral));
  Prop->addTab(Documents, Text(kDocuments));

  GroupBox1 = new QGroupBox(Text(kPrinter), General);
  LB1 = new QListWidget(GroupBox1);
  LB1->setObjectName("LB1");
  // Owner-drawn: the printer glyph with olive see-through, the name 24
  // pixels from the left.
  Image1 = PrinterGlyph();
  // Image1 itself keeps its olive background; only the copy given to the delegate has the colour
  // made transparent.
  LB1->setItemDelegate(new TGlyphListDelegate(WithTransparentColor(Image1, kInitialTransparentColor), LB1, 24));
  CB1 = new QCheckBox(Text(kSelectOnLoad), GroupBox1);
  auto* printer = new QVBoxLayout(GroupBox1);
  printer->addWidget(LB1, 1);
  printer->addWidget(CB1);
  GroupBox2 = new QGroupBox(Text(kOther), General);
  CB2 = new QCheckBox(Text(kTwoPass), GroupBox2);
  CB3 = new QCheckBox(Text(kProtected), GroupBox2);
  auto* other = new QVBoxLayout(GroupBox2);
  other->addWidget(CB2);
  other->addWidget(CB3);
  auto* general = new QVBoxLayout(General);
  general->addWidget(GroupBox1, 1);
  general->addWidget(GroupBox2);

  GroupBox3 = new QGroupBox(Text(kProperties), Documents);
  L1 = new QLabel(Text(kName), GroupBox3);
  E1 = new QLineEdit(GroupBox3);
  L2 = new QLabel(Text(kAuthor), GroupBox3);
  E2 = new QLineEdit(GroupBox3);
  auto* props = new QGridLayout(GroupBox3);
  props->addWidget(L1, 0, 0);
  props->addWidget(E1, 0, 1);
  props->addWidget(L2, 1, 0);
  props->addWidget(E2, 1, 1);
  GroupBox4 = new QGroupBox(Text(kVersion), Documents);
  L3 = new QLabel(Text(kMajor), GroupBox4);
  L7 = new QLabel(Text(kMinor), GroupBox4);
  L8 = new QLabel(Text(kRelease), GroupBox4);
  L9 = new QLabel(Text(kBuild), GroupBox4);
  E3 = new QLineEdit(GroupBox4);
  E4 = new QLineEdit(GroupBox4);
  E5 = new QLineEdit(GroupBox4);
  E6 = new QLineEdit(GroupBox4);
  auto* version = new QGridLayout(GroupBox4);
  // The label numbers do not run parallel to the edit numbers, so the two arrays fix the pairs:
  // column 1, for example, has L7 (minor) above E4. Fill and Store rely on the same order, E3 to
  // E6 for major, minor, release and build.
  QLabel* labels[4] = {L3, L7, L8, L9};
  QLineEdit* edits[4] = {E3, E4, E5, E6};
  for (int i = 0; i < 4; ++i) {
    version->addWidget(labels[i], 0, i);
    version->addWidget(edits[i], 1, i);
  }
  GroupBox5 = new QGroupBox(Text(kDescription), Documents);
  L4 = new QLabel(Text(kComment), GroupBox5);
  M1 = new QPlainTextEdit(GroupBox5);
  M1->setObjectName("M1");
  M1->setMaximumHeight(70);
  L5 = new QLabel(Text(kCreated), GroupBox5);
  LM1 = new QLabel(GroupBox5);
  L6 = new QLabel(Text(kModified), GroupBox5);
  LM2 = new QLabel(GroupBox5);
  auto* desc = new QGridLayout(GroupBox5);
  desc->addWidget(L4, 0, 0, Qt::AlignTop);
  desc->addWidget(M1, 0, 1);
  desc->addWidget(L5, 1, 0);
  desc->addWidget(LM1, 1, 1);
  desc->addWidget(L6, 2, 0);
  desc->addWidget(LM2, 2, 1);
  auto* docs = new QVBoxLayout(Documents);
  docs->addWidget(GroupBox3);
  docs->addWidget(GroupBox4);
  docs->addWidget(GroupBox5);

  // This call sets Button1 and Button2, so it has to come before the connect and the naming below,
  // which use both pointers.
  QHBoxLayout* buttons = MakeOkCancelRow(*this, Button1, Button2);
  auto* main = new QVBoxLayout(this);
  main->addWidget(Prop, 1);
  main->addLayout(buttons);
  setMinimumSize(380, 360);
  // Accepting only closes the dialog with the Accepted result; the values reach the report when
  // ShowReportOptions calls Store.
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  // The controls answer to their names.
  const std::pair<QWidget*, const char*> named[] = {{CB1, "CB1"}, {CB2, "CB2"}, {CB3, "CB3"}, {E1, "E1"},
                                                    {E2, "E2"},   {E3, "E3"},   {E4, "E4"},   {E5, "E5"},
                                                    {E6, "E6"},   {Button1, "Button1"}, {Button2, "Button2"}};
  for (const auto& [w, name] : named) w->setObjectName(name);
}

// Refills the printer list when the dialog is shown, so a row chosen in code between Fill and exec
// is replaced by the engine's current printer.
void TvrDocOptForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

// Rows are added in the order of the engine's Printers, so a row number is also a printer index.
// Store depends on that; sorting or filtering the list would make it pick another printer.
void TvrDocOptForm::FormActivate() {
  TvrPrinter& prn = EnginePrinter();
  LB1->clear();
  for (int i = 0; i < prn.Printers.Count(); ++i) AddListItem(LB1, prn.Printers[i]);
  // An index past the end selects nothing: with three printers, index 2 selects the last row and
  // index 3 gives -1.
  LB1->setCurrentRow(prn.PrinterIndex < LB1->count() ? prn.PrinterIndex : -1);
}

void TvrDocOptForm::Fill(const TvrReport& report) {
  // CB1 is the inverse of PrintToDefault: a report that prints to the default printer shows it
  // unchecked. Store inverts it back.
  CB1->setChecked(!report.PrintToDefault);
  CB2->setChecked(report.DoublePassReport != 0);
  CB3->setChecked(report.ReportProtected != 0);
  E1->setText(ToQString(report.ReportName));
  E2->setText(ToQString(report.ReportAuthor));
  E3->setText(ToQString(report.ReportVersionMajor));
  E4->setText(ToQString(report.ReportVersionMinor));
  E5->setText(ToQString(report.ReportVersionRelease));
  E6->setText(ToQString(report.ReportVersionBuild));
  // Going through TStringList separates the comment's lines from their stored line ends, so the
  // memo receives plain '\n' between them.
  TStringList comment;
  comment.SetText(report.ReportComment);
  QStringList lines;
  for (int i = 0; i < comment.Count(); ++i) lines << ToQString(comment[i]);
  M1->setPlainText(lines.join('\n'));
  LM1->setText(ToQString(DateTimeToStr(report.ReportCreated)));
  LM2->setText(ToQString(DateTimeToStr(report.ReportModified)));
  // Makes the list valid even before the dialog is shown, which matters because Store reads the
  // current row.
  FormActivate();
}

// Writes the controls back, with the password last because that step may open another dialog. The
// creation and change times are display only and are not written.
void TvrDocOptForm::Store(TvrReport& report) {
  report.PrintToDefault = CB1->isChecked() ? 0 : 1;
  report.DoublePassReport = CB2->isChecked() ? 1 : 0;
  const int printer = LB1->currentRow();
  // Row -1 means no printer is selected and leaves the report alone, as does the row already
  // current. With printer 2 current and row 0 chosen, the call is ChangePrinter(2, 0).
  if (printer >= 0 && printer != EnginePrinter().PrinterIndex)
    report.ChangePrinter(EnginePrinter().PrinterIndex, printer);
  TStringList comment;
  for (const QString& q : M1->toPlainText().split('\n')) comment.Add(FromQString(q));
  // Splitting an empty string still yields one empty part, so an empty memo would give a list of
  // one blank line; the test stores a truly empty comment instead.
  report.ReportComment = M1->toPlainText().isEmpty() ? AnsiString() : comment.Text();
  report.ReportName = FromQString(E1->text());
  report.ReportAuthor = FromQString(E2->text());
  // The version parts are kept as text, with no check that they are numbers.
  report.ReportVersionMajor = FromQString(E3->text());
  report.ReportVersionMinor = FromQString(E4->text());
  report.ReportVersionRelease = FromQString(E5->text());
  report.ReportVersionBuild = FromQString(E6->text());

  // The password: a report that was protected keeps its password while CB3
  // stays checked; a newly protected one needs the same entry twice.
  AnsiString password;
  // The && order matters: the password is asked for only when CB3 is checked and the report is not
  // yet protected. A refused or empty entry unchecks CB3, which sends the code below into its
  // clearing branch.
  if (CB3->isChecked() && !report.ReportProtected && (!AskNewPassword(password, this) || password.empty()))
    CB3->setChecked(false);
  // Three outcomes: unchecked clears the password, a newly entered one is set, and a checked box
  // on an already protected report leaves password empty, so neither call runs and the old
  // protection stays.
  if (!CB3->isChecked())
    report.SetPassword("");
  else if (!password.empty())
    report.SetPassword(password);
}

// Without a report, or when the restrictions forbid report options, it returns false before any
// dialog is made. OK marks the designer modified even if no value was altered.
bool ShowReportOptions(TDesignerWindow& designer) {
  TvrReport* report = designer.Report();
  if (!report || (DesignerRestrictions() & drNoReportOptions)) return false;
  TvrDocOptForm form(designer.Widget());
  form.Fill(*report);
  if (form.exec() != QDialog::Accepted) return false;
  designer.SetModified(true);
  form.Store(*report);
  return true;
}

}  // namespace vr
