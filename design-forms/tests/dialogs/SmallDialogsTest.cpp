// The parameter dialog, the script-function editor (its body compiled by
// the engine's script interpreter) and the read-only SQL view.
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include "design-forms/sources/TfEditorScriptForm.h"
#include "design-forms/sources/TfParam.h"
#include "design-forms/sources/TfShowSQLForm.h"
#include "design-forms/tests/dialogs/DialogCase.h"
#include "foundation/forms/TSyntaxMemo.h"
#include "platform/rtl/Base64.h"

using namespace vr;
using namespace vr::testing;

namespace {

using ParamDialog = DialogCase;

// Fills in each dialog as a user would, presses a button and compares the record handed to
// Execute. The handler given to WhenShown has to be registered before Execute, since it runs while
// the dialog is up. Where input is refused, the handler notes that the dialog is still visible
// after OK and then cancels it, so that Execute can return. The fixtures are aliases of DialogCase
// and so share its window, project and collected messages and errors.
TEST_F(ParamDialog, TypePositionsAreStoredAsStringOrAny) {
  struct Case {
    int position;
    uint8_t stored;
  };
  for (const Case c : {Case{0, kParamTypeString}, Case{1, kParamTypeAny}}) {
    SCOPED_TRACE(c.position);
    // A fresh record for each position has no name yet, which is why the title is the one for a
    // new parameter both times.
    TXmlParamInfo info;
    InitParamInfo(info);
    WhenShown<TfParam>([&](TfParam& f) {
      EXPECT_EQ(f.windowTitle().toStdString(), "建立新参数");
      EXPECT_EQ(f.TypeBox->itemText(0).toStdString(), "字符串类型");
      EXPECT_EQ(f.TypeBox->itemText(1).toStdString(), "任意类型");
      f.NameEdit->setText("Code");
      f.DisplayNameEdit->setText(QString::fromUtf8("编码"));
      f.TypeBox->setCurrentIndex(c.position);
      f.ValueEdit->setText(QString::fromUtf8("默认"));
      f.OkButton->click();
    });
    ASSERT_TRUE(TfParam::Execute(*Window, info));
    EXPECT_EQ(info.Name, "Code");
    EXPECT_EQ(U8(info.DisplayName), "编码");
    EXPECT_EQ(info.Type, c.stored);
    EXPECT_EQ(U8(info.Value.AsString()), "默认");
  }
}

TEST_F(ParamDialog, AnOlderTypeIsShownAsAnyAndWrittenBackAsAny) {
  TXmlParamInfo info;
  InitParamInfo(info);
  info.Name = "Start";
  info.DisplayName = G("开始");
  info.Type = 7;
  info.Value = Variant(AnsiString("2020-01-01"));
  // A record that already has a name is edited, not created: the title changes and the name can no
  // longer be typed over.
  WhenShown<TfParam>([](TfParam& f) {
    EXPECT_EQ(f.windowTitle().toStdString(), "修改参数");
    EXPECT_TRUE(f.NameEdit->isReadOnly());
    EXPECT_EQ(f.TypeBox->currentIndex(), 1);
    EXPECT_EQ(f.ValueEdit->text().toStdString(), "2020-01-01");
    SavePicture(f, "parameter-dialog");
    f.OkButton->click();
  });
  ASSERT_TRUE(TfParam::Execute(*Window, info));
  // The handler never touches the type box, so OK alone rewrites the type: 7 is shown at position
  // 1, and position 1 is stored as kParamTypeAny.
  EXPECT_EQ(info.Type, kParamTypeAny);
}

TEST_F(ParamDialog, MissingFieldsAndADeclaredNameKeepItOpen) {
  TXmlParamInfo declared;
  InitParamInfo(declared);
  declared.Name = "Code";
  declared.DisplayName = "code";
  declared.Type = kParamTypeString;
  // Has to be in the project before the dialog runs, as the third case below collides with it.
  Project().AddParamNode(declared);
  struct Case {
    const char* name;
    const char* display;
    int type;
    const char* message;
    const char* error;
  };
  // An index of -1 leaves the type box without a selection, which counts as a field not filled in.
  // "code" differs from the declared "Code" in case only and is refused all the same. Missing
  // fields arrive as a message, a taken name as an error, so each case sets just one of the two
  // texts.
  const Case cases[] = {
      {"x", "", 0, "所有的可填写的框均必须填写", nullptr},
      {"x", "X", -1, "所有的可填写的框均必须填写", nullptr},
      {"code", "X", 0, nullptr, "参数已经存在: 参数已经存在，请输入其他名称"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both lists grow over the whole test; without clearing them the count of one would fail from
    // the second case on.
    Ui->Asked.clear();
    Errors.clear();
    TXmlParamInfo info;
    InitParamInfo(info);
    bool open = false;
    WhenShown<TfParam>([&](TfParam& f) {
      f.NameEdit->setText(c.name);
      f.DisplayNameEdit->setText(c.display);
      f.TypeBox->setCurrentIndex(c.type);
      f.OkButton->click();
      // Read directly after OK and before Cancel, since afterwards the dialog is closed in either
      // case.
      open = f.isVisible();
      f.CancelButton->click();
    });
    EXPECT_FALSE(TfParam::Execute(*Window, info));
    EXPECT_TRUE(open);
    // What was typed into the refused dialog has not reached the record.
    EXPECT_EQ(info.Name, "");
    if (c.message) {
      ASSERT_EQ(Asked().size(), 1u);
      EXPECT_EQ(Asked()[0], c.message);
    }
    if (c.error) {
      ASSERT_EQ(Errors.size(), 1u);
      EXPECT_EQ(Errors[0], c.error);
    }
  }
}

using ScriptEditor = DialogCase;

TEST_F(ScriptEditor, ANewFunctionGetsItsExpressionAndIsStoredAsBase64) {
  TXmlFunctionsInfo info;
  InitFunctionsInfo(info);
  WhenShown<TfEditorScriptForm>([](TfEditorScriptForm& f) {
    // begin, a line of blanks (the memo keeps no trailing blanks), end.
    ASSERT_EQ(f.BodyMemo->GetLines().Count(), 3);
    EXPECT_EQ(f.BodyMemo->GetLines()[0], "begin");
    EXPECT_EQ(Trim(f.BodyMemo->GetLines()[1]), "");
    EXPECT_EQ(f.BodyMemo->GetLines()[2], "end");
    EXPECT_TRUE(f.ErrorMemo->isHidden());
    EXPECT_EQ(f.focusWidget(), f.BodyMemo);
    f.NameEdit->setText("Total");
    f.DescriptionEdit->setText(QString::fromUtf8("合计"));
    // Setting text from code does not emit editingFinished, so the test emits it. This is the
    // moment at which the empty expression is filled from the name, "Total" giving "Total()".
    emit f.DescriptionEdit->editingFinished();
    EXPECT_EQ(f.ExpressionEdit->text().toStdString(), "Total()");
    f.BodyMemo->GetLines().SetText("begin\r\n  Result := 1 + 2;\r\nend");
    SavePicture(f, "script-editor");
    f.OkButton->click();
  });
  ASSERT_TRUE(TfEditorScriptForm::Execute(*Window, Globals.get(), info));
  EXPECT_EQ(info.Name, "Total");
  EXPECT_EQ(U8(info.DisplayName), "合计");
  EXPECT_EQ(info.FunDescInfo, "Total()");
  EXPECT_EQ(info.ResultType, 2);
  // The body has 30 bytes, which make 40 base64 characters; they are stored without a line feed.
  EXPECT_EQ(info.FunMessage.find('\n'), AnsiString::npos);
  EXPECT_EQ(DecodeBase64(info.FunMessage), "begin\r\n  Result := 1 + 2;\r\nend");
}

TEST_F(ScriptEditor, AnExpressionGivenIsKept) {
  TXmlFunctionsInfo info;
  InitFunctionsInfo(info);
  info.Name = "Total";
  info.DisplayName = "sum";
  info.FunDescInfo = "Total(1)";
  info.FunMessage = EncodeBase64("begin\r\nend", 0);
  WhenShown<TfEditorScriptForm>([](TfEditorScriptForm& f) {
    EXPECT_TRUE(f.NameEdit->isReadOnly());
    EXPECT_EQ(f.BodyMemo->GetLines().Count(), 2);
    // The same signal that fills an empty expression must leave one that is already there alone:
    // "Total(1)" does not turn into "Total()".
    emit f.DescriptionEdit->editingFinished();
    EXPECT_EQ(f.ExpressionEdit->text().toStdString(), "Total(1)");
    f.CancelButton->click();
  });
  EXPECT_FALSE(TfEditorScriptForm::Execute(*Window, Globals.get(), info));
  EXPECT_EQ(info.FunDescInfo, "Total(1)");
}

TEST_F(ScriptEditor, ADeclaredNameIsRefusedThoughTheBodyCompiles) {
  TXmlFunctionsInfo declared;
  InitFunctionsInfo(declared);
  declared.Name = "Total";
  declared.ResultType = 2;
  Project().AddFunctionNode(declared);
  TXmlFunctionsInfo info;
  InitFunctionsInfo(info);
  bool open = false;
  WhenShown<TfEditorScriptForm>([&](TfEditorScriptForm& f) {
    f.NameEdit->setText("total");
    f.DescriptionEdit->setText("x");
    // Set directly, because editingFinished is not emitted here and nothing else in this handler
    // would fill the expression.
    f.ExpressionEdit->setText("total()");
    f.OkButton->click();
    open = f.isVisible();
    f.CancelButton->click();
  });
  EXPECT_FALSE(TfEditorScriptForm::Execute(*Window, Globals.get(), info));
  EXPECT_TRUE(open);
  // Exactly one error, the one about the name: the untouched begin/end body adds none of its own.
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_EQ(Errors[0], "函数已经存在: 函数已经存在，请输入其他名称");
}

TEST_F(ScriptEditor, ABodyThatDoesNotCompileShowsTheFirstErrorAndStaysOpen) {
  TXmlFunctionsInfo info;
  InitFunctionsInfo(info);
  bool open = false;
  std::string shown;
  WhenShown<TfEditorScriptForm>([&](TfEditorScriptForm& f) {
    f.NameEdit->setText("Broken");
    f.DescriptionEdit->setText("x");
    f.ExpressionEdit->setText("Broken()");
    // An if without a condition is a syntax error, so the interpreter has something to report.
    f.BodyMemo->GetLines().SetText("begin\r\n  if then\r\nend");
    f.OkButton->click();
    open = f.isVisible();
    // Copied out while the dialog is up. A hidden memo counts as no text, so the check after
    // Execute needs the memo to be both visible and filled.
    shown = f.ErrorMemo->isHidden() ? "" : f.ErrorMemo->toPlainText().toStdString();
    // Lets the memo that has just appeared be laid out and painted before the picture is taken.
    QApplication::processEvents();
    SavePicture(f, "script-editor-error");
    f.CancelButton->click();
  });
  EXPECT_FALSE(TfEditorScriptForm::Execute(*Window, Globals.get(), info));
  EXPECT_TRUE(open);
  EXPECT_FALSE(shown.empty());
  EXPECT_EQ(info.Name, "");
}

using SqlView = DialogCase;

TEST_F(SqlView, ShowsTheDecodedTextReadOnlyUnderTheSourcesName) {
  TXmlDataSourceRecord rec;
  InitDataSourceRecord(rec);
  rec.DisplayName = G("订单");
  rec.SourceDesc = EncodeBase64(G("select id, note\r\nfrom orders\r\nwhere note = '备注'"));
  // The form has a parent but lives on the stack. It is destroyed at the end of the test body,
  // before the fixture's window, so the window never tries to delete it.
  TfShowSQLForm form(Window.get());
  form.ShowRecord(rec);
  EXPECT_EQ(form.windowTitle().toStdString(), "查看SQL语句--订单");
  EXPECT_TRUE(form.SQLMemo->ReadOnly());
  EXPECT_EQ(form.SQLMemo->GetLines().Count(), 3);
  EXPECT_EQ(U8(form.SQLMemo->GetLines()[2]), "where note = '备注'");
  form.show();
  SavePicture(form, "sql-view");
  // The same form is loaded a second time: a record without SQL has to clear the text of the one
  // before.
  rec.SourceDesc.clear();
  form.ShowRecord(rec);
  EXPECT_EQ(Trim(form.SQLMemo->GetLines().Text()), "");
}

TEST_F(SqlView, EscClosesIt) {
  TXmlDataSourceRecord rec;
  InitDataSourceRecord(rec);
  WhenShown<TfShowSQLForm>([](TfShowSQLForm& f) {
    // The key goes to the memo, not to the form, so the view must close even when the text has the
    // focus. sendEvent delivers at once and does not take ownership, so the event may live on the
    // stack.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(f.SQLMemo, &esc);
  });
  TfShowSQLForm::Execute(Window.get(), rec);  // returns: the view closed
}

}  // namespace
