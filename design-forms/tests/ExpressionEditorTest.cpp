// The SQL expression editor: operator buttons at the caret or over the
// selection, a field from the chooser, one line back on OK, nothing on
// Cancel.
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include "design-forms/builder/TOstraFormExpressionBuilder.h"
#include "design-forms/tests/QueryAreaFixture.h"

namespace vr {
namespace {

using testing::WhenShown;

// The choosers and handlers are set up before EditSQLExpression is called, because that call runs
// the window to its end and gives back true for OK and false for a cancelled edit. The text
// parameter carries the expression in and the result out.
class ExpressionEditor : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::StartDesignFormsApp(); }
  // The chooser hook is reached through a reference to shared state, so one that a test installs
  // would still answer in the next test unless it is taken out here.
  void TearDown() override { SelectSqlField() = nullptr; }
};

TEST_F(ExpressionEditor, AnOperatorReplacesTheWholeTextRightAfterOpening) {
  WhenShown<TOstraFormExpressionBuilder>([](TOstraFormExpressionBuilder& f) {
    // The editor opens with its text selected, so the operator replaces "o.total" instead of
    // following it, and the result is " + " alone.
    EXPECT_TRUE(f.Edit->textCursor().hasSelection());
    f.AddPlus->click();
    f.btok->click();
  });
  AnsiString text = "o.total";
  EXPECT_TRUE(EditSQLExpression(text));
  EXPECT_EQ(text, " + ");
}

TEST_F(ExpressionEditor, OperatorsAndFieldsGoInAtTheCaret) {
  SelectSqlField() = [](QWidget*, AnsiString& choice, bool) {
    choice = "c.\xc3\xfb\xb3\xc6";  // c.名称
    return true;
  };
  WhenShown<TOstraFormExpressionBuilder>([](TOstraFormExpressionBuilder& f) {
    // Moving the caret to the end drops the opening selection; without this the first operator
    // would overwrite "t.a".
    QTextCursor c = f.Edit->textCursor();
    c.movePosition(QTextCursor::End);
    f.Edit->setTextCursor(c);
    f.AddPlus->click();
    f.btnInsertDataField->click();
    f.AddNotEqual->click();
    f.AddAnd->click();
    testing::Snapshot(f, "expression-editor");
    f.btok->click();
  });
  AnsiString text = "t.a";
  EXPECT_TRUE(EditSQLExpression(text));
  // The pieces bring their own blanks: "t.a", " + ", the field, " <> " and " And ", which is why
  // two blanks stand between "<>" and "And".
  EXPECT_EQ(text, "t.a + c.\xc3\xfb\xb3\xc6 <>  And ");
}

TEST_F(ExpressionEditor, ALongExpressionComesBackAsOneLine) {
  WhenShown<TOstraFormExpressionBuilder>([](TOstraFormExpressionBuilder& f) {
    f.Edit->setPlainText("o.total > 10\nAND\r\no.day = 'mon'");
    f.btok->click();
  });
  AnsiString text;
  EXPECT_TRUE(EditSQLExpression(text));
  // Both "\n" and "\r\n" are dropped with nothing put in their place.
  EXPECT_EQ(text, "o.total > 10ANDo.day = 'mon'");
}

TEST_F(ExpressionEditor, CancelGivesFalseAndAnEmptyText) {
  for (int how = 0; how < 3; ++how) {
    SCOPED_TRACE(how);
    WhenShown<TOstraFormExpressionBuilder>([how](TOstraFormExpressionBuilder& f) {
      // An edit comes first in each round, so the three ways out are tried on a changed text.
      f.AddMinus->click();
      if (how == 0) f.BtCancel->click();
      else if (how == 1) f.close();  // the window's close box
      else {
        f.btnClearExpr->click();
        EXPECT_TRUE(f.Edit->toPlainText().isEmpty());
        f.reject();
      }
    });
    AnsiString text = "o.id";
    EXPECT_FALSE(EditSQLExpression(text));
    // The caller's "o.id" is not kept on Cancel, so a caller that needs its old value must hold a
    // copy and look at the result first.
    EXPECT_EQ(text, "");
  }
}

// The library's own chooser lists what the globals' tools object gives: the
// placed table windows by alias, with their columns.
class ExpressionChooser : public testing::QueryAreaTest {};

TEST_F(ExpressionChooser, TheChooserOffersThePlacedTablesByAlias) {
  TOstraQBTable* o = DropTable("orders", {0, 0});
  ASSERT_TRUE(o);
  TOstraDataBaseToolsSQLDesigner2 placed(area_.get());
  globals_.DataBaseTools = &placed;
  WhenShown<TOstraFormExpressionBuilder>([](TOstraFormExpressionBuilder& f) {
    WhenShown<QDialog>([](QDialog& chooser) {
      auto* tree = chooser.findChild<QTreeWidget*>();
      ASSERT_NE(tree, nullptr);
      ASSERT_EQ(tree->topLevelItemCount(), 1);
      QTreeWidgetItem* t = tree->topLevelItem(0);
      EXPECT_EQ(t->text(0), "orders");
      // "*" and the four columns of orders, sorted by name, so child 1 is cid.
      ASSERT_EQ(t->childCount(), 5);
      EXPECT_EQ(t->child(0)->text(0), "orders.*");
      tree->setCurrentItem(t->child(1));
      chooser.accept();
    });
    f.btnInsertDataField->click();
    f.btok->click();
  });
  AnsiString text;
  EXPECT_TRUE(EditSQLExpression(text));
  EXPECT_EQ(text, "orders.cid");
  // The local tools object ends with this test, so the globals go back to the fixture's own before
  // that.
  globals_.DataBaseTools = &tools_;
}

}  // namespace
}  // namespace vr
