// The list views with in-place editors and the condition, sort and field
// editors, offscreen, opened through the query-condition object's and the
// user control's own property editors, their field lists taken from the
// report's data dictionary over a real query on SQLite.
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <unistd.h>

#include <filesystem>

#include "designer/host/UserConditionForms.h"
#include "designer/tests/DesignerTestStart.h"
#include "engine/EngineState.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrPage.h"
#include "engine/TvrReport.h"
#include "objects/TOstraSimpleWhere.h"
#include "objects/TOstraUserControl.h"
#include "objects/TvrADODatabase.h"
#include "objects/TvrADOQuery.h"
#include "platform/data/TADOConnection.h"
#include "platform/rtl/UiService.h"
#include "platform/rtl/Cp936.h"
#include "platform/ui/QtText.h"

namespace vr {
namespace {

using testing::Items;
using testing::Snapshot;
using testing::WhenShown;

// ---- the list view ------------------------------------------------------------------

// A list view with one edit box over its second column.
class TTestListView : public TOstraQBListView {
 public:
  explicit TTestListView(QWidget* parent) : TOstraQBListView(parent) {
    setHeaderLabels({"a", "b", "c"});
    for (int c = 0; c < 3; ++c) setColumnWidth(c, 100);
    Editor = new QLineEdit(parent);
    Editor->hide();
  }
  void ShowEditors(bool visible) override { Editor->setVisible(visible); }
  void ItemSelected(QTreeWidgetItem* item, bool selected) override {
    if (!item || !selected) return ShowEditors(false);
    PlaceEditor(Editor, item, Column);
  }
  QLineEdit* Editor;
  int Column = 1;
};

TEST(OstraListView, EditorsFollowColumnsAndScrollingAndDoubleClickDeletes) {
  testing::StartDesignerTests();
  QWidget host;
  host.resize(260, 200);
  TTestListView view(&host);
  view.setGeometry(10, 10, 240, 120);
  for (int i = 0; i < 20; ++i) view.AddRow(QString::number(i), {"x", "y"});
  host.show();
  QApplication::processEvents();
  view.setCurrentItem(view.topLevelItem(0));
  ASSERT_TRUE(view.Editor->isVisibleTo(&host));
  const QRect cell = view.visualItemRect(view.topLevelItem(0));
  const QPoint cellLeft = view.viewport()->mapTo(&host, QPoint(100, cell.top()));
  EXPECT_EQ(view.Editor->geometry().left(), cellLeft.x() + 1);
  EXPECT_EQ(view.Editor->geometry().top(), cellLeft.y());
  EXPECT_EQ(view.Editor->width(), 98);
  // A wider first column moves the editor along; a column under 12 pixels
  // hides it.
  view.setColumnWidth(0, 130);
  EXPECT_EQ(view.Editor->geometry().left(), cellLeft.x() + 31);
  view.setColumnWidth(1, 10);
  EXPECT_FALSE(view.Editor->isVisibleTo(&host));
  view.setColumnWidth(1, 100);
  EXPECT_TRUE(view.Editor->isVisibleTo(&host));
  // The last column is clipped at the view's right edge, 2 pixels inside.
  view.setColumnWidth(0, 100);
  view.Column = 2;
  view.ItemSelected(view.Selected(), true);
  const int viewRight = view.viewport()->mapTo(&host, QPoint(view.viewport()->width(), 0)).x();
  ASSERT_TRUE(view.Editor->isVisibleTo(&host));
  EXPECT_EQ(view.Editor->geometry().left() - 1 + view.Editor->width() + 2, viewRight - 2);
  view.Column = 1;
  // Scrolling hides the editors until a row is selected again.
  view.verticalScrollBar()->setValue(3);
  EXPECT_FALSE(view.Editor->isVisibleTo(&host));
  view.setCurrentItem(view.topLevelItem(5));
  EXPECT_TRUE(view.Editor->isVisibleTo(&host));
  // Double-clicking deletes the selected row; with none selected nothing.
  view.DeleteSelected();
  EXPECT_EQ(view.topLevelItemCount(), 19);
  EXPECT_EQ(view.topLevelItem(5)->text(0), "6");
  view.setCurrentItem(nullptr);
  view.DeleteSelected();
  EXPECT_EQ(view.topLevelItemCount(), 19);
}

// ---- the editors over a report -------------------------------------------------------

class UserConditionForms : public testing::TDesignerFormsTest {
 protected:
  void SetUp() override {
    TDesignerFormsTest::SetUp();
    dbFile = (std::filesystem::temp_directory_path() / ("vessa-conditions-" + std::to_string(getpid()) + ".db"))
                 .string();
    std::filesystem::remove(dbFile);
    TADOConnection setup;
    setup.SetConnectionString("Driver=SQLite3;Database=" + dbFile);
    setup.Open();
    setup.Execute("CREATE TABLE orders (id INTEGER PRIMARY KEY, customer TEXT, amount INTEGER)");
    setup.Execute("INSERT INTO orders VALUES (1, 'Acme', 100), (2, 'Bolt', 70)");

    TvrPage& dialog = report->Pages.Add();
    dialog.PageType = ptDialogPage;
    auto* database = Add<TvrADODatabase>(dialog, "Database1");
    database->SetPropertyValue("DatabaseName", Variant("Driver=SQLite3;Database=" + dbFile));
    auto* orders = Add<TvrADOQuery>(dialog, "Orders");
    orders->SetPropertyValue("Database", Variant("Database1"));
    orders->SetPropertyValue("SQL", Variant("SELECT id, customer, amount FROM orders"));
    TvrPage& page = report->Pages.Add();
    user = Add<TOstraUserControl>(page, "UserControl1");
    user->SetPropertyValue("UserCanWhere", Variant(true));
    user->SetPropertyValue("UseDataSet", Variant("ReportForm._Orders"));
    where = Add<TOstraSimpleWhere>(page, "SampleWhere1");
    where->SetPropertyValue("UserControl", Variant("UserControl1"));
  }

  TOstraUserControl* user = nullptr;
  TOstraSimpleWhere* where = nullptr;
};

// A row's "..." opens the condition builder; its rows give the statement
// " where a=1 And b>2  "; cancelling the builder leaves the statement; the
// rows are read back into the object on OK.
TEST_F(UserConditionForms, ConditionListBuildsWhereStatements) {
  where->SetWheres({{" where id=1  ", "first"}});
  where->Data().SelectedCondition = 1;
  WhenShown<TfOstraWheresEditorForm>([&](TfOstraWheresEditorForm& f) {
    EXPECT_EQ(TfOstraWheresEditorForm::Instance, &f);
    ASSERT_EQ(f.ListView1->topLevelItemCount(), 1);
    f.AddB->click();
    QTreeWidgetItem* row = f.ListView1->topLevelItem(1);
    EXPECT_EQ(TOstraListView::SubItem(row, 0), QString::fromUtf8("说明信息"));
    f.ListView1->setCurrentItem(row);
    EXPECT_TRUE(f.btSet->isVisibleTo(&f));
    EXPECT_EQ(f.Edit1->text(), QString::fromUtf8("说明信息"));
    f.Edit1->setText("big orders");
    f.Edit1Exit();
    WhenShown<TfUserWheresForm>([](TfUserWheresForm& b) {
      EXPECT_EQ(b.FieldCombo->count(), 3);  // the query's fields
      EXPECT_GE(b.FieldCombo->findText("amount"), 0);
      b.AddRow();
      b.AddRow();
      auto fill = [&](int i, const char* field, const char* op, const char* value, const char* connector) {
        b.ListView1->setCurrentItem(b.ListView1->topLevelItem(i));
        EXPECT_TRUE(b.FieldCombo->isVisibleTo(&b));
        b.FieldCombo->setCurrentText(field);
        b.FieldComboExit();
        b.FiledOpCombo->setEditText(op);
        b.WhereCombo->setText(value);
        b.WhereComboExit();
        b.WhereOpCombo->setCurrentIndex(b.WhereOpCombo->findText(connector));
        b.WhereOpComboExit();
      };
      fill(0, "amount", "=", "1", "And");
      fill(1, "id", ">", "2", "");
      Snapshot(b, "condition-builder");
      b.OkB->click();
    });
    f.SetClicked();
    EXPECT_EQ(TOstraListView::SubItem(row, 1), " where amount=1 And id>2  ");
    WhenShown<TfUserWheresForm>([](TfUserWheresForm& b) {
      b.AddRow();
      b.CancelB->click();
    });
    f.SetClicked();
    EXPECT_EQ(TOstraListView::SubItem(row, 1), " where amount=1 And id>2  ");
    Snapshot(f, "condition-list");
    f.OkB->click();
  });
  Edit(*where, "Wheres");
  ASSERT_EQ(where->Data().Wheres.size(), 2u);
  EXPECT_EQ(where->Data().Wheres[1].Caption, "big orders");
  EXPECT_EQ(where->Data().Wheres[1].Clause, " where amount=1 And id>2  ");
  EXPECT_EQ(where->Data().SelectedCondition, 1);
  EXPECT_EQ(designer.Log, (std::vector<std::string>{"modified"}));
}

// The lists hold at most 21 rows; Cancel changes nothing.
TEST_F(UserConditionForms, ListsCapTheirRowsAndCancelKeepsTheObject) {
  WhenShown<TfOstraWheresEditorForm>([](TfOstraWheresEditorForm& f) {
    for (int i = 0; i < 25; ++i) f.AddB->click();
    EXPECT_EQ(f.ListView1->topLevelItemCount(), 21);
    f.CancelB->click();
  });
  Edit(*where, "Wheres");
  EXPECT_TRUE(where->Data().Wheres.empty());
  WhenShown<TfOstraWheresEditorForm>([](TfOstraWheresEditorForm& f) {
    for (int i = 0; i < 25; ++i) f.AddB->click();
    f.OkB->click();
  });
  Edit(*where, "Wheres");
  EXPECT_EQ(where->Data().Wheres.size(), 21u);
  EXPECT_EQ(where->Data().ConditionCount, 21);
}

// The sort chooser keeps one entry per field, moves the chosen ones and
// writes "Order By x,y Desc"; the sort list clears the reserved texts and
// keeps the selected sort even when the list became shorter than it.
TEST_F(UserConditionForms, SortListBuildsOrderByStatements) {
  where->SetOrderBys({{"Order By id", "", "by id"}, {"Order By amount", "", "by amount"}});
  where->Data().OrderBys[0].Reserved = "x";
  where->Data().SelectedSort = 2;
  WhenShown<TfUserOrderByForm>([&](TfUserOrderByForm& f) {
    f.ListView1->setCurrentItem(f.ListView1->topLevelItem(0));
    WhenShown<TfSetOrderByForm>([](TfSetOrderByForm& s) {
      EXPECT_EQ(Items(s.ListBox1), (QStringList{"amount", "customer", "id"}));  // sorted
      EXPECT_TRUE(s.RadioButton1->isChecked());
      s.AddChosen("id");
      s.AddChosen("customer");
      s.AddChosen("id");
      EXPECT_EQ(Items(s.ListBox2), (QStringList{"id", "customer"}));
      s.ListBox2->setCurrentRow(1);
      s.MoveUp();
      EXPECT_EQ(Items(s.ListBox2), (QStringList{"customer", "id"}));
      EXPECT_EQ(s.ListBox2->currentRow(), 0);
      s.MoveUp();  // the first stays first
      EXPECT_EQ(s.ListBox2->currentRow(), 0);
      s.RadioButton2->setChecked(true);
      Snapshot(s, "sort-chooser");
      s.OkB->click();
    });
    f.SetClicked();
    EXPECT_EQ(TOstraListView::SubItem(f.ListView1->topLevelItem(0), 1), "Order By customer,id Desc");
    f.ListView1->setCurrentItem(f.ListView1->topLevelItem(1));
    f.DeleteB->click();
    Snapshot(f, "sort-list");
    f.OkB->click();
  });
  Edit(*where, "OrderBys");
  ASSERT_EQ(where->Data().OrderBys.size(), 1u);
  EXPECT_EQ(where->Data().OrderBys[0].Clause, "Order By customer,id Desc");
  EXPECT_EQ(where->Data().OrderBys[0].Caption, "by id");
  EXPECT_EQ(where->Data().OrderBys[0].Reserved, "");
  EXPECT_EQ(where->Data().SelectedSort, 2);
}

// Without a user control the editors refuse with the message.
TEST_F(UserConditionForms, EditorsNeedAUserControlWithADataSet) {
  user->SetPropertyValue("UseDataSet", Variant(""));
  Edit(*where, "Wheres");
  ASSERT_EQ(asked->Asked.size(), 1u);
  EXPECT_EQ(asked->Asked[0].Text, LoadLocaleStr(1742));
}

// The user control's field list: a double click adds a field once, a row is
// deleted only on Yes, rows with an empty field name are dropped and at
// most 21 rows are kept.
TEST_F(UserConditionForms, UserFieldsEditor) {
  user->SetUserFields({{"id", "Number"}});
  WhenShown<TfUserWhereFieldsForm>([&](TfUserWhereFieldsForm& f) {
    EXPECT_EQ(Items(f.FieldsLB), (QStringList{"amount", "customer", "id"}));
    ASSERT_EQ(f.ValueListEditor1->rowCount(), 1);
    EXPECT_EQ(f.ValueListEditor1->item(0, 1)->text(), "Number");
    EXPECT_FALSE(f.AddField("id", ""));  // keys are unique
    emit f.FieldsLB->itemDoubleClicked(f.FieldsLB->item(0));
    EXPECT_EQ(f.ValueListEditor1->rowCount(), 2);
    EXPECT_EQ(f.ValueListEditor1->item(1, 0)->text(), "amount");
    f.ValueListEditor1->item(1, 1)->setText(QString::fromUtf8("金额"));
    EXPECT_TRUE(f.AddField("", "no field"));
    asked->Answers.push_back({IDNO, {}});
    f.AskDeleteRow(0);
    EXPECT_EQ(f.ValueListEditor1->rowCount(), 3);
    EXPECT_EQ(asked->Asked.back().Text, LoadLocaleStr(1753));
    Snapshot(f, "user-fields");
    f.OkB->click();
  });
  Edit(*user, "UserFields");
  ASSERT_EQ(user->Data().UserFields.size(), 2u);
  EXPECT_EQ(user->Data().UserFields[1].FieldName, "amount");
  EXPECT_EQ(user->Data().UserFields[1].Caption, Utf8ToCp936("金额"));
  EXPECT_EQ(user->Data().FieldCount, 2);

  WhenShown<TfUserWhereFieldsForm>([&](TfUserWhereFieldsForm& f) {
    asked->Answers.push_back({IDYES, {}});
    f.AskDeleteRow(0);
    for (int i = 0; i < 30; ++i) f.AddField("f" + IntToStr(i), {});
    EXPECT_EQ(f.ValueListEditor1->rowCount(), 21);
    f.OkB->click();
  });
  Edit(*user, "UserFields");
  EXPECT_EQ(user->Data().UserFields.size(), 21u);
  EXPECT_EQ(user->Data().UserFields[0].FieldName, "amount");
}

}  // namespace
}  // namespace vr
