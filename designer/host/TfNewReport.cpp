// The new-report dialog.
#include "designer/host/TfNewReport.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "design-widgets/TOkCancelRow.h"
#include "hosts/forms/TfSelDataSource.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrReport.h"
#include "hosts/forms/TReportsFormBase.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

// Runs the dialog that sets up a new report or changes an existing one's record. Execute copies
// the caller's record into Info, fills the controls, runs the dialog, and after OK reads the
// controls back, writes a new report's template and returns the record. Whether Info.Name is empty
// decides between creating and editing, so Info must be set before anything asks Editing(). The
// schedule handlers only enable and exclude controls; ShowSchedule and ReadSchedule move the
// values. LoadExisting may fill the working report beforehand, and FromExisting tells Execute that
// it did.
QString Text(int id) { return ToQString(LoadLocaleStr(id)); }
// The literals in this source are UTF-8, while AnsiString texts here carry code page 936, so
// literals pass through this before they reach a message or a filter.
AnsiString Cp(const char* utf8) { return Utf8ToCp936(utf8); }

// The weekday texts, Sunday first.
constexpr int kWeekdayTexts[7] = {1396, 1397, 1398, 1399, 1403, 1404, 1409};

// Selects index when the box has it; a stored value out of range leaves
// the selection as it is.
void Select(QComboBox* box, int index) {
  // Callers pass stored numbers less 1, so a stored 0 arrives as -1 and is refused here too.
  if (index >= 0 && index < box->count()) box->setCurrentIndex(index);
}

QLabel* Label(int id, QWidget* parent) { return new QLabel(Text(id), parent); }

}  // namespace

// Widgets belong to their Qt parents and are freed with the dialog; the working report is held by
// the unique_ptr. The constructor leaves the controls in the state for a new report, which Execute
// changes only when editing.
TfNewReport::TfNewReport(TReportsFormBase& mainWindow, QWidget* parent)
    : TVessaBaseForm(parent), Report(std::make_unique<TvrReport>()), MainWindow_(mainWindow) {
  setObjectName("fNewReport");
  setWindowTitle(Text(kNewReportCaptionText));
  auto* main = new QVBoxLayout(this);
  main->setSizeConstraint(QLayout::SetFixedSize);  // a fixed dialog

  auto* from = new QHBoxLayout;
  Label1 = Label(1371, this);
  SpeedButton1 = new QToolButton(this);
  SpeedButton1->setObjectName("SpeedButton1");
  SpeedButton1->setText(Text(1372));
  from->addWidget(Label1);
  from->addStretch();
  from->addWidget(SpeedButton1);
  main->addLayout(from);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  TabSheet1 = new QWidget(PageControl1);
  auto* basic = new QGridLayout(TabSheet1);
  reportname = new QLineEdit(TabSheet1);
  reportname->setObjectName("reportname");
  reportdesc = new QLineEdit(TabSheet1);
  reportdesc->setObjectName("reportdesc");
  ComboBox1 = new QComboBox(TabSheet1);
  ComboBox1->setObjectName("ComboBox1");
  basic->addWidget(Label(1377, TabSheet1), 0, 0);
  basic->addWidget(reportname, 0, 1);
  basic->addWidget(Label(1378, TabSheet1), 1, 0);
  basic->addWidget(reportdesc, 1, 1);
  basic->addWidget(Label(1379, TabSheet1), 2, 0);
  basic->addWidget(ComboBox1, 2, 1);
  basic->setRowStretch(3, 1);
  basic->setColumnMinimumWidth(1, 240);
  PageControl1->addTab(TabSheet1, Text(1376));

  TabSheet2 = new QWidget(PageControl1);
  auto* run = new QVBoxLayout(TabSheet2);
  CheckBox2 = new QCheckBox(Text(1383), TabSheet2);
  CheckBox2->setObjectName("CheckBox2");
  run->addWidget(CheckBox2);
  GroupBox1 = new QGroupBox(TabSheet2);
  GroupBox1->setObjectName("GroupBox1");
  auto* times = new QGridLayout(GroupBox1);
  RadioButton4 = new QRadioButton(Text(1388), GroupBox1);
  RadioButton3 = new QRadioButton(Text(1389), GroupBox1);
  RadioButton2 = new QRadioButton(Text(1390), GroupBox1);
  RadioButton1 = new QRadioButton(Text(1391), GroupBox1);
  // The four buttons share one parent, so Qt lets one be checked at a time. Checking one here
  // means that ReadSchedule finds a kind even if the user never picks one.
  RadioButton4->setChecked(true);
  RadioButton1->setObjectName("RadioButton1");
  RadioButton2->setObjectName("RadioButton2");
  RadioButton3->setObjectName("RadioButton3");
  RadioButton4->setObjectName("RadioButton4");
  int column = 0;
  for (QRadioButton* r : {RadioButton4, RadioButton3, RadioButton2, RadioButton1}) times->addWidget(r, 0, column++);
  ComboBox3 = new QComboBox(GroupBox1);
  // Item order carries meaning: ReadSchedule stores index + 1 for day, weekday and hour, but the
  // plain index for the minute, whose list starts at 0. Inserting or reordering items would change
  // what saved records mean.
  for (int d = 1; d <= 31; ++d) ComboBox3->addItem(QString::number(d));
  ComboBox2 = new QComboBox(GroupBox1);
  for (int id : kWeekdayTexts) ComboBox2->addItem(Text(id));
  ComboBox4 = new QComboBox(GroupBox1);
  for (int h = 1; h <= 24; ++h) ComboBox4->addItem(QString::number(h));
  ComboBox5 = new QComboBox(GroupBox1);
  for (int m = 0; m <= 59; ++m) ComboBox5->addItem(QString::number(m));
  ComboBox2->setObjectName("ComboBox2");
  ComboBox3->setObjectName("ComboBox3");
  ComboBox4->setObjectName("ComboBox4");
  ComboBox5->setObjectName("ComboBox5");
  times->addWidget(Label(1384, GroupBox1), 1, 0);
  times->addWidget(ComboBox3, 1, 1);
  times->addWidget(Label(1385, GroupBox1), 1, 2);
  times->addWidget(ComboBox2, 1, 3);
  times->addWidget(Label(1386, GroupBox1), 2, 0);
  times->addWidget(ComboBox4, 2, 1);
  times->addWidget(Label(1387, GroupBox1), 2, 2);
  times->addWidget(ComboBox5, 2, 3);
  run->addWidget(GroupBox1);
  CheckBox3 = new QCheckBox(Text(1392), TabSheet2);
  CheckBox3->setObjectName("CheckBox3");
  run->addWidget(CheckBox3);
  auto* type = new QHBoxLayout;
  ComboBox6 = new QComboBox(TabSheet2);
  ComboBox6->setObjectName("ComboBox6");
  // The item's index is stored as AutoRunType, so these two must keep their order.
  ComboBox6->addItem(Text(1394));
  ComboBox6->addItem(Text(1395));
  type->addWidget(Label(1382, TabSheet2));
  type->addWidget(ComboBox6, 1);
  run->addLayout(type);
  run->addStretch();
  PageControl1->addTab(TabSheet2, Text(1381));
  main->addWidget(PageControl1, 1);

  BitBtn3 = new QPushButton(Text(1375), this);
  BitBtn3->setObjectName("BitBtn3");
  BitBtn1 = new QPushButton(Text(1373), this);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setDefault(true);
  BitBtn2 = new QPushButton(Text(1374), this);
  BitBtn2->setObjectName("BitBtn2");
  main->addLayout(OkCancelButtonRow(BitBtn1, BitBtn2, {BitBtn3}));

  // Every box starts at its first item; every schedule control disabled.
  for (QComboBox* box : {ComboBox2, ComboBox3, ComboBox4, ComboBox5, ComboBox6}) {
    box->setCurrentIndex(0);
    box->setEnabled(false);
  }
  for (QRadioButton* r : {RadioButton4, RadioButton3, RadioButton2, RadioButton1}) r->setEnabled(false);

  // clicked is emitted for the user's clicks, not for setChecked. Code that sets a box or button
  // must therefore call the handler itself, as ShowSchedule and CheckBox3Click do, or the enabled
  // states go stale.
  connect(CheckBox2, &QCheckBox::clicked, this, [this] { CheckBox2Click(); });
  connect(CheckBox3, &QCheckBox::clicked, this, [this] { CheckBox3Click(); });
  for (QRadioButton* r : {RadioButton4, RadioButton3, RadioButton2, RadioButton1})
    connect(r, &QRadioButton::clicked, this, [this] { RadioButtonClick(); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
  connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(reportname, &QLineEdit::editingFinished, this, [this] {
    // The read-only test happens when editing finishes, not now, because Execute sets that flag
    // after the constructor has run.
    if (!reportname->isReadOnly()) MainWindow_.CheckNameValid(reportname);
  });
  ChooseTemplateFile = [this]() -> AnsiString {
    const QString filter = ToQString(Cp("报表文件")) + " (*)";
    return FromQString(QFileDialog::getOpenFileName(this, {}, {}, filter));
  };
}

// Defined here, where TvrReport is a complete type; the header only forward-declares it, and the
// unique_ptr needs the full type to delete the report.
TfNewReport::~TfNewReport() = default;

// ---- the schedule ----

void TfNewReport::ShowSchedule(const TXmlReportInfo& info) {
  CheckBox2->setChecked(info.AutoRun == 1);
  CheckBox3->setChecked(info.AutoRun == 2);
  Select(ComboBox6, info.AutoRunType);
  // Each kind shows the minute, the daily and later kinds the hour, the
  // weekly one the day of the week, the monthly one the day of the month.
  const int kind = info.TimeType;
  // The array order is the TimeType value: index 0 is hourly and index 3 monthly.
  QRadioButton* const kindButtons[] = {RadioButton4, RadioButton3, RadioButton2, RadioButton1};
  // An unknown kind leaves the buttons and the time boxes as they were, while the check boxes and
  // the run type are still shown.
  if (kind >= 0 && kind <= 3) {
    kindButtons[kind]->setChecked(true);
    Select(ComboBox5, info.minuteNum);
    // The lists start at 1, so hour 8 is item 7. A record holding hour 0 asks for item -1, which
    // Select ignores.
    if (kind >= 1) Select(ComboBox4, info.hourNum - 1);
    if (kind == 2) Select(ComboBox2, info.weekNum - 1);
    if (kind == 3) Select(ComboBox3, info.dayNum - 1);
  }
  // Setting a check box runs its handler.
  CheckBox2Click();
  // Both handlers run after all the boxes are set, so the enabled states follow from the final
  // values and not from a half-filled dialog.
  CheckBox3Click();
}

void TfNewReport::ReadSchedule(TXmlReportInfo& info) const {
  // Fields are written from the general to the particular, with an early return once the rest does
  // not apply. A weekly run at items 30 (minute), 7 (hour) and 0 (weekday) gives minuteNum 30,
  // hourNum 8, weekNum 1 and TimeType 2, and dayNum stays untouched.
  info.AutoRun = 0;
  if (CheckBox2->isChecked()) info.AutoRun = 1;
  if (CheckBox3->isChecked()) info.AutoRun = 2;
  if (info.AutoRun == 0) return;
  info.AutoRunType = static_cast<uint8_t>(ComboBox6->currentIndex());
  // The cache has a run type but no timing, so the time fields of an earlier schedule survive in
  // the record.
  if (info.AutoRun != 1) return;
  info.minuteNum = ComboBox5->currentIndex();
  if (RadioButton4->isChecked()) {
    info.TimeType = 0;
    return;
  }
  info.hourNum = ComboBox4->currentIndex() + 1;
  if (RadioButton3->isChecked()) {
    info.TimeType = 1;
  } else if (RadioButton2->isChecked()) {
    info.TimeType = 2;
    info.weekNum = ComboBox2->currentIndex() + 1;
  } else if (RadioButton1->isChecked()) {
    info.TimeType = 3;
    info.dayNum = ComboBox3->currentIndex() + 1;
  }
}

void TfNewReport::CheckBox2Click() {
  const bool on = CheckBox2->isChecked();
  for (QRadioButton* r : {RadioButton4, RadioButton3, RadioButton2, RadioButton1}) r->setEnabled(on);
  ComboBox5->setEnabled(on);
  // Sets the hour, weekday and day boxes, which depend on the chosen kind as well as on this check
  // box.
  RadioButtonClick();
  // The box just clicked wins over the other. CheckBox3Click need not be called, since all it
  // would still do is set ComboBox6, and the next line does that from the final states.
  if (CheckBox2->isChecked() && CheckBox3->isChecked()) CheckBox3->setChecked(false);
  ComboBox6->setEnabled(CheckBox2->isChecked() || CheckBox3->isChecked());
}

void TfNewReport::RadioButtonClick() {
  const bool on = CheckBox2->isChecked();
  ComboBox2->setEnabled(on && RadioButton2->isChecked());
  ComboBox3->setEnabled(on && RadioButton1->isChecked());
  // Hourly runs have no hour to choose; the other three kinds do. The minute box is left to
  // CheckBox2Click because it applies to all four kinds.
  ComboBox4->setEnabled(on && !RadioButton4->isChecked());
}

void TfNewReport::CheckBox3Click() {
  if (CheckBox2->isChecked() && CheckBox3->isChecked()) {
    // Unchecking comes before the call: CheckBox2Click then sees CheckBox2 off, greys the timing
    // controls and leaves CheckBox3 checked.
    CheckBox2->setChecked(false);
    CheckBox2Click();  // unchecking runs its handler: the timing controls go grey
  }
  ComboBox6->setEnabled(CheckBox2->isChecked() || CheckBox3->isChecked());
}

// ---- the buttons ----

void TfNewReport::BitBtn1Click() {
  // Each failed check returns without accept(), so the dialog stays open with the user's input
  // intact.
  if (reportname->text().isEmpty() || reportdesc->text().isEmpty()) {
    MainWindow_.ShowReportError(Cp("导入错误"), Cp("所有的可填写的框均必须填写"), {}, true);
    return;
  }
  // The name becomes the template's file name: one that cannot (a path, a
  // character the file system refuses) is refused here, before anything is
  // written, instead of failing once the dialog has closed.
  AnsiString name;
  // The conversion must come first, since it fills name for IsPlainFileName. When editing, the
  // name is read-only and already in use, so it is not tested again.
  if (!Editing() && (!FromQStringRefusing(reportname->text(), name) || !IsPlainFileName(name))) {
    MainWindow_.ShowReportError(Cp("导入错误"), LoadLocaleStr(kInvalidNameText), {}, true);
    reportname->setFocus();
    return;
  }
  // Skipped when editing, where the report would find its own node and could never be confirmed.
  if (!Editing() && MainWindow_.Project().FindReportNode(FromQString(reportname->text()))) {
    MainWindow_.ShowReportError(Cp("报表已经存在"), Cp("报表已经存在，请输入其他名称"), {}, true);
    return;
  }
  accept();
}

void TfNewReport::SpeedButton1Click() {
  const AnsiString fileName = ChooseTemplateFile ? ChooseTemplateFile() : AnsiString();
  if (!fileName.empty()) LoadExisting(fileName);
}

void TfNewReport::LoadExisting(const AnsiString& fileName) {
  // A file that is not there loads nothing and changes nothing, so the new
  // report still gets its page.
  if (!FileExists(fileName)) return;
  try {
    // A false result becomes an exception, so a refused template and one that fails while loading
    // take the same cleanup path.
    if (!Report->LoadFromFile(fileName)) throw Exception("the template could not be loaded");
  } catch (const std::exception&) {
    // A refused or damaged template leaves nothing half-loaded behind.
    Report->Clear();
    // Needed when an earlier template had loaded: the report has just been cleared, and with the
    // flag still set Execute would save it without a page.
    FromExisting = false;
    MainWindow_.ShowReportError(Cp("导入错误"), Cp("操作失败"), {}, true);
    return;
  }
  FromExisting = true;
  // Overwrites whatever was typed so far. setText does not emit editingFinished, so a name taken
  // from the template is first checked when OK is pressed.
  reportname->setText(ToQString(Report->ReportName));
  reportdesc->setText(ToQString(Report->ReportComment));
}

void TfNewReport::BitBtn3Click() {
  TfSelDataSource dialog(MainWindow_, &MainWindow_);
  // Works on the dialog's own record. Changes made to it there reach the caller only if Execute
  // gets as far as copying Info back.
  dialog.SelectReportSources(Info);
}

int TfNewReport::Execute(TXmlReportInfo& info) {
  // Must come first, because Editing() looks at Info.Name and the steps below branch on it.
  Info = info;
  ComboBox1->clear();
  const TStringList& styles = MainWindow_.ReportStyleNames();
  // Items follow the order of the style list, and the chosen index is stored as the report's Type.
  for (int i = 0; i < styles.Count(); ++i) ComboBox1->addItem(ToQString(styles[i]));
  ComboBox1->setCurrentIndex(0);
  if (Editing()) {
    reportname->setText(ToQString(Info.Name));
    reportdesc->setText(ToQString(Info.DisplayName));
    Select(ComboBox1, Info.Type);
    ShowSchedule(Info);
    setWindowTitle(Text(kModifyReportCaptionText));
  }
  SpeedButton1->setEnabled(!Editing());
  reportname->setReadOnly(Editing());
  if (exec() != QDialog::Accepted) return kNewReportCancelled;

  // Taken before Info.Name is assigned. Afterwards Editing() would be true for a new report as
  // well, and its template would never be written.
  const bool creating = !Editing();
  Info.Name = FromQString(reportname->text());
  Info.DisplayName = FromQString(reportdesc->text());
  // An empty style list leaves the current index at -1, which the cast would turn into 255; the
  // lower bound stores 0 instead.
  Info.Type = static_cast<uint8_t>(std::max(ComboBox1->currentIndex(), 0));
  ReadSchedule(Info);
  if (creating) {
    // The template is written before the record goes back, so a save that
    // fails leaves the caller's record as it was.
    if (!FromExisting) Report->Pages.Add();
    // Replaces the name and comment that came with a loaded template, so the file matches the
    // record even if the user changed the texts after loading.
    Report->SetName(Info.Name);
    Report->ReportComment = Info.DisplayName;
    Report->ReportName = Info.Name;
    Report->SaveToFile(MainWindow_.Project().GetReportInfoFileName(Info));
  }
  // Reached only when SaveToFile has not thrown; an exception passes through to the caller
  // instead.
  info = Info;
  return kNewReportConfirmed;
}

bool ShowNewReportForm(TReportsFormBase& mainWindow, TXmlReportInfo& info) {
  // The dialog lives on the stack and is destroyed on return, before its parent window, so Qt does
  // not delete it a second time.
  TfNewReport dialog(mainWindow, &mainWindow);
  return dialog.Execute(info) == kNewReportConfirmed;
}

}  // namespace vr
