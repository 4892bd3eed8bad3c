// The parameter-value dialog.
#include "designer-app/TfWriteParamValue.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

#include "designer-app/TOstraVessaDesignerGlobals.h"
#include "engine/TOstraLocalize.h"
#include "foundation/ProjectRecords.h"
#include "hosts/TReportsBase.h"
#include "platform/data/FieldTypes.h"
#include "platform/data/TParameters.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

// Asks for the values of project parameters in a two-column grid and writes them back. Both entry
// points collect names, let Fill build the rows, let RunUnlessSkipped decide whether the dialog
// runs, and then store each row's text. The write-back relies on grid rows and declared names
// staying in step from Fill onwards.
QString Text(int id) { return ToQString(LoadLocaleStr(id)); }

// The declared type as the element names it. The document's record reader
// folds every type into its two design choices; the grid tells all five
// apart, and anything else is "other".
int DeclaredType(const TOstraXMLNode2* node) {
  int type = -1;
  // A missing or non-numeric type gives -1, whatever the failed conversion left in the variable.
  if (!TryStrToInt(node->GetAttribute("Type"), type)) type = -1;
  return type;
}

// The type text of a declared parameter's type.
AnsiString TypeText(int type) {
  switch (type) {
    case kParamTypeInteger: return LoadLocaleStr(2184);
    case kParamTypeFloat: return LoadLocaleStr(2185);
    case kParamTypeString: return LoadLocaleStr(2186);
    case kParamTypeDate: return LoadLocaleStr(2187);
    case kParamTypeAny: return LoadLocaleStr(2183);
    default: return "None";
  }
}

// The value a row starts with when the parameter has none.
AnsiString DefaultValue(int type) {
  switch (type) {
    case kParamTypeInteger: return "0";
    case kParamTypeFloat: return "0.0";
    case kParamTypeDate: return DateToStr(Date());
    // Texts and the "any" type stay empty, which later keeps the skip rule from holding.
    default: return {};
  }
}

}  // namespace

TfWriteParamValue::TfWriteParamValue(TReportsBase& project, QWidget* parent) : QDialog(parent), Project_(project) {
  setObjectName("fWriteParamValue");
  setWindowTitle(Text(kWriteParamCaptionText));
  auto* layout = new QVBoxLayout(this);
  ValueListEditor1 = new QTableWidget(0, 2, this);
  ValueListEditor1->setObjectName("ValueListEditor1");
  ValueListEditor1->setHorizontalHeaderLabels({Text(kWriteParamKeyTitleText), Text(kWriteParamValueTitleText)});
  ValueListEditor1->verticalHeader()->hide();
  ValueListEditor1->setColumnWidth(0, 300);
  ValueListEditor1->setColumnWidth(1, 236);
  // The columns need 536 pixels; both frame edges and 4 spare pixels are added so that they fit
  // side by side.
  ValueListEditor1->setMinimumWidth(300 + 236 + 2 * ValueListEditor1->frameWidth() + 4);
  layout->addWidget(ValueListEditor1);
  auto* bottom = new QHBoxLayout;
  CheckBox1 = new QCheckBox(Text(kWriteParamSkipText), this);
  CheckBox1->setObjectName("CheckBox1");
  CheckBox1->setChecked(ReadRegValue(kWriteParamSection, kWriteParamSkipValue, Variant(false)).AsBoolean());
  bottom->addWidget(CheckBox1);
  bottom->addStretch();
  Button1 = new QPushButton(Text(kWriteParamOkText), this);
  Button1->setObjectName("Button1");
  Button1->setDefault(true);
  bottom->addWidget(Button1);
  layout->addLayout(bottom);
  // The clicked signal comes from the user's action and not from setChecked, so setting the box in
  // code does not write the registry.
  connect(CheckBox1, &QCheckBox::clicked, this,
          [](bool checked) { WriteRegValue(kWriteParamSection, kWriteParamSkipValue, Variant(checked)); });
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

void TfWriteParamValue::Fill(const std::vector<AnsiString>& names) {
  ValueListEditor1->setRowCount(0);
  Declared_.clear();
  // Starts true and is cleared by the first row left empty, so a list without declared names
  // counts as filled.
  AllHaveValues_ = true;
  for (const AnsiString& name : names) {
    const TOstraXMLNode2* node = Project_.FindParamNode(name);
    if (!node) continue;
    TXmlParamInfo info;
    ReadParamNode(node, info);
    const Variant current = Project_.GetParamValue(name);
    AnsiString value = current.IsNullOrEmpty() ? AnsiString() : current.AsString();
    const int type = DeclaredType(node);
    // An integer without a value becomes "0" here and so counts as filled below; a text without
    // one stays empty and forces the dialog to run even with the box ticked.
    if (value.empty()) value = DefaultValue(type);
    if (value.empty()) AllHaveValues_ = false;
    const int row = ValueListEditor1->rowCount();
    ValueListEditor1->insertRow(row);
    auto* key = new QTableWidgetItem(ToQString(info.DisplayName + "[" + info.Name + "][" + TypeText(type) + "]"));
    // Only the value column can be edited; the key is a label and is not read back.
    key->setFlags(key->flags() & ~Qt::ItemIsEditable);
    ValueListEditor1->setItem(row, 0, key);
    ValueListEditor1->setItem(row, 1, new QTableWidgetItem(ToQString(value)));
    // Pushed once per inserted row, which makes Declared_[row] the name behind that grid row.
    Declared_.push_back(name);
  }
}

bool TfWriteParamValue::RunUnlessSkipped() {
  WasShown_ = false;
  if (AllHaveValues_ && CheckBox1->isChecked()) return false;
  WasShown_ = true;
  // The result of exec() is not looked at, so closing with Esc leads to the same write-back as the
  // button.
  exec();
  return true;
}

AnsiString TfWriteParamValue::RowValue(int row) const {
  const QTableWidgetItem* item = ValueListEditor1->item(row, 1);
  return item ? FromQString(item->text()) : AnsiString();
}

void TfWriteParamValue::ShowForNames(const TStringList* names) {
  // Cleared before the null check, so a call without names does not leave the previous call's
  // answer in WasShown.
  WasShown_ = false;
  if (!names) return;
  std::vector<AnsiString> list;
  for (int i = 0; i < names->Count(); ++i) list.push_back(names->Strings(i));
  Fill(list);
  if (!RunUnlessSkipped()) return;
  // For a name listed twice the rows are written in order, so the lower row's text is the one that
  // stays.
  for (size_t row = 0; row < Declared_.size(); ++row)
    Project_.SetParamValue(Declared_[row], RowValue(static_cast<int>(row)));
}

void TfWriteParamValue::ShowForParams(TParameters* params) {
  WasShown_ = false;
  if (!params) return;
  std::vector<AnsiString> list;
  for (int i = 0; i < params->Count(); ++i) list.push_back(params->Items(i).Name);
  Fill(list);
  if (!RunUnlessSkipped()) return;
  int row = 0;
  for (int i = 0; i < params->Count(); ++i) {
    TParameter& p = params->Items(i);
    // The same test as in Fill, so that row advances only for parameters that have one. With A, X
    // and B, where X is not declared, A reads row 0, X is passed over and B reads row 1.
    if (!Project_.FindParamNode(p.Name)) continue;
    const AnsiString text = RowValue(row++);
    // The collection's parameter is set from the text by its data type, while the project
    // parameter receives the text as typed.
    SetParameterFromText(p, text);
    Project_.SetParamValue(p.Name, text);
  }
}

}  // namespace vr
