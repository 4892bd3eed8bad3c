// TfEditorScriptForm: creates or changes a project script function: name,
// description, call expression and body. The body is edited in the syntax
// memo (script syntax) and compiled with the globals' script interpreter
// before it is accepted: a body that does not compile shows the
// interpreter's first message in the error memo under the body and keeps the
// dialog open. The stored body is base64 without line breaks; a new
// function's body starts as "begin", a line of two blanks, "end".
#pragma once

#include "foundation/ProjectRecords.h"
#include "foundation/forms/TVessaBaseForm.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TReportsFormBase;
class TSyntaxMemo;
class TVessaFormBaseVarGlobals;

// The body of a new function.
inline constexpr const char* kNewFunctionBody = "begin\r\n  \r\nend";

class TfEditorScriptForm : public TVessaBaseForm {
 public:
  TfEditorScriptForm(TReportsFormBase& mainWindow, TVessaFormBaseVarGlobals* globals);
  ~TfEditorScriptForm() override;

  TXmlFunctionsInfo Info;  // the form's copy
  bool EditMode = false;
  QLineEdit* NameEdit = nullptr;
  QLineEdit* DescriptionEdit = nullptr;
  QLineEdit* ExpressionEdit = nullptr;
  QSplitter* BodySplitter = nullptr;
  TSyntaxMemo* BodyMemo = nullptr;
  QPlainTextEdit* ErrorMemo = nullptr;  // hidden until a compile fails
  QToolButton* OkButton = nullptr;
  QToolButton* CancelButton = nullptr;
  QToolButton* CutButton = nullptr;
  QToolButton* CopyButton = nullptr;
  QToolButton* PasteButton = nullptr;

  void LoadInfo(const TXmlFunctionsInfo& info);
  // Leaving the description: an empty expression becomes name + "()".
  void DescriptionEditExit();
  void OkButtonClick();
  void SaveInfo();
  static bool Execute(TReportsFormBase& mainWindow, TVessaFormBaseVarGlobals* globals, TXmlFunctionsInfo& info);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  TReportsFormBase& MainWindow_;
  TVessaFormBaseVarGlobals* Globals_;
};

}  // namespace vr
