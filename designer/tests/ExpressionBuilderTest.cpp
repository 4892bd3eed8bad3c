// The expression builder and its pickers, over the current report's data
// dictionary, the data sets of the report's owner and the engine's
// installed functions.
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "designer/dialogs/DesignerEditors.h"
#include "designer/dialogs/TvrExprForm.h"
#include "designer/dialogs/TvrFieldsForm.h"
#include "designer/dialogs/TvrFuncForm.h"
#include "designer/dialogs/TvrVarForm.h"
#include "designer/tests/CodeEditorsTestStart.h"
#include "output/forms/TvrComboEdit.h"
#include "output/forms/TvrSpeedButton.h"
#include "platform/data/TClientDataSet.h"
#include "platform/ui/QtText.h"

namespace vr::testing {
namespace {

class ExpressionBuilder : public TDesignerFormsTest {
 protected:
  static void SetUpTestSuite() { StartCodeEditorTests(); }
  void SetUp() override {
    TDesignerFormsTest::SetUp();
    TvrFieldsForm::LastDataSet().clear();
    TvrVarForm::LastCategory().clear();
    testing::AddOrdersAndItems(root, {{Variant(1), Variant(Sys("甲"))}});
    TvrVariables& vars = report->Dictionary.Variables;
    vars.SetVariable(Sys(" 客户"), Variant(""));
    vars.SetVariable("Total", Variant("[Orders.\"Id\"] * 2"));
    vars.SetVariable(Sys("金额"), Variant("1"));
  }

  // Runs the builder; `steps` acts on it once it is up; answers the text.
  AnsiString Build(std::function<void(TvrExprForm&)> steps) {
    AnsiString text;
    WhenShown<TvrExprForm>([&](TvrExprForm& f) {
      steps(f);
      text = f.ExprText();
      Press(f.Button2);
    });
    TvrExprForm form;
    form.exec();
    return text;
  }
  static QListWidgetItem* Row(QListWidget* list, const char* utf8) {
    const auto found = list->findItems(QString::fromUtf8(utf8), Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
  }
};

TEST_F(ExpressionBuilder, NamesAreBracketedUnlessPlain) {
  const struct {
    const char* name;
    const char* inserted;
  } cases[] = {
      {"Total", "Total"},
      {"total_2", "total_2"},
      {"Orders.Id", "Orders.Id"},
      {"PAGE#", "[PAGE#]"},
      {"a b", "[a b]"},
      {"Orders.\"Id\"", "[Orders.\"Id\"]"},
      {"金额", "[金额]"},
      {"錯nd", "[錯nd]"},
  };
  for (const auto& c : cases) EXPECT_EQ(TvrExprForm::QuotedName(Sys(c.name)), Sys(c.inserted)) << c.name;
  // What the designer's InsertExpression hands on.
  const struct {
    const char* expression;
    const char* handed;
  } brackets[] = {
      {"", ""},
      {"a + b", "[a + b]"},
      {"[Date]", "[Date]"},
      {"[a] + [b]", "[[a] + [b]]"},
      {"[說明]", "[說明]"},
  };
  for (const auto& b : brackets) EXPECT_EQ(BracketExpression(Sys(b.expression)), Sys(b.handed)) << b.expression;
}

// Operator buttons insert their caption and a blank at the caret.
TEST_F(ExpressionBuilder, OperatorButtonsInsertAtTheCaret) {
  const AnsiString text = Build([](TvrExprForm& f) {
    f.SetExprText("a b");
    QTextCursor c = f.ExprMemo->textCursor();
    c.setPosition(2);
    f.ExprMemo->setTextCursor(c);
    Press(f.OperatorButtons[5]);  // "<>"
    Press(f.OperatorButtons[10]);  // "And"
  });
  EXPECT_EQ(text, "a <> And b");
}

// The field picker lists the owner's data sets and the fields of the
// selected one; the chosen field is inserted as DataSet."Field" in
// brackets, and the data set is remembered for the next picker.
TEST_F(ExpressionBuilder, FieldPickerInsertsADataSetField) {
  const AnsiString text = Build([](TvrExprForm& f) {
    WhenShown<TvrFieldsForm>([](TvrFieldsForm& p) {
      EXPECT_EQ(Items(p.DatasetsLB), (QStringList{"Orders", "Items"}));
      EXPECT_EQ(p.DatasetsLB->currentRow(), 0);
      EXPECT_EQ(Items(p.FieldsLB), (QStringList{"Id", QString::fromUtf8("名称")}));
      Snapshot(p, "field-picker");
      p.FieldsLB->setCurrentRow(1);
      Press(p.Button1);
    });
    Press(f.InsDBBtn);
  });
  EXPECT_EQ(text, Sys("[Orders.\"名称\"]"));
  EXPECT_EQ(TvrFieldsForm::LastDataSet(), "Orders");
  WhenShown<TvrFieldsForm>([](TvrFieldsForm& p) {
    p.DatasetsLB->setCurrentRow(1);
    EXPECT_EQ(Items(p.FieldsLB), QStringList{"Qty"});
    Press(p.Button2);  // Cancel still remembers the data set
  });
  EXPECT_EQ(RunFieldPicker(), "");
  EXPECT_EQ(TvrFieldsForm::LastDataSet(), "Items");
  WhenShown<TvrFieldsForm>([](TvrFieldsForm& p) {
    EXPECT_EQ(p.DatasetsLB->currentRow(), 1);
    p.FieldsLB->setCurrentRow(0);
    Press(p.Button1);
  });
  EXPECT_EQ(RunFieldPicker(), "[Items.\"Qty\"]");
}

// The variable picker: a dictionary variable with a plain name is inserted
// bare, one with a Chinese name in brackets; the second system variable is
// DATE; the category is remembered.
TEST_F(ExpressionBuilder, VariablePicker) {
  auto pick = [this](int category, const char* variable) {
    return Build([category, variable](TvrExprForm& f) {
      WhenShown<TvrVarForm>([category, variable](TvrVarForm& p) {
        p.CategoryLB->setCurrentRow(category);
        p.VarLB->setCurrentItem(Row(p.VarLB, variable));
        if (category == 1) Snapshot(p, "variable-picker");
        Press(p.Button1);
      });
      Press(f.InsVarBtn);
    });
  };
  EXPECT_EQ(pick(0, "Total"), "Total");
  EXPECT_EQ(pick(0, "金额"), Sys("[金额]"));
  EXPECT_EQ(pick(1, "日期"), "DATE");
  EXPECT_EQ(TvrVarForm::LastCategory(), Sys("系统变量"));
  WhenShown<TvrVarForm>([](TvrVarForm& p) {
    EXPECT_EQ(Items(p.CategoryLB), (QStringList{QString::fromUtf8("客户"), QString::fromUtf8("系统变量")}));
    EXPECT_EQ(p.CategoryLB->currentRow(), 1);
    EXPECT_EQ(p.VarLB->count(), kOfferedSystemVariables);
    p.VarLB->setCurrentRow(0);
    Press(p.Button1);
  });
  TvrVarForm picker;
  ASSERT_EQ(picker.exec(), QDialog::Accepted);
  EXPECT_EQ(picker.SelectedVariable, "PAGE#");
  const char* engineNames[kOfferedSystemVariables] = {"PAGE#",   "DATE",     "TIME",       "LINE#",
                                                      "LINETHROUGH#", "COLUMN#", "CURRENT#", "TOTALPAGES"};
  for (int i = 0; i < kOfferedSystemVariables; ++i) EXPECT_EQ(SystemVariableAt(i), engineNames[i]);
}

// The function picker: the root lists every installed function, a category
// its own; the description splits at its first "/". A function whose
// syntax line has two commas gets three argument boxes, and an empty third
// box leaves the third argument out of the call.
TEST_F(ExpressionBuilder, FunctionWithArguments) {
  const AnsiString text = Build([](TvrExprForm& f) {
    WhenShown<TvrFuncForm>([](TvrFuncForm& p) {
      QTreeWidgetItem* root = p.Tree1->topLevelItem(0);
      ASSERT_TRUE(root);
      EXPECT_EQ(root->text(0), QString::fromUtf8("所有函数"));
      EXPECT_TRUE(root->isExpanded());
      EXPECT_GT(root->childCount(), 3);
      EXPECT_EQ(p.FuncLB->count(), Registries().InstalledFunctions.Count());
      QTreeWidgetItem* strings = nullptr;
      for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->text(0) == QString::fromUtf8("字符串")) strings = root->child(i);
      ASSERT_TRUE(strings);
      p.Tree1->setCurrentItem(strings);
      EXPECT_LT(p.FuncLB->count(), Registries().InstalledFunctions.Count());
      EXPECT_EQ(p.FuncLB->currentRow(), 0);
      p.FuncLB->setCurrentItem(Row(p.FuncLB, "COPY"));
      EXPECT_EQ(p.FuncLabel->text(), "COPY(<String>, <From>, <Count>)");
      EXPECT_EQ(p.DescrLabel->text(), QString::fromUtf8("返回<string>的子串."));
      Snapshot(p, "function-picker");
      WhenShown<TvrFuncArgForm>([](TvrFuncArgForm& a) {
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(a.ArgEdits[i]->isEnabled()) << i;
        a.ArgEdits[0]->setText(QString::fromUtf8("[名称]"));
        a.ArgEdits[1]->setText("2");
        Snapshot(a, "function-arguments");
        Press(a.Button1);
      });
      Press(p.Button1);
    });
    Press(f.InsFuncBtn);
  });
  EXPECT_EQ(text, Sys("COPY([名称], 2)"));
}

// Fewer commas, fewer boxes; an argument box's button opens the builder
// again and takes its expression.
TEST_F(ExpressionBuilder, ArgumentBoxes) {
  TvrFuncArgForm form;
  form.SetFunction("POS", "POS(<SubString>, <String>)", "");
  EXPECT_TRUE(form.ArgEdits[1]->isEnabled());
  EXPECT_FALSE(form.ArgEdits[2]->isEnabled());
  EXPECT_FALSE(form.Labels[2]->isEnabled());
  form.SetFunction("TRIM", "TRIM(<String>)", "");
  EXPECT_FALSE(form.ArgEdits[1]->isEnabled());
  EXPECT_EQ(form.Labels[0]->text(), QString::fromUtf8("参数 &1"));
  WhenShown<TvrExprForm>([](TvrExprForm& b) {
    b.SetExprText("a");
    Press(b.OperatorButtons[0]);  // "+"
    b.InsertText("b");
    Press(b.Button1);
  });
  Press(form.ArgEdits[0]->Button());
  EXPECT_EQ(form.Argument(0), "a+ b");
  WhenShown<TvrFuncArgForm>([](TvrFuncArgForm& a) { Press(a.Button1); });
  form.exec();
  EXPECT_EQ(form.CallText, "TRIM(a+ b)");
}

// A function without arguments (no "(" in its syntax line) is inserted as
// its name alone.
TEST_F(ExpressionBuilder, FunctionWithoutArgumentsGetsNoParentheses) {
  const AnsiString text = Build([](TvrExprForm& f) {
    WhenShown<TvrFuncForm>([](TvrFuncForm& p) {
      p.FuncLB->setCurrentItem(Row(p.FuncLB, "DATE"));
      EXPECT_EQ(p.SyntaxLine(), "DATE");
      Press(p.Button1);
    });
    Press(f.InsFuncBtn);
  });
  EXPECT_EQ(text, "DATE");
}

// Escape in the memo cancels the builder; its texts come from the string
// table.
TEST_F(ExpressionBuilder, EscapeCancelsAndPicture) {
  WhenShown<TvrExprForm>([](TvrExprForm& f) {
    EXPECT_EQ(f.windowTitle(), QString::fromUtf8("表达式编辑器"));
    EXPECT_EQ(f.InsDBBtn->Caption(), Sys("字段(&D)..."));
    f.SetExprText(Sys("[Orders.\"名称\"] <> '甲'"));
    Snapshot(f, "expression-builder");
    Key(f.ExprMemo, Qt::Key_Escape);
  });
  TvrExprForm form;
  EXPECT_EQ(form.exec(), QDialog::Rejected);
}

}  // namespace
}  // namespace vr::testing
