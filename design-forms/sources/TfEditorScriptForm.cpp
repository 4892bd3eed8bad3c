// The script-function editor.
#include "design-forms/sources/TfEditorScriptForm.h"

#include <algorithm>

#include <QtGui/QKeySequence>
#include <QtGui/QShortcut>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "design-forms/sources/DataSourceDialogTexts.h"
#include "design-forms/sources/RecordDialogRun.h"
#include "foundation/forms/TSyntaxMemo.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrInterpretator.h"
#include "foundation/TVessaFormBaseVarGlobals.h"
#include "hosts/forms/TReportsFormBase.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/TStringList.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

// Edits one script function record in a modal dialog. Execute passes the form, the caller's record
// and pointers to LoadInfo, SaveInfo and Info to RunOnCopy. LoadInfo must come first: it fills the
// fields and sets EditMode, which decides whether OkButtonClick looks for a duplicate name.
// OkButtonClick accepts the dialog after the fields, the name and a trial compile have passed, and
// a failure leaves it open with the input intact. SaveInfo then turns the fields back into Info,
// the body going through base64 in both directions.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

QToolButton* Tool(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(U(caption));
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return b;
}

}  // namespace

// The main window is held by reference and the globals by plain pointer, so both must outlive the
// form. The globals may be null; OkButtonClick has a fallback for that.
TfEditorScriptForm::TfEditorScriptForm(TReportsFormBase& mainWindow, TVessaFormBaseVarGlobals* globals)
    : TVessaBaseForm(&mainWindow), MainWindow_(mainWindow), Globals_(globals) {
  setObjectName("fEditorScriptForm");
  setWindowTitle(U("脚本编辑"));
  auto* main = new QVBoxLayout(this);
  auto* tools = new QHBoxLayout;
  OkButton = Tool(this, "OkButton", "确定");
  CancelButton = Tool(this, "CancelButton", "取消");
  CutButton = Tool(this, "CutButton", "剪切");
  CopyButton = Tool(this, "CopyButton", "复制");
  PasteButton = Tool(this, "PasteButton", "粘贴");
  for (QToolButton* b : {OkButton, CancelButton, CutButton, CopyButton, PasteButton}) tools->addWidget(b);
  tools->addStretch();
  main->addLayout(tools);
  auto* grid = new QGridLayout;
  NameEdit = new QLineEdit(this);
  NameEdit->setObjectName("NameEdit");
  DescriptionEdit = new QLineEdit(this);
  DescriptionEdit->setObjectName("DescriptionEdit");
  ExpressionEdit = new QLineEdit(this);
  ExpressionEdit->setObjectName("ExpressionEdit");
  grid->addWidget(new QLabel(U("函数名称："), this), 0, 0);
  grid->addWidget(NameEdit, 0, 1);
  grid->addWidget(new QLabel(U("函数说明："), this), 1, 0);
  grid->addWidget(DescriptionEdit, 1, 1);
  grid->addWidget(new QLabel(U("表达式："), this), 2, 0);
  grid->addWidget(ExpressionEdit, 2, 1);
  main->addLayout(grid);
  BodySplitter = new QSplitter(Qt::Vertical, this);
  BodySplitter->setObjectName("BodySplitter");
  // The memo goes into the splitter before the error memo, which makes it index 0. The stretch
  // factor below and the sizes set in OkButtonClick count on that order.
  BodyMemo = new TSyntaxMemo(BodySplitter);
  BodyMemo->setObjectName("BodyMemo");
  BodyMemo->SetSyntax(kSyntaxScript);
  ErrorMemo = new QPlainTextEdit(BodySplitter);
  ErrorMemo->setObjectName("ErrorMemo");
  ErrorMemo->setReadOnly(true);
  ErrorMemo->setMaximumHeight(80);
  ErrorMemo->hide();
  BodySplitter->setStretchFactor(0, 1);
  main->addWidget(BodySplitter, 1);
  resize(560, 420);

  connect(DescriptionEdit, &QLineEdit::editingFinished, this, [this] { DescriptionEditExit(); });
  connect(OkButton, &QToolButton::clicked, this, [this] { OkButtonClick(); });
  connect(CancelButton, &QToolButton::clicked, this, &QDialog::reject);
  connect(CutButton, &QToolButton::clicked, this, [this] { BodyMemo->CutToClipboard(); });
  connect(CopyButton, &QToolButton::clicked, this, [this] { BodyMemo->CopyToClipboard(); });
  connect(PasteButton, &QToolButton::clicked, this, [this] { BodyMemo->PasteFromClipboard(); });
  // Qt has separate codes for the main Return key and the keypad's Enter, so each needs its own
  // shortcut.
  for (const auto key : {Qt::CTRL | Qt::Key_Return, Qt::CTRL | Qt::Key_Enter}) {
    auto* shortcut = new QShortcut(QKeySequence(key), this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] { OkButtonClick(); });
  }
}

TfEditorScriptForm::~TfEditorScriptForm() = default;

// A record with a name is an existing function: its name becomes read-only, so it can't be renamed
// here. For a new one the name and description stay blank, but the body and the expression are
// still set.
void TfEditorScriptForm::LoadInfo(const TXmlFunctionsInfo& info) {
  Info = info;
  EditMode = !info.Name.empty();
  if (EditMode) {
    NameEdit->setText(ToQString(info.Name));
    NameEdit->setReadOnly(true);
    DescriptionEdit->setText(ToQString(info.DisplayName));
  }
  const AnsiString body = info.FunMessage.empty() ? AnsiString(kNewFunctionBody) : DecodeBase64(info.FunMessage);
  BodyMemo->GetLines().SetText(body);
  ExpressionEdit->setText(ToQString(info.FunDescInfo));
  ErrorMemo->hide();
}

// With the name "Calc" an empty expression becomes "Calc()". Text already there is kept, so a call
// written by hand with parameters survives later exits.
void TfEditorScriptForm::DescriptionEditExit() {
  if (ExpressionEdit->text().isEmpty()) ExpressionEdit->setText(NameEdit->text() + "()");
}

void TfEditorScriptForm::OkButtonClick() {
  // Zero is QDialog::Rejected. The result stays so through each early return below, until accept()
  // changes it.
  setResult(0);
  if (NameEdit->text().isEmpty() || DescriptionEdit->text().isEmpty() || ExpressionEdit->text().isEmpty()) {
    UiService().MessageBox(LoadLocaleStr(kFillEveryFieldText), AnsiString(), MB_OK | MB_ICONWARNING);
    return;
  }
  // An existing function is left out of this check because the search would find its own node.
  if (!EditMode && MainWindow_.Project().FindFunctionNode(FromQString(NameEdit->text()))) {
    MainWindow_.ShowReportError(LoadLocaleStr(kFunctionExistsCaptionText),
                                LoadLocaleStr(kFunctionWordText) + LoadLocaleStr(kAlreadyExistsText), AnsiString(),
                                true);
    return;
  }
  // The globals' interpreter compiles it; a program without one compiles
  // with an interpreter of the engine's own, which knows the same language.
  TvrInterpretator* interpreter = Globals_ ? Globals_->Interpreter() : nullptr;
  // Declared at function level, not inside the if, because the pointer to it is used until the
  // compile below is done.
  TvrInterpretator own;
  if (!interpreter) interpreter = &own;
  TStringList scratch, errors;
  // The error list alone decides the outcome; the scratch list is not read afterwards.
  interpreter->PrepareScript(BodyMemo->GetLines().List(), scratch, errors);
  if (errors.Count() > 0) {
    ErrorMemo->setPlainText(ToQString(errors[0]));
    ErrorMemo->show();
    constexpr int kErrorHeight = 60;
    // Gives the error memo 60 pixels and the body the rest: a height of 300 becomes 240 and 60.
    // The lower bound of 1 matters for a splitter of 60 pixels or less, since Qt hides a splitter
    // child whose size is 0.
    BodySplitter->setSizes({std::max(1, BodySplitter->height() - kErrorHeight), kErrorHeight});
    return;
  }
  accept();
}

void TfEditorScriptForm::SaveInfo() {
  Info.Name = FromQString(NameEdit->text());
  Info.DisplayName = FromQString(DescriptionEdit->text());
  AnsiString body = BodyMemo->GetLines().Text();
  // Drops one closing line break, so "end\r\n" is stored as "end". The size is tested first
  // because size() - 2 would wrap around for a shorter body.
  if (body.size() >= 2 && body.compare(body.size() - 2, 2, "\r\n") == 0) body.resize(body.size() - 2);
  Info.FunMessage = EncodeBase64(body, 0);
  // Set on each save, whatever result type the loaded record had.
  Info.ResultType = kFunctionResultTypeDefault;
  Info.FunDescInfo = FromQString(ExpressionEdit->text());
}

void TfEditorScriptForm::showEvent(QShowEvent* event) {
  TVessaBaseForm::showEvent(event);
  BodyMemo->setFocus();
}

bool TfEditorScriptForm::Execute(TReportsFormBase& mainWindow, TVessaFormBaseVarGlobals* globals,
                                 TXmlFunctionsInfo& info) {
  // A stack object with a parent: it is destroyed on return and takes itself off the main window's
  // children.
  TfEditorScriptForm form(mainWindow, globals);
  return RunOnCopy(form, info, &TfEditorScriptForm::LoadInfo, &TfEditorScriptForm::SaveInfo,
                   &TfEditorScriptForm::Info);
}

}  // namespace vr
