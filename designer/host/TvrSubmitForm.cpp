// The submit settings and binding dialogs.
#include "designer/host/TvrSubmitForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include "designer/tools/EditorGlyphs.h"
#include "designer/dialogs/TvrExprForm.h"
#include "engine/DesignerHooks.h"
#include "engine/EngineState.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrReport.h"
#include "output/forms/TvrComboEdit.h"
#include "platform/rtl/TStringList.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/PlacedControl.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

// Ids passed to LoadLocaleStr. kTextFirstType starts a run with one id per value type, 4264 to
// 4267, and 4268 is already the data set binding text, so a fifth type cannot simply be appended
// to the run.
enum : int {
  kTextSubmitCaption = 4250,
  kTextDataSet = 4251,
  kTextField = 4252,
  kTextOnlineGroup = 4253,
  kTextSubmitGroup = 4254,
  kTextValueKey = 4255,
  kTextValueName = 4256,
  kTextCanSubmit = 4257,
  kTextCanEdit = 4258,
  kTextValueType = 4259,
  kTextBinding = 4260,
  kTextFirstType = 4264,  // 文本, 数字, 日期, 选择
  kTextBindDataSet = 4268,
  kTextBindTyped = 4269,
  kTextItemText = 4360,
  kTextItemValue = 4361,
  kTextNeedFields = 4362,
  kTextDisplayField = 4363,
  kTextOk = 1373,
  kTextCancel = 1374,
};
// Must equal the length of the run that starts at kTextFirstType, as the submit dialog adds this
// many entries from it.
constexpr int kValueTypeCount = 4;
// Binding kinds of the online-edit record.
constexpr uint8_t kBindDataSet = 0, kBindTyped = 1;

QString Text(int id) { return ToQString(LoadLocaleStr(id)); }

AnsiString BoxText(const QLineEdit* box) {
  AnsiString out;
  FromQStringRefusing(box->text(), out);
  return out;
}

// Copies the text with its explicit length; ChosenText and ChooseText turn the bytes back the same
// way.
QByteArray Bytes(const AnsiString& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

// A drop-down list of system texts, each kept byte for byte with its item.
void FillList(QComboBox* box, const TStringList& names) {
  // Entries are appended to what the box already holds, so a caller that refills a box has to
  // clear it first.
  for (int i = 0; i < names.Count(); ++i) box->addItem(ToQString(names[i]), Bytes(names[i]));
}

// The chosen entry's text, empty when none is chosen.
AnsiString ChosenText(const QComboBox* box) {
  if (box->currentIndex() < 0) return {};
  const QByteArray b = box->currentData().toByteArray();
  return AnsiString(b.constData(), static_cast<size_t>(b.size()));
}

// Chooses the entry equal to text without regard to case; none when absent.
void ChooseText(QComboBox* box, const AnsiString& text) {
  // Stays -1 when nothing matches, which clears the choice. The loop ends at the first hit, so of
  // two names differing only in case the earlier one wins.
  int found = -1;
  for (int i = 0; i < box->count() && found < 0; ++i) {
    const QByteArray b = box->itemData(i).toByteArray();
    if (SameText(AnsiString(b.constData(), static_cast<size_t>(b.size())), text)) found = i;
  }
  box->setCurrentIndex(found);
}

AnsiString CellText(const QTableWidget* grid, int row, int column) {
  // item() returns null for a cell that never received an item; such a cell reads as empty text.
  const QTableWidgetItem* item = grid->item(row, column);
  AnsiString out;
  if (item) FromQStringRefusing(item->text(), out);
  return out;
}

}  // namespace

// ---- the binding dialog ------------------------------------------------------------

TvrBindsForm::TvrBindsForm(QWidget* owner) : QDialog(owner) {
  setObjectName("TvrBindsForm");
  setWindowTitle(Text(kTextBinding));
  setFixedSize(300, 230);
  RadioButton1 = Placed(new QRadioButton(Text(kTextBindDataSet), this), "RadioButton1", 10, 8, 280, 20);
  RadioButton2 = Placed(new QRadioButton(Text(kTextBindTyped), this), "RadioButton2", 10, 30, 280, 20);
  // The initial state is set by hand, before any connection: data set binding checked, GroupBox1
  // visible and GroupBox2 hidden further down. RadioButtonClick keeps the same pairing from then
  // on.
  RadioButton1->setChecked(true);
  GroupBox1 = Placed(new QGroupBox(this), "GroupBox1", 8, 54, 284, 130);
  Label4 = Placed(new QLabel(Text(kTextDataSet), GroupBox1), "Label4", 10, 16, 70, 20);
  ComboBox2 = Placed(new QComboBox(GroupBox1), "ComboBox2", 84, 14, 190, 24);
  Label5 = Placed(new QLabel(Text(kTextField), GroupBox1), "Label5", 10, 52, 70, 20);
  ComboBox3 = Placed(new QComboBox(GroupBox1), "ComboBox3", 84, 50, 190, 24);
  Label6 = Placed(new QLabel(Text(kTextDisplayField), GroupBox1), "Label6", 10, 88, 70, 20);
  ComboBox4 = Placed(new QComboBox(GroupBox1), "ComboBox4", 84, 86, 190, 24);
  // Lies on the same rectangle as GroupBox1, so only one of the two groups may be visible at a
  // time.
  GroupBox2 = Placed(new QGroupBox(this), "GroupBox2", 8, 54, 284, 130);
  SpeedButton1 = Placed(new QPushButton("+", GroupBox2), "SpeedButton1", 8, 10, 24, 22);
  SpeedButton2 = Placed(new QPushButton("-", GroupBox2), "SpeedButton2", 34, 10, 24, 22);
  for (QPushButton* b : {SpeedButton1, SpeedButton2}) b->setAutoDefault(false);
  // Starts with no rows. Column 0 is the text shown to the user and column 1 the value behind it,
  // the order BitBtn1Click relies on when it fills and reads the grid.
  ValueListEditor1 = Placed(new QTableWidget(0, 2, GroupBox2), "ValueListEditor1", 8, 36, 268, 88);
  ValueListEditor1->setHorizontalHeaderLabels({Text(kTextItemText), Text(kTextItemValue)});
  ValueListEditor1->setColumnWidth(0, 177);
  ValueListEditor1->setColumnWidth(1, 60);
  ValueListEditor1->horizontalHeader()->setStretchLastSection(true);
  ValueListEditor1->verticalHeader()->hide();
  GroupBox2->hide();
  Button3 = Placed(new QPushButton(Text(kTextOk), this), "Button3", 130, 194, 76, 26);
  Button4 = Placed(new QPushButton(Text(kTextCancel), this), "Button4", 214, 194, 76, 26);
  Button3->setDefault(true);

  TStringList sets;
  // With no current report the list of data sets stays empty, and then a data set binding cannot
  // be confirmed.
  if (TvrReport* report = Engine().CurReport) report->Dictionary.GetDataSetList(sets);
  sets.Sort();
  FillList(ComboBox2, sets);
  // Drops the automatic choice of the first entry. It happens before the connection below, so
  // ComboBox2Change does not run during construction.
  ComboBox2->setCurrentIndex(-1);

  // Watching one button is enough, since the two are siblings that exclude each other and every
  // switch toggles both.
  connect(RadioButton1, &QRadioButton::toggled, this, [this] { RadioButtonClick(); });
  connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this] { ComboBox2Change(); });
  connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
  connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
  connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
}

void TvrBindsForm::RadioButtonClick() {
  GroupBox1->setVisible(RadioButton1->isChecked());
  GroupBox2->setVisible(RadioButton2->isChecked());
}

// Rebuilds both field lists for the chosen data set. They are cleared before the early return, so
// fields of the previous set cannot remain when no data set is chosen.
void TvrBindsForm::ComboBox2Change() {
  ComboBox3->clear();
  ComboBox4->clear();
  const AnsiString dataSet = ChosenText(ComboBox2);
  if (ComboBox2->currentIndex() < 0) return;
  TStringList fields;
  if (TvrReport* report = Engine().CurReport) report->Dictionary.GetFieldList(dataSet, fields, false);
  FillList(ComboBox3, fields);
  FillList(ComboBox4, fields);
  // Filling an empty box selects its first entry; resetting to -1 makes the user pick the fields,
  // and Button3Click insists on it.
  ComboBox3->setCurrentIndex(-1);
  ComboBox4->setCurrentIndex(-1);
}

void TvrBindsForm::SpeedButton1Click() {
  const int row = ValueListEditor1->rowCount();
  ValueListEditor1->insertRow(row);
  // Both cells get an empty item straight away, and the new row becomes current, so a following
  // delete acts on it.
  ValueListEditor1->setItem(row, 0, new QTableWidgetItem);
  ValueListEditor1->setItem(row, 1, new QTableWidgetItem);
  ValueListEditor1->setCurrentCell(row, 0);
}

void TvrBindsForm::SpeedButton2Click() {
  if (ValueListEditor1->rowCount() < 1) return;
  const int row = ValueListEditor1->currentRow();
  // Without a current row the last one goes: with three rows and currentRow() at -1, row 2 is
  // removed.
  ValueListEditor1->removeRow(row < 0 ? ValueListEditor1->rowCount() - 1 : row);
}

// Stands in for a direct accept so that an incomplete data set binding keeps the dialog open. All
// three boxes are required for that kind; a typed list is accepted as it is, even with no rows.
void TvrBindsForm::Button3Click() {
  if (RadioButton1->isChecked() &&
      (ComboBox2->currentIndex() < 0 || ComboBox3->currentIndex() < 0 || ComboBox4->currentIndex() < 0)) {
    UiService().MessageBox(LoadLocaleStr(kTextNeedFields), LoadLocaleStr(kTextBinding), MB_OK | MB_ICONQUESTION);
    return;
  }
  accept();
}

// ---- the submit dialog ---------------------------------------------------------------

TvrSubmitForm::TvrSubmitForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TvrSubmitForm");
  setWindowTitle(Text(kTextSubmitCaption));
  setFixedSize(330, 250);
  GroupBox3 = Placed(new QGroupBox(Text(kTextOnlineGroup), this), "GroupBox3", 8, 8, 314, 84);
  Label3 = Placed(new QLabel(Text(kTextValueType), GroupBox3), "Label3", 10, 24, 70, 20);
  ComboBox1 = Placed(new QComboBox(GroupBox3), "ComboBox1", 84, 22, 120, 24);
  BitBtn1 = Placed(new QPushButton(Text(kTextBinding), GroupBox3), "BitBtn1", 214, 22, 90, 24);
  BitBtn1->setAutoDefault(false);
  BitBtn1->setEnabled(false);
  CheckBox2 = Placed(new QCheckBox(Text(kTextCanEdit), GroupBox3), "CheckBox2", 10, 54, 290, 20);
  GroupBox2 = Placed(new QGroupBox(Text(kTextSubmitGroup), this), "GroupBox2", 8, 98, 314, 110);
  Label1 = Placed(new QLabel(Text(kTextValueKey), GroupBox2), "Label1", 10, 24, 70, 20);
  Edit1 = Placed(new TvrComboEdit(GroupBox2), "Edit1", 84, 22, 220, 24);
  Edit1->SetGlyph(EditorGlyph(TEditorGlyph::InsertExpression));
  Label2 = Placed(new QLabel(Text(kTextValueName), GroupBox2), "Label2", 10, 54, 70, 20);
  Edit2 = Placed(new QLineEdit(GroupBox2), "Edit2", 84, 52, 220, 24);
  CheckBox1 = Placed(new QCheckBox(Text(kTextCanSubmit), GroupBox2), "CheckBox1", 10, 84, 290, 20);
  Button3 = Placed(new QPushButton(Text(kTextOk), this), "Button3", 162, 216, 76, 26);
  Button4 = Placed(new QPushButton(Text(kTextCancel), this), "Button4", 246, 216, 76, 26);
  Button3->setDefault(true);

  // The position in this box is the number stored as DataType, so the order of the entries is part
  // of the saved format.
  for (int i = 0; i < kValueTypeCount; ++i) ComboBox1->addItem(Text(kTextFirstType + i));
  if (ComboBox1->count() > 0) ComboBox1->setCurrentIndex(0);

  connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(Button3, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
  Edit1->OnButtonClick = [this](TvrComboEdit*) { Edit1ButtonClick(); };
}

// Only the choice type has a list of values to bind, so the binding button is off for every other
// type and when nothing is selected.
void TvrSubmitForm::ComboBox1Change() { BitBtn1->setEnabled(ComboBox1->currentIndex() == owChoice); }

void TvrSubmitForm::Edit1ButtonClick() {
  TvrExprForm builder(this);
  builder.SetExprText(BoxText(Edit1));
  if (builder.exec() == QDialog::Accepted) Edit1->setText(ToQString(builder.ExprText()));
}

// The caller sets View first; without it the dialog is not shown and the result is false. The
// settings are copied from View into the boxes and written back only after OK, so false also means
// that this method changed nothing in the object.
bool TvrSubmitForm::Execute() {
  if (!View) return false;
  CheckBox1->setChecked(View->SubmitInfo.Enabled != 0);
  Edit1->setText(ToQString(View->SubmitInfo.ValueKey));
  Edit2->setText(ToQString(View->SubmitInfo.ValueName));
  CheckBox2->setChecked(View->OnlineWrite.Enabled != 0);
  {
    // Holds back the change signal while the stored type is loaded. ComboBox1Change is then called
    // once directly, which also covers the case where the index does not change and no signal
    // would come.
    const QSignalBlocker quiet(ComboBox1);
    // A stored type beyond the list selects nothing: with four entries, 3 selects the last and 7
    // gives -1.
    ComboBox1->setCurrentIndex(View->OnlineWrite.DataType < ComboBox1->count() ? View->OnlineWrite.DataType : -1);
  }
  ComboBox1Change();
  if (exec() != QDialog::Accepted) return false;
  TOstraSubmitInfo& submit = View->SubmitInfo;
  submit.Enabled = CheckBox1->isChecked() ? 1 : 0;
  submit.ValueKey = BoxText(Edit1);
  submit.ValueName = BoxText(Edit2);
  // An object that is submitted needs a name for its value, so an empty box falls back to the
  // object's own name. With submitting off, the name stays empty.
  if (submit.Enabled && submit.ValueName.empty()) submit.ValueName = View->Name;
  View->OnlineWrite.Enabled = CheckBox2->isChecked() ? 1 : 0;
  // An index of -1 is raised to 0, the first type; cast directly to uint8_t it would become 255.
  View->OnlineWrite.DataType = static_cast<uint8_t>(std::max(0, ComboBox1->currentIndex()));
  return true;
}

// Opens the binding dialog on the object's online-edit record: load the controls, run it, then
// write the result back. A Cancel in the binding dialog returns before anything in the record is
// touched.
void TvrSubmitForm::BitBtn1Click() {
  if (!View) return;
  TvrBindsForm binds(this);
  TOnlineWriteInfo& w = View->OnlineWrite;
  // An exclusive radio button cannot be unchecked directly, so for a typed binding it is the next
  // line that flips the pair. A kind that is neither of the two leaves the dialog's default, the
  // data set.
  binds.RadioButton1->setChecked(w.Bound == kBindDataSet);
  binds.RadioButton2->setChecked(w.Bound == kBindTyped);
  binds.RadioButtonClick();
  ChooseText(binds.ComboBox2, w.DataSource);
  // The field lists must exist before a field can be chosen, so the order is data set, refill,
  // then fields. The direct call also covers a data set that is not found, where the index stays
  // at -1 and no signal comes.
  binds.ComboBox2Change();
  ChooseText(binds.ComboBox3, w.ValueField);
  ChooseText(binds.ComboBox4, w.DisplayField);
  QTableWidget* grid = binds.ValueListEditor1;
  // The dialog is new, so its grid is empty and the rows end up in the order of the stored items.
  for (const TOnlineWriteParam& item : w.Items) {
    const int row = grid->rowCount();
    grid->insertRow(row);
    grid->setItem(row, 0, new QTableWidgetItem(ToQString(item.DisplayText)));
    grid->setItem(row, 1, new QTableWidgetItem(ToQString(item.Value)));
  }
  if (binds.exec() != QDialog::Accepted) return;
  // The binding goes into the object now, whatever this dialog's result is
  // afterwards: record the object's state for undo first and mark the report
  // modified, so a Cancel here cannot lose the change unseen.
  TvrReportDesigner* designer = Engine().CurDesigner;
  // Has to come before the first assignment to w, or the recorded state would already contain the
  // new binding. Without a current designer the binding is still stored, just with no undo step.
  if (designer) designer->BeforeChange();
  w.Bound = binds.RadioButton1->isChecked() ? kBindDataSet : kBindTyped;
  // Both halves are saved whichever kind is checked, so the record keeps the typed items beside a
  // data set binding and the chosen fields beside a typed one.
  w.DataSource = ChosenText(binds.ComboBox2);
  w.ValueField = ChosenText(binds.ComboBox3);
  w.DisplayField = ChosenText(binds.ComboBox4);
  // Replaces the old list with one blank item per grid row, which the loop then fills: three rows
  // give three items, no rows an empty list. Rows with blank cells are kept as empty items.
  w.Items.assign(static_cast<size_t>(grid->rowCount()), {});
  for (int i = 0; i < grid->rowCount(); ++i) {
    w.Items[static_cast<size_t>(i)].DisplayText = CellText(grid, i, 0);
    w.Items[static_cast<size_t>(i)].Value = CellText(grid, i, 1);
  }
  if (designer) {
    designer->SetModified(true);
    // Closes the change begun with BeforeChange, after the record is complete and the report is
    // marked as modified.
    designer->AfterChange();
  }
}

}  // namespace vr
