// The custom data-structure editor.
#include "design-forms/sources/TfCustData.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "design-forms/sources/DataSourceDialogTexts.h"
#include "engine/TOstraLocalize.h"
#include "foundation/OstraInputString.h"
#include "foundation/TOstraXMLParser2.h"
#include "hosts/forms/TReportsFormBase.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtText.h"
#include "platform/ui/OkCancelButtons.h"

namespace vr {

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Element names of the structure file: METADATA holds FIELDS and PARAMS, and FIELDS holds one
// FIELD for each line of the list.
constexpr const char* kMetaData = "METADATA";
constexpr const char* kFields = "FIELDS";
constexpr const char* kField = "FIELD";
constexpr const char* kParams = "PARAMS";

// Blanks around the number are allowed, so " 12 " passes; WidthEditorExit trims them when it
// stores the text.
bool IsInteger(const AnsiString& text) {
  int v = 0;
  return TryStrToInt(Trim(text), v);
}

}  // namespace

TfCustData::TfCustData(QWidget* parent) : TVessaBaseForm(parent) {
  setObjectName("fCustData");
  setWindowTitle(ToQString(LoadLocaleStr(kCustDataCaptionText)));
  auto* main = new QVBoxLayout(this);
  FieldList = new TOstraCustStructListView(this);
  FieldList->setObjectName("FieldList");
  FieldList->setHeaderLabels({U("字段名"), U("字段类型"), U("字段长度"), U("中文名称")});
  FieldList->setColumnWidth(ColName, 100);
  FieldList->setColumnWidth(ColType, 80);
  FieldList->setColumnWidth(ColWidth, 80);
  FieldList->setColumnWidth(ColDisplayName, 150);
  main->addWidget(FieldList, 1);

  NameEditor = new QLineEdit(this);
  NameEditor->setObjectName("NameEditor");
  TypeEditor = new QComboBox(this);
  TypeEditor->setObjectName("TypeEditor");
  for (const char* t : kStructFieldTypes) TypeEditor->addItem(U(t));
  WidthEditor = new QLineEdit(this);
  WidthEditor->setObjectName("WidthEditor");
  DisplayNameEditor = new QLineEdit(this);
  DisplayNameEditor->setObjectName("DisplayNameEditor");
  // The index is the column number: ItemSelected puts Editors[c] over column c, so this order has
  // to follow the column enumeration.
  FieldList->Editors[ColName] = NameEditor;
  FieldList->Editors[ColType] = TypeEditor;
  FieldList->Editors[ColWidth] = WidthEditor;
  FieldList->Editors[ColDisplayName] = DisplayNameEditor;
  // The list asks this before it places the editors, so they are filled with the row's texts
  // first; a false answer hides them.
  FieldList->OnItemSelected = [this](QTreeWidgetItem& item) { return LoadEditors(item); };

  auto* tools = new QHBoxLayout;
  AddButton = new QPushButton(U("增加"), this);
  AddButton->setObjectName("AddButton");
  DeleteButton = new QPushButton(U("删除"), this);
  DeleteButton->setObjectName("DeleteButton");
  DropStructureBox = new QCheckBox(U("取消对结构的定义"), this);
  DropStructureBox->setObjectName("DropStructureBox");
  tools->addWidget(AddButton);
  tools->addWidget(DeleteButton);
  tools->addWidget(DropStructureBox);
  const TOkCancelButtons okCancel =
      AddOkCancelButtons(*tools, *this, U("确定"), U("取消"), "OkButton", "CancelButton", TOkDefault::No);
  OkButton = okCancel.Ok;
  CancelButton = okCancel.Cancel;
  main->addLayout(tools);
  resize(470, 320);
  // There is no row yet, so this hides the editors, which would otherwise lie loose on the form.
  PlaceEditors();

  connect(AddButton, &QPushButton::clicked, this, [this] { AddButtonClick(); });
  connect(DeleteButton, &QPushButton::clicked, this, [this] { DeleteButtonClick(); });
  connect(OkButton, &QPushButton::clicked, this, [this] {
    // The editor with the focus has not been left yet: its text counts.
    NameEditorExit();
    TypeEditorExit();
    WidthEditorExit();
    DisplayNameEditorExit();
    accept();
  });
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(NameEditor, &QLineEdit::editingFinished, this, [this] { NameEditorExit(); });
  // activated comes only from a choice by the user, so the setCurrentIndex in LoadEditors does not
  // write back into the row.
  connect(TypeEditor, &QComboBox::activated, this, [this] { TypeEditorExit(); });
  connect(WidthEditor, &QLineEdit::editingFinished, this, [this] { WidthEditorExit(); });
  connect(DisplayNameEditor, &QLineEdit::editingFinished, this, [this] { DisplayNameEditorExit(); });
}

TfCustData::~TfCustData() = default;

TOstraCustStructListView::TOstraCustStructListView(QWidget* parent) : TOstraQBListView(parent) {}

void TOstraCustStructListView::ShowEditors(bool visible) {
  for (QWidget* e : Editors)
    if (e) e->setVisible(visible);
}

// Either hides all editors or puts one over each column of the row. It hides them for no row, for
// a row losing its selection and when OnItemSelected refuses.
void TOstraCustStructListView::ItemSelected(QTreeWidgetItem* item, bool selected) {
  if (!item || !selected) return ShowEditors(false);
  if (OnItemSelected && !OnItemSelected(*item)) return ShowEditors(false);
  for (int c = 0; c < 4; ++c)
    if (Editors[c]) PlaceEditor(Editors[c], item, c);
}

// Calls the plain tree's handler directly, passing over TOstraQBListView.
void TOstraCustStructListView::mouseDoubleClickEvent(QMouseEvent* event) { QTreeWidget::mouseDoubleClickEvent(event); }

QTreeWidgetItem* TfCustData::Selected() const { return FieldList->currentItem(); }

// Replaces the list with the document's fields. A document without METADATA or FIELDS, such as one
// that failed to parse, gives an empty list rather than an error.
void TfCustData::LoadFields(const TOstraXMLParser2& doc) {
  FieldList->clear();
  const TOstraXMLNode2* meta = doc.FindNode(kMetaData, false);
  const TOstraXMLNode2* fields = meta ? meta->FindNode(kFields, false) : nullptr;
  if (fields) {
    for (const auto& f : fields->Children) {
      if (!SameText(f->Name, kField)) continue;
      AnsiString width = f->GetAttribute("width");
      // StoreFields writes a width for strings only, so fields of other types come back without
      // one and show this text instead.
      if (width.empty()) width = kNoWidthText;
      auto* item = new QTreeWidgetItem(FieldList);
      item->setText(ColName, ToQString(f->GetAttribute("attrname")));
      item->setText(ColType, ToQString(f->GetAttribute("fieldtype")));
      item->setText(ColWidth, ToQString(width));
      item->setText(ColDisplayName, ToQString(f->GetAttribute("displayname")));
    }
  }
  PlaceEditors();
}

// Writes the list into the document, replacing FIELDS and PARAMS completely. METADATA itself is
// reused, so its attributes and other children stay; it is created only when absent. The loops
// remove repeated FIELDS or PARAMS elements too, not just the first.
void TfCustData::StoreFields(TOstraXMLParser2& doc) const {
  TOstraXMLNode2* meta = doc.FindNode(kMetaData, false);
  if (!meta) meta = doc.AddNode(std::make_unique<TOstraXMLNode2>(kMetaData));
  while (TOstraXMLNode2* n = meta->FindNode(kFields, false)) meta->DeleteNode(n);
  while (TOstraXMLNode2* n = meta->FindNode(kParams, false)) meta->DeleteNode(n);
  TOstraXMLNode2* fields = meta->AddNode(std::make_unique<TOstraXMLNode2>(kFields));
  for (int i = 0; i < FieldList->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = FieldList->topLevelItem(i);
    TOstraXMLNode2* f = fields->AddNode(std::make_unique<TOstraXMLNode2>(kField));
    const AnsiString type = FromQString(item->text(ColType));
    f->SetAttribute("attrname", FromQString(item->text(ColName)));
    f->SetAttribute("fieldtype", type);
    // The comparison is exact: only a type spelled "string" keeps its width, and whatever the
    // width column shows for other types is not saved.
    if (type == "string") f->SetAttribute("width", FromQString(item->text(ColWidth)));
    f->SetAttribute("displayname", FromQString(item->text(ColDisplayName)));
  }
  // PARAMS was removed above and is put back empty, after FIELDS.
  meta->AddNode(std::make_unique<TOstraXMLNode2>(kParams));
}

// The new line gets a name and a width text but no type; that column stays empty until the user
// picks one.
void TfCustData::AddButtonClick() {
  auto* item = new QTreeWidgetItem(FieldList);
  item->setText(ColName, ToQString(LoadLocaleStr(kNewStructFieldText)));
  item->setText(ColWidth, U(kNoWidthText));
  FieldList->setCurrentItem(item);
  PlaceEditors();
}

void TfCustData::DeleteButtonClick() {
  QTreeWidgetItem* item = Selected();
  if (!item) return;
  // Deleting the current row makes the tree move on to another one. While placing_ is set
  // LoadEditors refuses, so the editors do not jump to that neighbour.
  placing_ = true;
  delete item;
  // No row stays chosen after a deletion, so a second click on the button does not delete the next
  // line as well.
  FieldList->setCurrentItem(nullptr);
  placing_ = false;
  for (QWidget* e : {static_cast<QWidget*>(NameEditor), static_cast<QWidget*>(TypeEditor),
                     static_cast<QWidget*>(WidthEditor), static_cast<QWidget*>(DisplayNameEditor)})
    e->hide();
}

void TfCustData::PlaceEditors() { FieldList->ItemSelected(Selected(), true); }

// Copies the row into the editors. placing_ marks the filling, so a nested call is refused and
// WidthEditorExit ignores changes made by the program.
bool TfCustData::LoadEditors(QTreeWidgetItem& item) {
  if (placing_) return false;
  placing_ = true;
  NameEditor->setText(item.text(ColName));
  // A type that is not in the box gives -1 and an empty box. TypeEditorExit writes nothing at -1,
  // so a type the box does not know survives until the user picks another.
  const int type = TypeEditor->findText(item.text(ColType));
  TypeEditor->setCurrentIndex(type);
  WidthEditor->setText(item.text(ColWidth));
  DisplayNameEditor->setText(item.text(ColDisplayName));
  placing_ = false;
  return true;
}

void TfCustData::NameEditorExit() {
  // A hidden editor may still hold the text of an earlier row, so only a shown one is written
  // back; the other editors follow the same rule.
  if (QTreeWidgetItem* item = Selected(); item && !NameEditor->isHidden()) item->setText(ColName, NameEditor->text());
}

void TfCustData::TypeEditorExit() {
  if (QTreeWidgetItem* item = Selected(); item && !TypeEditor->isHidden() && TypeEditor->currentIndex() >= 0)
    item->setText(ColType, TypeEditor->currentText());
}

void TfCustData::WidthEditorExit() {
  QTreeWidgetItem* item = Selected();
  if (!item || WidthEditor->isHidden() || placing_) return;
  // Unchanged text is not checked, so a width that came in as something other than a number raises
  // no message when the field is merely passed through.
  if (WidthEditor->text() == item->text(ColWidth)) return;
  if (!IsInteger(FromQString(WidthEditor->text()))) {
    // The old text is restored before the message appears. The message takes the focus and may end
    // the editing a second time; the text then equals the row's, and that call returns without
    // another message.
    placing_ = true;
    WidthEditor->setText(item->text(ColWidth));  // the line keeps its width
    placing_ = false;
    UiService().MessageBox(LoadLocaleStr(kWidthNotNumberText), LoadLocaleStr(kErrorPrefixText), MB_OK | MB_ICONERROR);
    return;
  }
  item->setText(ColWidth, WidthEditor->text().trimmed());
}

void TfCustData::DisplayNameEditorExit() {
  if (QTreeWidgetItem* item = Selected(); item && !DisplayNameEditor->isHidden())
    item->setText(ColDisplayName, DisplayNameEditor->text());
}

// Edits the structure file belonging to one data source. The dialog works on the parsed document,
// and the file is changed only after OK: either deleted or written anew.
void EditStructure(TReportsFormBase& mainWindow, const AnsiString& sourceName) {
  // No path is made of a name that is no identifier.
  if (sourceName.empty() || !IsValidComponentName(sourceName)) {
    UiService().MessageBox(LoadLocaleStr(kInvalidNameText), LoadLocaleStr(kErrorPrefixText),
                           MB_OK | MB_ICONERROR);
    return;
  }
  const AnsiString file = mainWindow.Project().GetDataStructureFileName(sourceName);
  const AnsiString folder = ExtractFilePath(file);
  // A file standing where the folder belongs lets the folder maker answer
  // true: the folder itself is looked at again.
  if (!DirectoryExists(folder) && (!ForceDirectories(folder) || !DirectoryExists(folder)))
    throw Exception(LoadLocaleStr(kStructFolderErrorText));
  TOstraXMLParser2 doc;
  TfCustData form(&mainWindow);
  try {
    // Without a file the editing starts from an empty data packet, so StoreFields has a document
    // to fill.
    if (FileExists(file))
      doc.LoadFromFile(file, false);
    else
      doc.SetXMLText(kEmptyDataPacketText);
  } catch (const Exception&) {
    // The document keeps its parse error; the list shows what was read.
  }
  form.LoadFields(doc);
  if (form.exec() != QDialog::Accepted) return;
  // Dropping the structure wins over edits in the list: the file is removed and the rows are not
  // stored.
  if (form.DropStructureBox->isChecked()) {
    if (FileExists(file)) DeleteFile(file);
    return;
  }
  // The fields go into the document that was loaded, so what it holds outside FIELDS and PARAMS is
  // written back with them.
  form.StoreFields(doc);
  doc.SaveToFile(file, false);
}

}  // namespace vr
