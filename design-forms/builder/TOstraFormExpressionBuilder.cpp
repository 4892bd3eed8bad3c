// The SQL expression editor and the field chooser behind its button.
#include "design-forms/builder/TOstraFormExpressionBuilder.h"

#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include "design-forms/DesignFormsLibrary.h"
#include "engine/TOstraLocalize.h"
#include "foundation/ProjectRecords.h"
#include "foundation/TOstraXMLNode2.h"
#include "foundation/TVessaFormBaseVarGlobals.h"
#include "hosts/forms/TReportsFormBase.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

// Lets a user compose an SQL expression from typed text, operator buttons and picked fields, and
// hands it back as one line. EditSQLExpression fills the edit, runs the form and reads ResultText
// when ResultState says OK. The field button goes through ChooseSqlField, which calls the
// procedure stored in SelectSqlField if there is one and otherwise shows a tree built from the
// globals' tools object and the project's parameters. The library state must be bound beforehand
// for that tree to have content; without it the tree is empty.
enum : int {
  kCaptionText = 4286, kExpressionText = 4287, kInsertText = 4288, kFieldText = 4289, kClearText = 4290,
  kOkText = 1373, kCancelText = 1374, kProjectParamsText = 1863
};
QString T(int id) { return ToQString(LoadLocaleStr(id)); }

// Cancel sets kResultOpen and then rejects; done turns whatever is not kResultOk into
// kResultClosed, so a finished form holds 1 or 2.
enum : int { kResultOpen = 0, kResultOk = 1, kResultClosed = 2 };

// The library's chooser: the tools object's tables with their columns, and
// the project's parameters when asked for (":" and the name, in the
// project's order).
bool ChooseFromTools(QWidget* parent, AnsiString& choice, bool withParams) {
  TVessaFormBaseVarGlobals* g = DesignFormsLibrary().Globals;
  TOstraDataBaseTools* tools = g ? g->DataBaseToolsObject() : nullptr;
  QDialog d(parent);
  d.setObjectName("SqlFieldChooser");
  d.setWindowTitle(T(kFieldText));
  auto* tree = new QTreeWidget(&d);
  tree->setObjectName("FieldTree");
  tree->setHeaderHidden(true);
  if (tools) {
    TStringList tables;
    tools->GetTableNames(tables);
    for (int i = 0; i < tables.Count(); ++i) {
      auto* t = new QTreeWidgetItem(tree, {ToQString(tables[i])});
      TStringList fields;
      tools->GetFieldNames(tables[i], fields);
      // The item's text is the whole choice, such as "o.id" for column id under o, so that the
      // picked text can be returned as it stands.
      for (int j = 0; j < fields.Count(); ++j)
        new QTreeWidgetItem(t, {ToQString(tables[i] + "." + fields[j])});
    }
  }
  TReportsFormBase* window = DesignFormsLibrary().MainWindow;
  // The condition covers both withParams and window, so the project is not touched when either is
  // missing. The heading is added even if no child turns out to be a parameter.
  if (const TOstraXMLNode2* params = withParams && window ? window->Project().XmlParamsRoot : nullptr) {
    auto* p = new QTreeWidgetItem(tree, {T(kProjectParamsText)});
    for (const auto& child : params->Children)
      if (SameText(child->Name, kXmlParam)) new QTreeWidgetItem(p, {ToQString(":" + child->GetAttribute("Name"))});
  }
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
  QObject::connect(box, &QDialogButtonBox::accepted, &d, &QDialog::accept);
  QObject::connect(box, &QDialogButtonBox::rejected, &d, &QDialog::reject);
  QObject::connect(tree, &QTreeWidget::itemDoubleClicked, &d, [&d](QTreeWidgetItem* item) {
    // A top-level item is a table or the parameters' heading; a double click on it only opens or
    // closes the branch.
    if (item->parent()) d.accept();
  });
  auto* l = new QVBoxLayout(&d);
  l->addWidget(tree);
  l->addWidget(box);
  // OK with nothing current, or with a heading current, counts as no choice and leaves the
  // caller's string untouched.
  if (d.exec() != QDialog::Accepted || !tree->currentItem() || !tree->currentItem()->parent()) return false;
  choice = FromQString(tree->currentItem()->text(0));
  return true;
}

}  // namespace

// Gives a reference to the one stored procedure, so callers set it by assignment; assigning an
// empty function brings the built-in chooser back.
TSelectFieldProc& SelectSqlField() {
  static TSelectFieldProc proc;
  return proc;
}

bool ChooseSqlField(QWidget* parent, AnsiString& choice, bool withParams) {
  const TSelectFieldProc& proc = SelectSqlField();
  return proc ? proc(parent, choice, withParams) : ChooseFromTools(parent, choice, withParams);
}

TWordWrapEdit::TWordWrapEdit(QWidget* parent) : QPlainTextEdit(parent) {
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTabChangesFocus(true);
}

TOstraFormExpressionBuilder::TOstraFormExpressionBuilder(QWidget* parent) : QDialog(parent) {
  setWindowTitle(T(kCaptionText));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  setFixedSize(452, 262);
  GroupBox = new QGroupBox(T(kExpressionText), this);
  GroupBox->setGeometry(8, 4, 436, 176);
  Edit = new TWordWrapEdit(GroupBox);
  Edit->setGeometry(20, 32, 397, 136);
  InsertGroupBox = new QGroupBox(T(kInsertText), this);
  InsertGroupBox->setGeometry(8, 182, 340, 74);
  btnInsertDataField = new QPushButton(T(kFieldText), InsertGroupBox);
  btnInsertDataField->setGeometry(8, 18, 96, 48);
  const char* captions[] = {"+", "-", "*", "/", "=", "<", ">", "<>", "<=", ">=", "Not", "And", "Or"};
  QPushButton** fields[] = {&AddPlus, &AddMinus, &AddMul, &AddDiv, &AddEqual, &AddSmaller, &AddLarger,
                           &AddNotEqual, &AddLessEqual, &AddGreaterEqual, &AddNot, &AddAnd, &AddOr};
  for (int i = 0; i < 13; ++i) {
    auto* b = new QPushButton(captions[i], InsertGroupBox);
    // Seven buttons to a row: ">=" has i = 9, so column 2 and row 1, at x = 110 + 64 = 174 and y =
    // 18 + 25 = 43.
    b->setGeometry(110 + (i % 7) * 32, 18 + (i / 7) * 25, 30, 23);
    // Buttons in a dialog are auto-default unless told otherwise, and Enter could then press one
    // of them.
    b->setAutoDefault(false);
    *fields[i] = b;
    connect(b, &QPushButton::clicked, this, [this, b] { AddOrClick(b); });
  }
  btnClearExpr = new QPushButton(T(kClearText), this);
  btnClearExpr->setGeometry(356, 186, 88, 22);
  btok = new QPushButton(T(kOkText), this);
  btok->setGeometry(356, 210, 88, 22);
  BtCancel = new QPushButton(T(kCancelText), this);
  BtCancel->setGeometry(356, 234, 88, 22);
  for (QPushButton* b : {btnInsertDataField, btnClearExpr, btok, BtCancel}) b->setAutoDefault(false);
  connect(btnInsertDataField, &QPushButton::clicked, this, [this] { btnInsertDataFieldClick(); });
  connect(btnClearExpr, &QPushButton::clicked, this, [this] {
    Edit->clear();
    Edit->setFocus();
  });
  connect(btok, &QPushButton::clicked, this, [this] {
    // Must be set before accept, because accept runs done, which would otherwise record the form
    // as closed.
    ResultState = kResultOk;
    accept();
  });
  connect(BtCancel, &QPushButton::clicked, this, [this] {
    ResultState = kResultOpen;
    reject();
  });
}

void TOstraFormExpressionBuilder::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // The edit has the focus from the start, so typing replaces the text that EditSQLExpression
  // selected before showing the form.
  Edit->setFocus();
}

// Accept, reject and closing the window all end here, which makes it the one place where an
// unconfirmed end is recorded.
void TOstraFormExpressionBuilder::done(int r) {
  if (ResultState != kResultOk) ResultState = kResultClosed;
  QDialog::done(r);
}

void TOstraFormExpressionBuilder::InsertText(const QString& text) {
  QTextCursor c = Edit->textCursor();
  c.insertText(text);  // in place of the selection, the caret after it
  // textCursor gives a copy; without setting it back the visible caret would not follow the
  // insertion.
  Edit->setTextCursor(c);
  Edit->setFocus();
}

void TOstraFormExpressionBuilder::AddOrClick(QPushButton* button) { InsertText(" " + button->text() + " "); }

void TOstraFormExpressionBuilder::btnInsertDataFieldClick() {
  AnsiString choice;
  // A chooser that reports success with an empty string inserts nothing, so the selection is not
  // lost to it.
  if (ChooseSqlField(this, choice, true) && !choice.empty()) InsertText(ToQString(choice));
}

// Nothing is put in place of a removed break: "a +", a line feed and "b" give "a +b". A blank
// wanted between two lines has to be typed.
AnsiString TOstraFormExpressionBuilder::ResultText() const {
  AnsiString s = FromQString(Edit->toPlainText()), out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      ++i;  // the CR and the character after it
      continue;
    }
    if (s[i] == '\n') continue;  // the editor's own line breaks are line feeds alone
    out += s[i];
  }
  return out;
}

bool EditSQLExpression(AnsiString& text, QWidget* parent) {
  TOstraFormExpressionBuilder form(parent ? parent : nullptr);
  form.Edit->setPlainText(ToQString(text));
  // With everything selected, the first key or inserted operator replaces the old expression;
  // moving the caret first keeps it.
  form.Edit->selectAll();
  form.exec();
  if (form.ResultState == kResultOk) {
    text = form.ResultText();
    return true;
  }
  text.clear();
  return false;
}

}  // namespace vr
