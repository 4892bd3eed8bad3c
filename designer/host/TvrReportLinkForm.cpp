// The report-link editor.
#include "designer/host/TvrReportLinkForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "designer/host/DesignLibraryState.h"
#include "designer/tools/EditorGlyphs.h"
#include "designer/host/TOstraFieldsForm.h"
#include "designer/dialogs/TvrExprForm.h"
#include "engine/TOstraLocalize.h"
#include "foundation/ProjectRecords.h"
#include "foundation/TOstraXMLNode2.h"
#include "hosts/forms/TReportsFormBase.h"
#include "output/forms/TvrComboEdit.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/PlacedControl.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

// Ids passed to LoadLocaleStr, so each number must stay in step with the text table. OK and Cancel
// sit in a different range from the texts of this dialog.
enum : int {
  kTextCaption = 1720,
  kTextAddParam = 1721,
  kTextDeleteParam = 1722,
  kTextPageLink = 1727,
  kTextReportLink = 1728,
  kTextTabName = 1729,
  kTextReportName = 1730,
  kTextPageAddress = 1731,
  kTextPageParams = 1732,
  kTextEnabled = 1733,
  kTextParamColumn = 1734,
  kTextValueColumn = 1735,
  kTextParamsGroup = 1746,
  kTextInsertExpression = 1747,
  kTextTooManyParams = 1748,
  kTextOk = 1373,
  kTextCancel = 1374,
};

// What a new parameter row holds.
constexpr const char* kNewParamName = "Params";
constexpr const char* kNewParamValue = "ParamsValue";

QString Text(int id) { return ToQString(LoadLocaleStr(id)); }

// The type test comes first because the cast to QKeyEvent is only valid for key events. Key_Return
// is the main key and Key_Enter the one on the keypad.
bool IsEnter(QEvent* e) {
  if (e->type() != QEvent::KeyPress) return false;
  const int key = static_cast<QKeyEvent*>(e)->key();
  return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The system's text of a box, byte for byte as typed.
AnsiString BoxText(const QLineEdit* box) {
  AnsiString out;
  FromQStringRefusing(box->text(), out);
  return out;
}

// Every report element below the report list, folders or not, in the
// project's order.
void CollectReports(const TOstraXMLNode2* root, std::vector<const TOstraXMLNode2*>& out) {
  // A null root adds nothing, which covers a project that has no report list.
  if (!root) return;
  for (const auto& child : root->Children) {
    // A report is taken and not searched further; any other element is treated as a container and
    // walked in place. A folder holding R1 and R2 followed by a report R3 therefore gives R1, R2,
    // R3.
    if (SameText(child->Name, kXmlReport)) out.push_back(child.get());
    else CollectReports(child.get(), out);
  }
}

// Bytes and FromBytes are a matched pair for keeping a system text as combo box item data. The
// length is passed explicitly, so the text comes back unchanged without a detour through Unicode.
QByteArray Bytes(const AnsiString& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }
AnsiString FromBytes(const QByteArray& b) { return AnsiString(b.constData(), static_cast<size_t>(b.size())); }

}  // namespace

// ---- the parameter list --------------------------------------------------------

TOstraParamsListView::TOstraParamsListView(TvrReportLinkForm& form, QWidget* parent)
    : TOstraQBListView(parent), form_(form) {
  setObjectName("ListView1");
  setHeaderLabels({Text(kTextParamColumn), Text(kTextValueColumn)});
  setColumnWidth(0, 200);
  setColumnWidth(1, 200);
}

// Showing and hiding always treats the two editors as a pair. ParamValueEdit is the later one to
// be created, so once it is set ParamEdit exists too; the test relies on both members starting as
// nullptr.
void TOstraParamsListView::ShowEditors(bool visible) {
  if (!form_.ParamValueEdit) return;  // the form is still making its editors
  form_.ParamEdit->setVisible(visible);
  form_.ParamValueEdit->setVisible(visible);
}

// Keeps the in-place editors in step with the selection. Losing the selection hides them; gaining
// it copies the row's name and value into the editors before they are placed over columns 0 and 1.
// Sub-item 0 is the value, since sub-items are counted from the second column.
void TOstraParamsListView::ItemSelected(QTreeWidgetItem* item, bool selected) {
  if (!form_.ParamValueEdit) return;
  if (!item || !selected) {
    ShowEditors(false);
    return;
  }
  form_.ParamEdit->setText(item->text(0));
  form_.ParamValueEdit->setText(SubItem(item, 0));
  PlaceEditor(form_.ParamEdit, item, 0);
  PlaceEditor(form_.ParamValueEdit, item, 1);
}

// ---- the dialog -----------------------------------------------------------------

TvrReportLinkForm::TvrReportLinkForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TvrReportLinkForm");
  setWindowTitle(Text(kTextCaption));
  setFixedSize(430, 440);
  CheckBox1 = Placed(new QCheckBox(Text(kTextEnabled), this), "CheckBox1", 10, 8, 300, 20);
  GroupBox3 = Placed(new QGroupBox(Text(kTextParamsGroup), this), "GroupBox3", 8, 32, 414, 56);
  Edit1 = Placed(new TvrComboEdit(GroupBox3), "Edit1", 10, 22, 394, 24);
  Edit1->SetGlyph(EditorGlyph(TEditorGlyph::InsertExpression));
  Edit1->SetButtonHint(Text(kTextInsertExpression));
  Panel1 = Placed(new QWidget(this), "Panel1", 8, 94, 414, 92);
  Panel3 = Placed(new QWidget(Panel1), "Panel3", 0, 0, 414, 26);
  RadioButton1 = Placed(new QRadioButton(Text(kTextPageLink), Panel3), "RadioButton1", 8, 3, 170, 20);
  RadioButton2 = Placed(new QRadioButton(Text(kTextReportLink), Panel3), "RadioButton2", 190, 3, 200, 20);
  // Checked before any signal is connected, so no handler runs yet; the KindClick call further
  // down brings the panels into line with it.
  RadioButton2->setChecked(true);
  ReportPanel = Placed(new QWidget(Panel1), "ReportPanel", 0, 28, 414, 64);
  Label1 = Placed(new QLabel(Text(kTextReportName), ReportPanel), "Label1", 8, 6, 110, 20);
  ComboBox1 = Placed(new QComboBox(ReportPanel), "ComboBox1", 120, 4, 290, 24);
  Label2 = Placed(new QLabel(Text(kTextTabName), ReportPanel), "Label2", 8, 36, 110, 20);
  Edit2 = Placed(new TvrComboEdit(ReportPanel), "Edit2", 120, 34, 290, 24);
  Edit2->SetGlyph(EditorGlyph(TEditorGlyph::InsertExpression));
  Edit2->SetButtonHint(Text(kTextInsertExpression));
  // Takes exactly the same rectangle as ReportPanel. KindClick has to show one and hide the other,
  // or they would overlap.
  PagePanel = Placed(new QWidget(Panel1), "PagePanel", 0, 28, 414, 64);
  Label3 = Placed(new QLabel(Text(kTextPageAddress), PagePanel), "Label3", 8, 6, 110, 20);
  Edit3 = Placed(new QLineEdit(PagePanel), "Edit3", 120, 4, 290, 24);
  Label4 = Placed(new QLabel(Text(kTextPageParams), PagePanel), "Label4", 8, 36, 110, 20);
  Edit4 = Placed(new QLineEdit(PagePanel), "Edit4", 120, 34, 290, 24);
  GroupBox1 = Placed(new QGroupBox(Text(kTextParamsGroup), this), "GroupBox1", 8, 192, 414, 200);
  // The list is built while ParamEdit and ParamValueEdit are still null, which is why its
  // overrides test for that before touching them.
  ListView1 = new TOstraParamsListView(*this, GroupBox1);
  auto* fill = new QVBoxLayout(GroupBox1);
  fill->setContentsMargins(6, 4, 6, 6);
  fill->addWidget(ListView1);
  // The two editors are children of the group box but not of its layout, so they can float over
  // the list's cells instead of taking up space of their own.
  ParamEdit = new TvrComboEdit(GroupBox1);
  ParamEdit->setObjectName("ParamEdit");
  ParamEdit->SetGlyph(EditorGlyph(TEditorGlyph::InsertField));
  ParamValueEdit = new TvrComboEdit(GroupBox1);
  ParamValueEdit->setObjectName("ParamValueEdit");
  ParamValueEdit->SetGlyph(EditorGlyph(TEditorGlyph::InsertExpression));
  ParamValueEdit->SetButtonHint(Text(kTextInsertExpression));
  // Both stay hidden until a row is selected. The event filter is what carries their text into the
  // row, and raise() keeps them above the list they cover.
  for (TvrComboEdit* e : {ParamEdit, ParamValueEdit}) {
    e->hide();
    e->installEventFilter(this);
    e->raise();
  }
  SpeedButton1 = Placed(new QPushButton(Text(kTextAddParam), this), "SpeedButton1", 8, 404, 100, 26);
  SpeedButton2 = Placed(new QPushButton(Text(kTextDeleteParam), this), "SpeedButton2", 112, 404, 100, 26);
  Button3 = Placed(new QPushButton(Text(kTextOk), this), "Button3", 262, 404, 76, 26);
  Button4 = Placed(new QPushButton(Text(kTextCancel), this), "Button4", 346, 404, 76, 26);
  // Without this, a focused add or delete button would become the dialog's default and Enter would
  // press it instead of OK.
  for (QPushButton* b : {SpeedButton1, SpeedButton2}) b->setAutoDefault(false);
  Button3->setDefault(true);

  // The project's reports, in the project's order.
  if (TReportsFormBase* window = DesignLibrary().MainWindow) {
    std::vector<const TOstraXMLNode2*> reports;
    CollectReports(window->Project().XmlReportsRoot, reports);
    for (const TOstraXMLNode2* r : reports)
      ComboBox1->addItem(ToQString(r->GetAttribute("DisplayName")), Bytes(r->GetAttribute("Name")));
  }
  // Qt selects the first entry added to an empty combo box, which would look like a chosen report;
  // -1 means none.
  ComboBox1->setCurrentIndex(-1);
  KindClick();

  // One connection is enough: the two radio buttons share Panel3 and exclude each other, so a
  // switch in either direction toggles RadioButton1.
  connect(RadioButton1, &QRadioButton::toggled, this, [this] { KindClick(); });
  connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
  connect(Button3, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
  Edit1->OnButtonClick = [this](TvrComboEdit*) { EditExpression(Edit1); };
  Edit2->OnButtonClick = [this](TvrComboEdit*) { EditExpression(Edit2); };
  // The builder changes only the editor's text, so the value is written to the selected row at
  // once instead of waiting for the editor to lose the focus.
  ParamValueEdit->OnButtonClick = [this](TvrComboEdit*) {
    EditExpression(ParamValueEdit);
    ParamValueEditExit();
  };
  ParamEdit->OnButtonClick = [this](TvrComboEdit*) { ParamEditButtonClick(); };
  Instance = this;
}

TvrReportLinkForm::~TvrReportLinkForm() {
  // A dialog built later may have taken over Instance; the test keeps an older one from clearing
  // that pointer as it goes.
  if (Instance == this) Instance = nullptr;
}

void TvrReportLinkForm::KindClick() {
  ReportPanel->setVisible(RadioButton2->isChecked());
  PagePanel->setVisible(RadioButton1->isChecked());
}

// Fills the dialog from the record without changing the record. Only the boxes of the kind that
// ends up checked are filled; those of the other panel keep their contents.
void TvrReportLinkForm::LoadLink(const TOstraReportLink& link) {
  CheckBox1->setChecked(link.Enabled != 0);
  const bool page = (link.Kind & lkWebPage) != 0;
  const bool report = (link.Kind & lkReport) != 0;
  // Both bits clear (or both set) open as a report link: the two radio
  // buttons cannot both be checked.
  if (page && !report) RadioButton1->setChecked(true);
  else RadioButton2->setChecked(true);
  // Called directly because setChecked emits no toggled signal when the button already has that
  // state.
  KindClick();
  Edit1->setText(ToQString(link.Condition));
  ComboBox1->setCurrentIndex(-1);
  if (RadioButton2->isChecked()) {
    Edit2->setText(ToQString(link.Argument));
    // The stored target is compared with the report's Name, not its display name, and without
    // regard to case. A target that matches no report leaves the box with nothing chosen.
    for (int i = 0; i < ComboBox1->count(); ++i)
      if (SameText(FromBytes(ComboBox1->itemData(i).toByteArray()), link.Target)) {
        ComboBox1->setCurrentIndex(i);
        break;
      }
  } else {
    Edit3->setText(ToQString(link.Target));
    Edit4->setText(ToQString(link.Argument));
  }
  // Old rows are removed first, so loading a second link does not append to the first one's
  // parameters.
  ListView1->clear();
  for (const auto& [name, value] : link.Params) ListView1->AddRow(ToQString(name), {ToQString(value)});
}

// Overwrites the whole record from the dialog, so it can be called in turn for several objects.
// Target and Argument have a double use: report Name and tab expression for a report link, address
// and page parameters for a web page.
void TvrReportLinkForm::SaveLink(TOstraReportLink& link) const {
  link.Enabled = CheckBox1->isChecked() ? 1 : 0;
  // Kind is rebuilt from the buttons rather than merged with its old value. As the buttons exclude
  // each other, a record that came in with both bits or neither leaves with exactly one.
  link.Kind = static_cast<uint16_t>((RadioButton1->isChecked() ? lkWebPage : 0) |
                                    (RadioButton2->isChecked() ? lkReport : 0));
  link.Condition = BoxText(Edit1);
  if (RadioButton2->isChecked()) {
    // Cleared first, so a report link with no report chosen is saved with an empty target.
    link.Target.clear();
    if (ComboBox1->currentIndex() >= 0) link.Target = FromBytes(ComboBox1->currentData().toByteArray());
    link.Argument = BoxText(Edit2);
  } else {
    link.Target = BoxText(Edit3);
    link.Argument = BoxText(Edit4);
  }
  link.Params.clear();
  // The limit is applied again here because LoadLink adds rows without counting them; rows beyond
  // kMaxLinkParams are left out of the record.
  const int rows = std::min(ListView1->topLevelItemCount(), kMaxLinkParams);
  for (int i = 0; i < rows; ++i) {
    const QTreeWidgetItem* item = ListView1->topLevelItem(i);
    link.Params.push_back({FromQString(item->text(0)), FromQString(TOstraListView::SubItem(item, 0))});
  }
}

void TvrReportLinkForm::SpeedButton1Click() {
  if (ListView1->topLevelItemCount() >= kMaxLinkParams) {
    UiService().MessageBox(LoadLocaleStr(kTextTooManyParams), LoadLocaleStr(kTextCaption), MB_OK | MB_ICONWARNING);
    return;
  }
  ListView1->AddRow(kNewParamName, {kNewParamValue});
}

void TvrReportLinkForm::SpeedButton2Click() {
  // If an in-place editor still has the focus, this takes it away, and the event filter writes its
  // text into the row about to go. Deleting first could let that late write land in whichever row
  // is selected next.
  ListView1->setFocus();
  ListView1->DeleteSelected();
}

void TvrReportLinkForm::ParamEditExit() {
  // With no row selected the text has nowhere to go and is dropped; ParamValueEditExit behaves the
  // same.
  if (QTreeWidgetItem* item = ListView1->Selected()) item->setText(0, ParamEdit->text());
}

void TvrReportLinkForm::ParamValueEditExit() {
  if (QTreeWidgetItem* item = ListView1->Selected()) TOstraListView::SetSubItem(item, 0, ParamValueEdit->text());
}

void TvrReportLinkForm::ParamEditButtonClick() {
  TOstraFieldsForm picker(this);
  const AnsiString chosen = picker.SelectField(false, true);
  // Accepts only a colon followed by at least one character: ":Year" gives "Year", while an empty
  // result or a lone ":" changes nothing. The length is tested first, so chosen[0] is read only
  // when it exists.
  if (chosen.size() < 2 || chosen[0] != ':') return;
  ParamEdit->setText(ToQString(chosen.substr(1)));
  // setText alone does not reach the list, so the name is committed to the selected row here.
  ParamEditExit();
}

// Serves the condition, tab name and parameter value boxes alike. Cancelling the builder leaves
// the box as it was.
void TvrReportLinkForm::EditExpression(QLineEdit* box) {
  TvrExprForm builder(this);
  builder.SetExprText(BoxText(box));
  if (builder.exec() == QDialog::Accepted) box->setText(ToQString(builder.ExprText()));
}

// Commits an in-place editor into the selected row when it loses the focus or Enter is pressed in
// it. Enter is then swallowed, since it would otherwise go on to press the default OK button and
// close the dialog; FocusOut is passed on because the editor needs it itself.
bool TvrReportLinkForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut || IsEnter(event)) {
    if (watched == ParamEdit) ParamEditExit();
    else if (watched == ParamValueEdit) ParamValueEditExit();
    if ((watched == ParamEdit || watched == ParamValueEdit) && IsEnter(event)) return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace vr
