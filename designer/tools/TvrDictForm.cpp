// The data dictionary window.
#include "designer/tools/TvrDictForm.h"

#include <QCheckBox>
#include <QIcon>
#include <QPixmap>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include "designer/tools/CodeEditorTexts.h"
#include "designer/host/DesignerTexts.h"
#include "designer/tools/EditorGlyphs.h"
#include "designer/tools/TGlyphListDelegate.h"
#include "designer/dialogs/TvrExprForm.h"
#include "designer/dialogs/TvrVarForm.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrDataDictionary.h"
#include "engine/TvrReport.h"
#include "engine/TvrVariables.h"
#include "output/forms/TvrComboEdit.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/PlacedControl.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

// Edits the report's variables as a tree of categories, with a value part for the current node.
// The window works on copies made when it is shown; done writes them back on acceptance and
// hideEvent drops them. The variable list is flat: a category entry is followed by its variables,
// and the tree must keep the same order because EntryIndex derives list positions from node
// positions. Updating marks changes made by code, so that the controls' signals aren't taken for
// user input. A typed expression stays pending for ExprNode until ExprEditExit stores it.
enum : int {
  kTextCaption = 53340,
  kTextVariables = 53344,
  kTextValue = 53345,
  kTextExpression = 53346,
  kTextNewCategory = 53347,
  kTextNewVariable = 53348,
  kTextEdit = 53349,
  kTextDelete = 53350,
  kTextEditList = 53351,
};

// The window's client at creation; the controls keep their distances from
// its edges as it is resized.
constexpr int kClientWidth = 489, kClientHeight = 371;
// Prefixes of the generated names.
constexpr const char* kCategoryPrefix = "Category";
constexpr const char* kVariablePrefix = "Variable";

constexpr int kKindRole = Qt::UserRole;
constexpr int kNameRole = Qt::UserRole + 2;
// The name role keeps the stored bytes apart from the visible text. After an in-place edit has
// overwritten the text, RenameNode can still read the old name from it and put it back.
constexpr int kStoredRole = Qt::UserRole + 3;  // ValList: the value an entry stores

QString Text(int id) { return ToQString(LoadLocaleStr(id)); }
// Names and values travel through item data as raw bytes, so reading them back with FromBytes
// involves no character set conversion.
QByteArray Bytes(const AnsiString& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }
AnsiString FromBytes(const QVariant& v) {
  const QByteArray b = v.toByteArray();
  return AnsiString(b.constData(), static_cast<size_t>(b.size()));
}

// A category is stored with one leading space, "Category1" as " Category1". BuildTree takes the
// space off again for display, so each list lookup or rename of a category has to go through this
// key.
AnsiString CategoryKey(const AnsiString& name) { return " " + name; }

bool IsBlank(const AnsiString& s) { return s.find_first_not_of(" \t\r\n") == AnsiString::npos; }

// A text without one pair of enclosing double quotes.
AnsiString Unquoted(const AnsiString& s) {
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
  return s;
}

QIcon GlyphIcon(TEditorGlyph glyph) { return QIcon(QPixmap::fromImage(EditorGlyph(glyph))); }

}  // namespace

// The function-local static makes one editor shared by all dictionary windows; it is installed by
// assigning through the returned reference. Until then it is empty, which EditListBtnClick tests
// before calling it.
std::function<bool(TvrVariables&)>& TvrDictForm::VariableListEditor() {
  static std::function<bool(TvrVariables&)> editor;
  return editor;
}

TvrDictForm::TvrDictForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TvrDictForm");
  setWindowTitle(Text(kTextCaption));
  setSizeGripEnabled(true);
  Label3 = Placed(new QLabel(Text(kTextVariables), this), "Label3", 8, 4, 200, 16);
  VarTree = new QTreeWidget(this);
  VarTree->setObjectName("VarTree");
  VarTree->setHeaderHidden(true);
  VarTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  VarTree->installEventFilter(this);
  Label3->setBuddy(VarTree);
  struct ButtonSpec {
    QPushButton** button;
    const char* name;
    int hint;
    TEditorGlyph glyph;
  };
  const ButtonSpec buttons[] = {{&NewCategoryBtn, "NewCategoryBtn", kTextNewCategory, TEditorGlyph::Category},
                                {&NewVarBtn, "NewVarBtn", kTextNewVariable, TEditorGlyph::Variable},
                                {&EditBtn, "EditBtn", kTextEdit, TEditorGlyph::WordWrap},
                                {&DelBtn, "DelBtn", kTextDelete, TEditorGlyph::Cancel},
                                {&EditListBtn, "EditListBtn", kTextEditList, TEditorGlyph::Script}};
  // The buttons take no focus, so a click on one does not make ExprEdit lose it and no FocusOut
  // commits a typed expression. The handlers that add or delete entries or open the list editor
  // therefore call ExprEditExit themselves.
  for (const ButtonSpec& b : buttons) {
    *b.button = new QPushButton(this);
    (*b.button)->setObjectName(b.name);
    (*b.button)->setFlat(true);
    (*b.button)->setAutoDefault(false);
    (*b.button)->setFocusPolicy(Qt::NoFocus);
    (*b.button)->setToolTip(Text(b.hint));
    (*b.button)->setIcon(GlyphIcon(b.glyph));
  }
  Label4 = Placed(new QLabel(Text(kTextValue), this), "Label4", 0, 0, 150, 16);
  ValCombo = new QComboBox(this);
  ValCombo->setObjectName("ValCombo");
  ValCombo->setItemDelegate(new TGlyphListDelegate(EditorGlyph(TEditorGlyph::DataSet), ValCombo));
  ValList = NewGlyphList(this, "ValList", EditorGlyph(TEditorGlyph::Field));
  Label4->setBuddy(ValCombo);
  ExprCB = new QCheckBox(Text(kTextExpression), this);
  ExprCB->setObjectName("ExprCB");
  ExprEdit = new TvrComboEdit(this);
  ExprEdit->setObjectName("ExprEdit");
  ExprEdit->SetGlyph(EditorGlyph(TEditorGlyph::InsertExpression));
  ExprEdit->SetButtonHint(ToQString(LoadLocaleStr(kTextExpressionButton)));
  ExprEdit->setEnabled(false);
  ExprEdit->installEventFilter(this);
  Button1 = new QPushButton(Text(kTextOk), this);
  Button1->setObjectName("Button1");
  Button1->setAutoDefault(false);
  Button2 = new QPushButton(Text(kTextCancel), this);
  Button2->setObjectName("Button2");
  Button2->setAutoDefault(false);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  auto sheet = [this](QWidget*& page, QTableWidget*& grid, const char* pageName, const char* gridName) {
    page = new QWidget;
    page->setObjectName(pageName);
    grid = new QTableWidget(0, 2, page);
    grid->setObjectName(gridName);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->verticalHeader()->hide();
    PageControl1->addTab(page, QString());
  };
  sheet(FieldAliasesSheet, FieldAliasesGrid, "FieldAliasesSheet", "FieldAliasesGrid");
  sheet(DataSourcesSheet, DataSourcesGrid, "DataSourcesSheet", "DataSourcesGrid");
  PageControl1->hide();
  resize(kClientWidth, kClientHeight);

  connect(VarTree, &QTreeWidget::currentItemChanged, this, [this] { VarTreeChange(); });
  connect(VarTree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* node, int) {
    // itemChanged comes for an in-place edit by the user, but also for each setText and setData in
    // code. Without the Updating test, adding a node or restoring its old name would start another
    // rename.
    if (!Updating) RenameNode(node, [&] {
      AnsiString text;
      FromQStringRefusing(node->text(0), text);
      return text;
    }());
  });
  connect(NewCategoryBtn, &QPushButton::clicked, this, [this] { NewCategoryBtnClick(); });
  connect(NewVarBtn, &QPushButton::clicked, this, [this] { NewVarBtnClick(); });
  connect(EditBtn, &QPushButton::clicked, this, [this] { EditBtnClick(); });
  connect(DelBtn, &QPushButton::clicked, this, [this] { DelBtnClick(); });
  connect(EditListBtn, &QPushButton::clicked, this, [this] { EditListBtnClick(); });
  connect(ValCombo, &QComboBox::currentIndexChanged, this, [this] { ValComboChange(); });
  connect(ValList, &QListWidget::currentRowChanged, this, [this] { ValListClick(); });
  connect(ExprCB, &QCheckBox::toggled, this, [this] { ExprCBClick(); });
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  ExprEdit->OnButtonClick = [this](TvrComboEdit*) { ExprEditButtonClick(); };
}

TvrDictForm::~TvrDictForm() = default;

// ---- nodes and entries ---------------------------------------------------------------

TvrDictForm::TNodeKind TvrDictForm::NodeKind(const QTreeWidgetItem* node) {
  // A null node counts as a placeholder, so callers can pass currentItem() unchecked and have it
  // refused like the "none" row.
  return node ? static_cast<TNodeKind>(node->data(0, kKindRole).toInt()) : nkPlaceholder;
}

AnsiString TvrDictForm::NodeName(const QTreeWidgetItem* node) {
  return node ? FromBytes(node->data(0, kNameRole)) : AnsiString();
}

// Turns a node into its position in the flat list, -1 for a placeholder or without a list. With
// the entries " A", "x", "y", " B", "z", node B is top-level item 1 and is found at 3; z is its
// child 0, so its index is 3 + 1 + 0 = 4. This holds only while tree and list have the same order.
int TvrDictForm::EntryIndex(const QTreeWidgetItem* node) const {
  if (!Variables || !node) return -1;
  if (NodeKind(node) == nkVariable) {
    const int category = EntryIndex(node->parent());
    return category < 0 ? -1 : category + 1 + node->parent()->indexOfChild(const_cast<QTreeWidgetItem*>(node));
  }
  if (NodeKind(node) != nkCategory) return -1;
  int wanted = VarTree->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(node));
  for (int i = 0; i < Variables->Count(); ++i)
    if (TvrDataDictionary::IsCategory(Variables->GetName(i)) && wanted-- == 0) return i;
  return -1;
}

AnsiString TvrDictForm::NodeValue(const QTreeWidgetItem* node) const {
  const int i = EntryIndex(node);
  return i < 0 ? AnsiString() : Variables->GetValue(i).AsString();
}

void TvrDictForm::SetNodeValue(const QTreeWidgetItem* node, const AnsiString& value) {
  // Only variables carry a value here; a category, the placeholder or no current node leaves the
  // list untouched.
  if (NodeKind(node) != nkVariable) return;
  const int i = EntryIndex(node);
  if (i >= 0) Variables->SetValue(i, Variant(value));
}

// Callers raise Updating first, since filling an item that is already in the tree emits
// itemChanged. The placeholder doesn't get the editable flag, so it can't be renamed in place.
QTreeWidgetItem* TvrDictForm::AddNode(QTreeWidgetItem* parent, TNodeKind kind, const AnsiString& name) {
  auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(VarTree);
  node->setText(0, kind == nkPlaceholder ? Text(kTextNone) : ToQString(name));
  node->setData(0, kKindRole, static_cast<int>(kind));
  node->setData(0, kNameRole, Bytes(name));
  if (kind != nkPlaceholder) {
    node->setIcon(0, GlyphIcon(kind == nkCategory ? TEditorGlyph::Category : TEditorGlyph::Variable));
    node->setFlags(node->flags() | Qt::ItemIsEditable);
  }
  return node;
}

void TvrDictForm::ShowPlaceholder() {
  AddNode(nullptr, nkPlaceholder, {});
  VarTree->setRootIsDecorated(false);
  ExprCB->setChecked(false);
  ExprCB->setEnabled(false);
}

void TvrDictForm::RemovePlaceholder() {
  // Acts only when the placeholder is the sole top-level item, so a tree with real categories is
  // left as it is.
  if (VarTree->topLevelItemCount() != 1 || NodeKind(VarTree->topLevelItem(0)) != nkPlaceholder) return;
  delete VarTree->takeTopLevelItem(0);
  VarTree->setRootIsDecorated(true);
  ExprCB->setEnabled(true);
}

void TvrDictForm::BuildTree() {
  Updating = true;
  // clear() deletes the nodes, so the pending node has to be forgotten first; the VarTreeChange
  // call at the end would otherwise commit through a dangling pointer.
  ExprNode = nullptr;
  VarTree->clear();
  VarTree->setRootIsDecorated(true);
  ExprCB->setEnabled(true);
  QTreeWidgetItem* category = nullptr;
  for (int i = 0; Variables && i < Variables->Count(); ++i) {
    const AnsiString name = Variables->GetName(i);
    // Variables ahead of the first category get no node but stay in the list. EntryIndex is not
    // thrown off by them, because it counts from the category's own entry.
    if (TvrDataDictionary::IsCategory(name)) category = AddNode(nullptr, nkCategory, name.substr(1));
    else if (category) AddNode(category, nkVariable, name);
  }
  if (VarTree->topLevelItemCount() == 0) ShowPlaceholder();
  VarTree->expandAll();
  VarTree->setCurrentItem(VarTree->topLevelItem(0));
  Updating = false;
  // Selecting the first item above ran with Updating set, which makes VarTreeChange return at
  // once, so the value part is loaded by this explicit call.
  VarTreeChange();
}

// ---- the value part -----------------------------------------------------------------

void TvrDictForm::ValComboChange() {
  // Rebuilds the rows for the chosen data set or for the system variables; the variable's value
  // changes only when a row is picked. The earlier flag is restored rather than cleared because
  // VarTreeChange calls this with Updating already set and still needs it afterwards.
  const bool was = Updating;
  Updating = true;
  ValList->clear();
  QListWidgetItem* none = AddListItem(ValList, LoadLocaleStr(kTextNone));
  none->setData(kRowGlyphRole, QImage());
  none->setData(kStoredRole, QByteArray());
  const int source = ValCombo->currentIndex();
  if (source >= 0 && source == sysVarItem_) {
    for (int p = 0; p < kOfferedSystemVariables; ++p) {
      QListWidgetItem* item = AddListItem(ValList, LoadLocaleStr(kSystemVariableTexts[p]));
      item->setData(kRowGlyphRole, EditorGlyph(TEditorGlyph::Variable));
      item->setData(kStoredRole, Bytes(SystemVariableAt(p)));
    }
  } else if (source >= 0 && Report) {
    const AnsiString shown = FromBytes(ValCombo->currentData());
    TStringList fields;
    Report->Dictionary.GetFieldList(shown, fields, false);
    const AnsiString dataSet = Report->Dictionary.RealDataSetName(shown);
    for (int i = 0; i < fields.Count(); ++i) {
      QListWidgetItem* item = AddListItem(ValList, fields[i]);
      // The stored form is the real data set name, a dot and the quoted real field name, such as
      // Orders."Price", even when the list shows aliases. VarTreeChange takes this form apart
      // again to find the row.
      item->setData(kStoredRole, Bytes(dataSet + ".\"" + Report->Dictionary.RealFieldName(fields[i]) + "\""));
    }
  }
  Updating = was;
}

void TvrDictForm::SelectValListRow(int row) {
  const bool was = Updating;
  // Without the flag the row change would reach ValListClick, which would store the row's value in
  // the current variable.
  Updating = true;
  ValList->setCurrentRow(row);
  Updating = was;
}

// Loads the value part from the current node. The value is tried first as a field of a listed data
// set, then as a system variable, and any other text that isn't blank is shown as an expression.
// Orders."Price" splits at its last dot into Orders and Price, which are compared with the real
// names behind the shown ones. Updating stays set meanwhile, so that showing a value never writes
// one.
void TvrDictForm::VarTreeChange() {
  if (Updating) return;
  ExprEditExit();  // a pending expression goes to the node it was typed for
  QTreeWidgetItem* node = VarTree->currentItem();
  const TNodeKind kind = NodeKind(node);
  Updating = true;
  ExprCB->setEnabled(kind == nkVariable);
  if (kind != nkVariable) ExprCB->setChecked(false);
  ExprEdit->setEnabled(ExprCB->isChecked());
  const AnsiString value = kind == nkPlaceholder ? AnsiString() : NodeValue(node);
  bool shownAsEntry = false;
  const size_t dot = value.rfind('.');
  if (dot != AnsiString::npos && Report) {
    const AnsiString left = value.substr(0, dot), right = Unquoted(value.substr(dot + 1));
    for (int i = 0; i < ValCombo->count() && !shownAsEntry; ++i) {
      if (i == sysVarItem_ || !SameText(Report->Dictionary.RealDataSetName(FromBytes(ValCombo->itemData(i))), left))
        continue;
      ValCombo->setCurrentIndex(i);
      // setCurrentIndex emits nothing when the index stays the same, so the rows are rebuilt
      // explicitly; the search below must see this data set's fields.
      ValComboChange();
      // Row 0 is the "none" row and has no field, so the search starts at 1.
      for (int r = 1; r < ValList->count() && !shownAsEntry; ++r)
        if (SameText(Report->Dictionary.RealFieldName(ListItemText(ValList->item(r))), right)) {
          ValList->setCurrentRow(r);
          shownAsEntry = true;
        }
      // The first data set that matches decides. If it lacks the field, the value goes on to the
      // system variable test and may end up as an expression.
      if (!shownAsEntry) break;
    }
  }
  if (!shownAsEntry && !IsBlank(value) && sysVarItem_ >= 0) {
    for (int p = 0; p < kOfferedSystemVariables && !shownAsEntry; ++p)
      if (SameText(value, SystemVariableAt(p))) {
        ValCombo->setCurrentIndex(sysVarItem_);
        ValComboChange();
        // System variable p is at row p + 1, after the "none" row.
        ValList->setCurrentRow(p + 1);
        shownAsEntry = true;
      }
  }
  if (shownAsEntry) {
    ExprCB->setChecked(false);
    ExprEdit->clear();
    ExprEdit->setEnabled(false);
  } else if (!IsBlank(value)) {
    ExprEdit->setText(ToQString(value));
    ExprCB->setChecked(true);
    ExprEdit->setEnabled(true);
    ValList->setCurrentRow(0);
  } else {
    ValList->setCurrentRow(0);
    ExprEdit->clear();
    ExprCB->setChecked(false);
    ExprEdit->setEnabled(false);
  }
  Updating = false;
}

void TvrDictForm::ValListClick() {
  if (Updating) return;
  QTreeWidgetItem* node = VarTree->currentItem();
  if (NodeKind(node) != nkVariable || ValList->currentRow() < 0) return;
  // Unchecking the box calls ExprCBClick, which without the flag would move the list to row 0. The
  // value read from the current row below would then be the empty one instead of the user's
  // choice.
  Updating = true;
  ExprCB->setChecked(false);
  ExprEdit->clear();
  ExprEdit->setEnabled(false);
  Updating = false;
  SetNodeValue(node, FromBytes(ValList->currentItem()->data(kStoredRole)));
}

void TvrDictForm::ExprCBClick() {
  // Unchecking by the user empties the box and the variable's value. Checking only moves the list
  // to "none" and stores nothing yet: the old value stays until ExprEditExit writes the typed
  // text. While Updating is set, only the box itself is adjusted.
  ExprEdit->setEnabled(ExprCB->isChecked());
  if (!ExprCB->isChecked()) {
    ExprEdit->clear();
    if (Updating) return;
    SelectValListRow(0);
    SetNodeValue(VarTree->currentItem(), {});
    return;
  }
  if (Updating) return;
  if (!VarTree->hasFocus()) ExprEdit->setFocus();
  SelectValListRow(0);
}

// The node is remembered on entry because, when VarTreeChange commits the text, the tree's current
// item is already the newly selected one.
void TvrDictForm::ExprEditEnter() { ExprNode = VarTree->currentItem(); }

void TvrDictForm::ExprEditExit() {
  QTreeWidgetItem* node = ExprNode;
  // Clearing the pointer first makes a second call harmless, as when FocusOut is followed by
  // VarTreeChange. A disabled box means a list row or an unchecked ExprCB has replaced the
  // expression, so its text is not stored.
  ExprNode = nullptr;
  if (!node || NodeKind(node) != nkVariable || !ExprEdit->isEnabled()) return;
  AnsiString text;
  FromQStringRefusing(ExprEdit->text(), text);
  SetNodeValue(node, text);
}

void TvrDictForm::ExprEditButtonClick() {
  TvrExprForm builder(this);
  AnsiString text;
  FromQStringRefusing(ExprEdit->text(), text);
  builder.SetExprText(text);
  if (builder.exec() != QDialog::Accepted) return;
  ExprEdit->setText(ToQString(builder.ExprText()));
  ExprNode = VarTree->currentItem();  // the built text is pending for the node shown
}

// ---- categories and variables ---------------------------------------------------------

void TvrDictForm::NewCategoryBtnClick() {
  if (!Variables) return;
  ExprEditExit();
  RemovePlaceholder();
  // The first free number: counted on past any run of taken names.
  AnsiString name;
  for (int n = 1;; ++n) {
    name = kCategoryPrefix + IntToStr(n);
    if (Variables->IndexOf(CategoryKey(name)) < 0) break;
  }
  Variables->SetVariable(CategoryKey(name), Variant(AnsiString()));
  // Only the creation of the node is shielded. setCurrentItem runs with the flag down, so that
  // currentItemChanged loads the value part for the new node before its name is opened for
  // editing.
  Updating = true;
  QTreeWidgetItem* node = AddNode(nullptr, nkCategory, name);
  Updating = false;
  VarTree->setCurrentItem(node);
  VarTree->editItem(node, 0);
}

void TvrDictForm::NewVarBtnClick() {
  QTreeWidgetItem* selected = VarTree->currentItem();
  if (!Variables || !selected || NodeKind(selected) == nkPlaceholder) return;
  ExprEditExit();
  QTreeWidgetItem* category = NodeKind(selected) == nkCategory ? selected : selected->parent();
  AnsiString name;
  for (int n = 1;; ++n) {
    name = kVariablePrefix + IntToStr(n);
    if (Variables->IndexOf(name) < 0) break;
  }
  // The node is appended to its category, so the entry must go directly before the next category.
  // With " A", "x", " B", "z" and A selected, next is 1 and B's entry index is 2; inserting there
  // gives " A", "x", the new name, " B", "z". The last category has no successor and uses
  // SetVariable instead.
  const int next = VarTree->indexOfTopLevelItem(category) + 1;
  if (next < VarTree->topLevelItemCount()) {
    Variables->Insert(EntryIndex(VarTree->topLevelItem(next)), name);  // with the value 0
  } else {
    Variables->SetVariable(name, Variant(AnsiString()));
  }
  Updating = true;
  QTreeWidgetItem* node = AddNode(category, nkVariable, name);
  category->setExpanded(true);
  Updating = false;
  VarTree->setCurrentItem(node);
  VarTree->editItem(node, 0);
}

void TvrDictForm::EditBtnClick() {
  QTreeWidgetItem* node = VarTree->currentItem();
  if (NodeKind(node) == nkPlaceholder) return;
  VarTree->editItem(node, 0);
}

bool TvrDictForm::RenameNode(QTreeWidgetItem* node, const AnsiString& text) {
  const TNodeKind kind = NodeKind(node);
  if (kind == nkPlaceholder || !Variables) return false;
  const AnsiString old = NodeName(node);
  const AnsiString key = kind == nkCategory ? CategoryKey(text) : text;
  const int index = EntryIndex(node);
  // A text that SameText finds equal to the old name skips the lookup, which would otherwise find
  // the entry being renamed and refuse it.
  const bool taken = !SameText(text, old) && Variables->IndexOf(key) >= 0;
  // An empty name is refused too: such an entry could not be found by name.
  if (index < 0 || text.empty() || taken) {
    Updating = true;
    node->setText(0, ToQString(old));
    Updating = false;
    return false;
  }
  Variables->SetName(index, key);
  Updating = true;
  node->setData(0, kNameRole, Bytes(text));
  node->setText(0, ToQString(text));
  Updating = false;
  return true;
}

void TvrDictForm::DelBtnClick() {
  QTreeWidgetItem* node = VarTree->currentItem();
  const TNodeKind kind = NodeKind(node);
  if (kind == nkPlaceholder || !Variables) return;
  // Commits the pending text while the node still exists and clears ExprNode, which could
  // otherwise point to the deleted node.
  ExprEditExit();
  const int index = EntryIndex(node);
  if (index >= 0) {
    // A category goes with the entries after it, up to the next category.
    int end = index + 1;
    if (kind == nkCategory)
      while (end < Variables->Count() && !TvrDataDictionary::IsCategory(Variables->GetName(end))) ++end;
    // Deleting from the back keeps the remaining indexes valid. For " A", "x", "y", " B" and
    // category A, index is 0 and end is 3, so entries 2, 1 and 0 go and B stays.
    for (int i = end - 1; i >= index; --i) Variables->Delete(i);
  }
  Updating = true;
  // Deleting the item takes its child nodes along, matching the entries just removed. The current
  // item may change meanwhile; VarTreeChange below loads whichever one remains.
  delete node;
  if (VarTree->topLevelItemCount() == 0) {
    ShowPlaceholder();
    VarTree->setCurrentItem(VarTree->topLevelItem(0));
  }
  Updating = false;
  VarTreeChange();
}

void TvrDictForm::EditListBtnClick() {
  if (!Variables) return;
  // The pending expression is stored first, so that the list editor works on complete values. When
  // the editor reports a change, the tree is rebuilt, since node positions must again match the
  // entries.
  ExprEditExit();
  auto& editor = VariableListEditor();
  if (editor && editor(*Variables)) {
    BuildTree();
    return;
  }
  VarTree->setCurrentItem(VarTree->topLevelItem(0));
}

// ---- the window -----------------------------------------------------------------------

void TvrDictForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (Variables) return;  // shown again while open
  Variables = std::make_unique<TvrVariables>();
  FieldAliases = std::make_unique<TvrVariables>();
  DataSourceAliases = std::make_unique<TvrVariables>();
  if (Report) {
    Variables->Assign(Report->Dictionary.Variables);
    FieldAliases->Assign(Report->Dictionary.FieldAliases);
    DataSourceAliases->Assign(Report->Dictionary.DataSourceAliases);
  }
  Updating = true;
  ValCombo->clear();
  TStringList sets;
  if (Report) Report->Dictionary.GetDataSetList(sets);
  sets.Sort();
  for (int i = 0; i < sets.Count(); ++i) ValCombo->addItem(ToQString(sets[i]), Bytes(sets[i]));
  // The system variables come after the sorted data sets and are recognised by this index, as
  // their item data is empty. Without data sets the index is 0.
  sysVarItem_ = ValCombo->count();
  ValCombo->addItem(ToQString(LoadLocaleStr(kTextSystemVariables)), QByteArray());
  ValCombo->setItemData(sysVarItem_, EditorGlyph(TEditorGlyph::Category), kRowGlyphRole);
  ValCombo->setCurrentIndex(0);
  Updating = false;
  // The combo box already calls ValComboChange while it is being filled, when sysVarItem_ may not
  // be set yet, and setCurrentIndex(0) emits nothing if item 0 is current. This call builds the
  // rows from the final state.
  ValComboChange();
  FillAliasPages();
  BuildTree();
  VarTree->setFocus();
}

void TvrDictForm::FillAliasPages() {
  auto fill = [](QTableWidget* grid, const TvrVariables& list) {
    grid->setRowCount(list.Count());
    for (int i = 0; i < list.Count(); ++i) {
      grid->setItem(i, 0, new QTableWidgetItem(ToQString(list.GetName(i))));
      grid->setItem(i, 1, new QTableWidgetItem(ToQString(list.GetValue(i).AsString())));
    }
  };
  fill(FieldAliasesGrid, *FieldAliases);
  fill(DataSourcesGrid, *DataSourceAliases);
}

void TvrDictForm::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  // Without a pending node, a later FocusOut stores nothing. Resetting Variables is also what
  // makes the next showEvent take fresh copies, because it returns early while they exist.
  ExprNode = nullptr;
  Variables.reset();
  FieldAliases.reset();
  DataSourceAliases.reset();
}

void TvrDictForm::done(int result) {
  if (ExprEdit->hasFocus()) ExprEditExit();  // leaving the box commits what it holds
  // The copies must be written back before QDialog::done, which hides the window and so lets
  // hideEvent destroy them. Any result other than Accepted leaves the report's dictionary as it
  // was.
  if (result == QDialog::Accepted && Report && Variables) {
    Report->Dictionary.Variables.Assign(*Variables);
    Report->Dictionary.FieldAliases.Assign(*FieldAliases);
    Report->Dictionary.DataSourceAliases.Assign(*DataSourceAliases);
  }
  QDialog::done(result);
}

void TvrDictForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // dx and dy are the growth over the creation size. At 589 x 421 they are 100 and 50: the tree
  // becomes 341 x 365, the value part moves to x = 358 and the list is 266 high.
  const int dx = width() - kClientWidth, dy = height() - kClientHeight;
  // The tree follows all four edges; the buttons under it sit 5 pixels
  // below its lower edge.
  VarTree->setGeometry(8, 21, 241 + dx, 315 + dy);
  // The tree starts at y = 21, so its height plus 21 plus the gap of 5 gives the buttons' top: 315
  // + 26 = 341 at the creation size.
  const int top = VarTree->height() + 26;
  QPushButton* under[] = {NewCategoryBtn, NewVarBtn, EditBtn, DelBtn, EditListBtn};
  for (int i = 0; i < 5; ++i) under[i]->setGeometry(8 + i * 24, top, 22, 22);
  // The value part keeps its distance to the right edge; the list grows in
  // height, the expression box stays at the bottom.
  Label4->setGeometry(258 + dx, 4, 150, 16);
  ValCombo->setGeometry(258 + dx, 21, 223, 24);
  ValList->setGeometry(258 + dx, 49, 223, 216 + dy);
  ExprCB->setGeometry(258 + dx, 271 + dy, 200, 20);
  ExprEdit->setGeometry(258 + dx, 295 + dy, 223, 24);
  Button1->setGeometry(width() - 170, height() - 34, 76, 26);
  Button2->setGeometry(width() - 86, height() - 34, 76, 26);
}

bool TvrDictForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ExprEdit) {
    // The focus events are only observed and still reach the box through the base class call at
    // the end.
    if (event->type() == QEvent::FocusIn) ExprEditEnter();
    else if (event->type() == QEvent::FocusOut) ExprEditExit();
  }
  if (watched == VarTree && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool placeholder = NodeKind(VarTree->currentItem()) == nkPlaceholder;
    switch (key->key()) {
      case Qt::Key_Insert:
        // Insert adds a variable when a real node is current; with Ctrl, on the placeholder or
        // without a current item it adds a category. Returning true for the handled keys keeps
        // them from the tree's own key handling.
        if ((key->modifiers() & Qt::ControlModifier) || !VarTree->currentItem() || placeholder) NewCategoryBtnClick();
        else NewVarBtnClick();
        return true;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        EditBtnClick();
        return true;
      case Qt::Key_Delete:
        DelBtnClick();
        return true;
      case Qt::Key_Escape:
        reject();
        return true;
      default:
        break;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace vr
