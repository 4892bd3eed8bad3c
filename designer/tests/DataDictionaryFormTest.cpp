// The data dictionary window over a real report: its tree built from the
// dictionary's variable list, the value part over the report's data sets
// (with and without aliases) and the system variables, the commands on
// categories and variables, and OK and Cancel.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include "designer/tools/TvrDictForm.h"
#include "designer/dialogs/TvrExprForm.h"
#include "designer/tests/CodeEditorsTestStart.h"
#include "engine/TvrVariables.h"
#include "output/forms/TvrComboEdit.h"
#include "platform/data/TClientDataSet.h"

namespace vr {
namespace {

using testing::Sys;
using testing::WhenShown;

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

class DataDictionaryForm : public testing::TDesignerFormsTest {
 protected:
  static void SetUpTestSuite() { testing::StartCodeEditorTests(); }
  void SetUp() override {
    TDesignerFormsTest::SetUp();
    testing::AddOrdersAndItems(root);
  }

  TvrVariables& Vars() { return report->Dictionary.Variables; }

  // The list as (name, value) texts, in order.
  static std::vector<std::pair<AnsiString, AnsiString>> Entries(const TvrVariables& v) {
    std::vector<std::pair<AnsiString, AnsiString>> out;
    for (int i = 0; i < v.Count(); ++i) out.emplace_back(v.GetName(i), v.GetValue(i).AsString());
    return out;
  }

  // Runs the window on the report; `steps` act on it once it is up and end
  // it (OK or Cancel).
  int Run(std::function<void(TvrDictForm&)> steps) {
    WhenShown<TvrDictForm>(std::move(steps));
    TvrDictForm form;
    form.Report = report.get();
    return form.exec();
  }

  static QStringList Tree(const QTreeWidget* tree) {
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* c = tree->topLevelItem(i);
      out << c->text(0);
      for (int j = 0; j < c->childCount(); ++j) out << "  " + c->child(j)->text(0);
    }
    return out;
  }
  static void Select(TvrDictForm& f, int category, int variable = -1) {
    QTreeWidgetItem* c = f.VarTree->topLevelItem(category);
    f.VarTree->setCurrentItem(variable < 0 ? c : c->child(variable));
  }
};

// The tree: each blank-prefixed entry a category, the entries after it its
// variables, entries before the first category left out; the values shown
// as fields, system variables or expressions.
TEST_F(DataDictionaryForm, TreeAndValuesFromTheVariableList) {
  Vars().SetVariable("Loose", Variant("1"));
  Vars().SetVariable(Sys(" 客户"), Variant(""));
  Vars().SetVariable("Code", Variant("Orders.\"Id\""));
  Vars().SetVariable("Page", Variant("page#"));
  Vars().SetVariable(" Sums", Variant(""));
  Vars().SetVariable("Total", Variant("[Code] * 2"));
  Vars().SetVariable("Nothing", Variant(""));
  Vars().SetVariable("Stale", Variant("Gone.\"X\""));
  Run([&](TvrDictForm& f) {
    EXPECT_EQ(f.windowTitle(), U("变量定义"));
    EXPECT_EQ(Tree(f.VarTree), (QStringList{U("客户"), "  Code", "  Page", "Sums", "  Total", "  Nothing", "  Stale"}));
    EXPECT_EQ(f.VarTree->currentItem(), f.VarTree->topLevelItem(0));
    EXPECT_FALSE(f.ExprCB->isEnabled());  // a category has no value of its own
    ASSERT_EQ(f.ValCombo->count(), 3);
    EXPECT_EQ(f.ValCombo->itemText(0), "Items");  // sorted
    EXPECT_EQ(f.ValCombo->itemText(2), U("系统变量"));
    // A data field chooses its data set and field.
    Select(f, 0, 0);
    EXPECT_TRUE(f.ExprCB->isEnabled());
    EXPECT_EQ(f.ValCombo->currentText(), "Orders");
    EXPECT_EQ(f.ValList->item(0)->text(), U("[无]"));
    ASSERT_TRUE(f.ValList->currentItem());
    EXPECT_EQ(f.ValList->currentItem()->text(), "Id");
    EXPECT_FALSE(f.ExprCB->isChecked());
    // page# in any case is the first system variable.
    Select(f, 0, 1);
    EXPECT_EQ(f.ValCombo->currentIndex(), 2);
    EXPECT_EQ(f.ValList->currentRow(), 1);
    EXPECT_EQ(f.ValList->currentItem()->text(), U("页#"));
    // Any other text is an expression; a field that is gone too.
    for (int v : {0, 2}) {
      Select(f, 1, v);
      EXPECT_TRUE(f.ExprCB->isChecked());
      EXPECT_TRUE(f.ExprEdit->isEnabled());
      EXPECT_EQ(f.ValList->currentRow(), 0);
    }
    EXPECT_EQ(f.ExprEdit->text(), "Gone.\"X\"");
    Select(f, 1, 1);
    EXPECT_FALSE(f.ExprCB->isChecked());
    EXPECT_EQ(f.ExprEdit->text(), "");
    EXPECT_EQ(f.ValList->currentRow(), 0);
    testing::Snapshot(f, "data-dictionary");
    f.Button2->click();
  });
}

// With aliases the data sets and fields show as their aliases, and a value
// still finds them by the real names; choosing writes the real names.
TEST_F(DataDictionaryForm, AliasedDataSetsAndFields) {
  report->Dictionary.FieldAliases.SetVariable("Orders", Variant(Sys("订单")));
  report->Dictionary.FieldAliases.SetVariable("Orders.Id", Variant(Sys("编号")));
  Vars().SetVariable(" C", Variant(""));
  Vars().SetVariable("Code", Variant("orders.\"ID\""));
  Vars().SetVariable("Other", Variant(""));
  EXPECT_EQ(Run([&](TvrDictForm& f) {
              Select(f, 0, 0);
              EXPECT_EQ(f.ValCombo->currentText(), U("订单"));
              ASSERT_TRUE(f.ValList->currentItem());
              EXPECT_EQ(f.ValList->currentItem()->text(), U("编号"));
              Select(f, 0, 1);
              f.ValCombo->setCurrentIndex(0);
              f.ValList->setCurrentRow(1);
              EXPECT_EQ(f.Variables->GetVariable("Other").AsString(), "Orders.\"Id\"");
              f.ValList->setCurrentRow(0);  // [无]
              EXPECT_EQ(f.Variables->GetVariable("Other").AsString(), "");
              f.ValCombo->setCurrentIndex(f.ValCombo->count() - 1);
              f.ValList->setCurrentRow(8);
              f.Button1->click();
            }),
            QDialog::Accepted);
  EXPECT_EQ(Vars().GetVariable("Other").AsString(), "TOTALPAGES");
  EXPECT_EQ(report->Dictionary.FieldAliases.Count(), 2);  // written back unchanged
}

// The window carries the page control of the field aliases and the band
// data sources without ever showing it; its pages list the copies, and OK
// writes both lists back as they came in, Cancel leaves them alone.
TEST_F(DataDictionaryForm, HiddenAliasPages) {
  report->Dictionary.FieldAliases.SetVariable("Orders", Variant(Sys("订单")));
  report->Dictionary.FieldAliases.SetVariable("Orders.Id", Variant(""));
  report->Dictionary.DataSourceAliases.SetVariable("vrDataset1", Variant(Sys("明细")));
  const auto fields = Entries(report->Dictionary.FieldAliases);
  const auto sources = Entries(report->Dictionary.DataSourceAliases);
  auto rows = [](const QTableWidget* grid) {
    QStringList out;
    for (int i = 0; i < grid->rowCount(); ++i) out << grid->item(i, 0)->text() + "=" + grid->item(i, 1)->text();
    return out;
  };
  for (const bool ok : {false, true}) {
    EXPECT_EQ(Run([&](TvrDictForm& f) {
                ASSERT_TRUE(f.PageControl1);
                EXPECT_EQ(f.PageControl1->count(), 2);
                EXPECT_EQ(f.PageControl1->widget(0), f.FieldAliasesSheet);
                EXPECT_EQ(f.PageControl1->widget(1), f.DataSourcesSheet);
                EXPECT_FALSE(f.PageControl1->isVisible());
                EXPECT_EQ(rows(f.FieldAliasesGrid), (QStringList{U("Orders=订单"), "Orders.Id="}));
                EXPECT_EQ(rows(f.DataSourcesGrid), (QStringList{U("vrDataset1=明细")}));
                // The window's own change of a copy is what OK writes.
                f.FieldAliases->SetVariable("Items", Variant("I"));
                (ok ? f.Button1 : f.Button2)->click();
              }),
              ok ? QDialog::Accepted : QDialog::Rejected);
    auto expected = fields;
    if (ok) expected.emplace_back("Items", "I");
    EXPECT_EQ(Entries(report->Dictionary.FieldAliases), expected);
    EXPECT_EQ(Entries(report->Dictionary.DataSourceAliases), sources);
  }
}

// An empty dictionary shows only "[无]": New variable does nothing there and
// New category starts a normal tree; a new variable starts with 0 when its
// category is followed by another, empty in the last one.
TEST_F(DataDictionaryForm, NewCategoriesAndVariables) {
  EXPECT_EQ(Run([&](TvrDictForm& f) {
              EXPECT_EQ(Tree(f.VarTree), QStringList{U("[无]")});
              EXPECT_FALSE(f.VarTree->rootIsDecorated());
              EXPECT_FALSE(f.ExprCB->isEnabled());
              f.NewVarBtn->click();
              EXPECT_EQ(f.Variables->Count(), 0);
              f.NewCategoryBtn->click();
              f.NewCategoryBtn->click();
              EXPECT_TRUE(f.VarTree->rootIsDecorated());
              EXPECT_EQ(Tree(f.VarTree), (QStringList{"Category1", "Category2"}));
              Select(f, 0);
              f.NewVarBtn->click();  // before Category2: the value 0
              Select(f, 1);
              f.NewVarBtn->click();  // in the last category: empty
              EXPECT_EQ(Tree(f.VarTree), (QStringList{"Category1", "  Variable1", "Category2", "  Variable2"}));
              Select(f, 0, 0);
              EXPECT_TRUE(f.ExprCB->isChecked());
              EXPECT_EQ(f.ExprEdit->text(), "0");
              Select(f, 1, 0);
              EXPECT_FALSE(f.ExprCB->isChecked());
              f.Button1->click();
            }),
            QDialog::Accepted);
  EXPECT_EQ(Entries(Vars()), (std::vector<std::pair<AnsiString, AnsiString>>{
                                 {" Category1", ""}, {"Variable1", "0"}, {" Category2", ""}, {"Variable2", ""}}));
}

// The generated names take the first free number, counting on past a long
// run of taken ones rather than reusing one.
TEST_F(DataDictionaryForm, GeneratedNamesCountOnToAFreeOne) {
  Vars().SetVariable(" Category1", Variant(""));
  for (int n = 1; n <= 1001; ++n) Vars().SetVariable("Variable" + IntToStr(n), Variant(""));
  for (int n = 2; n <= 1001; ++n) Vars().SetVariable(" category" + IntToStr(n), Variant(""));
  Run([&](TvrDictForm& f) {
    f.NewCategoryBtn->click();
    Select(f, 0);
    f.NewVarBtn->click();
    EXPECT_GE(f.Variables->IndexOf(" Category1002"), 0);
    EXPECT_GE(f.Variables->IndexOf("Variable1002"), 0);
    f.Button2->click();
  });
}

// Renaming: a name another entry has (ignoring case) is refused, as is an
// empty one; changing only the case is allowed; the entry keeps its place.
TEST_F(DataDictionaryForm, Rename) {
  Vars().SetVariable(" A", Variant(""));
  Vars().SetVariable("One", Variant("1"));
  Vars().SetVariable("Two", Variant("2"));
  Vars().SetVariable(" B", Variant(""));
  struct Case {
    int category, variable;
    const char* text;
    bool accepted;
  };
  const Case cases[] = {{0, 1, "ONE", false}, {0, 1, "", false}, {0, 0, "ONE", true},
                        {0, 1, "Three", true}, {1, -1, "a", false}, {1, -1, "b", true}};
  EXPECT_EQ(Run([&](TvrDictForm& f) {
              for (const Case& c : cases) {
                Select(f, c.category, c.variable);
                QTreeWidgetItem* node = f.VarTree->currentItem();
                const QString before = node->text(0);
                node->setText(0, c.text);  // what the in-place editor commits
                EXPECT_EQ(node->text(0), c.accepted ? QString(c.text) : before) << c.text;
              }
              f.Button1->click();
            }),
            QDialog::Accepted);
  EXPECT_EQ(Entries(Vars()), (std::vector<std::pair<AnsiString, AnsiString>>{
                                 {" A", ""}, {"ONE", "1"}, {"Three", "2"}, {" b", ""}}));
}

// Deleting a category deletes its variables; the last one gone brings the
// placeholder back; Cancel leaves the dictionary as it was.
TEST_F(DataDictionaryForm, DeleteAndCancel) {
  Vars().SetVariable(" A", Variant(""));
  Vars().SetVariable("One", Variant("1"));
  Vars().SetVariable("", Variant("nameless"));
  Vars().SetVariable(" B", Variant(""));
  Vars().SetVariable("Two", Variant("2"));
  const auto before = Entries(Vars());
  EXPECT_EQ(Run([&](TvrDictForm& f) {
              Select(f, 0);
              f.DelBtn->click();
              EXPECT_EQ(Entries(*f.Variables), (std::vector<std::pair<AnsiString, AnsiString>>{{" B", ""}, {"Two", "2"}}));
              EXPECT_EQ(Tree(f.VarTree), (QStringList{"B", "  Two"}));
              Select(f, 0, 0);
              f.DelBtn->click();
              Select(f, 0);
              f.DelBtn->click();
              EXPECT_EQ(Tree(f.VarTree), QStringList{U("[无]")});
              EXPECT_FALSE(f.ExprCB->isEnabled());
              EXPECT_EQ(f.Variables->Count(), 0);
              f.Button2->click();
            }),
            QDialog::Rejected);
  EXPECT_EQ(Entries(Vars()), before);
}

// An expression typed for a variable is stored when the box is left; the
// expression builder's result goes into the box; unchecking the box clears
// the value.
TEST_F(DataDictionaryForm, ExpressionBox) {
  Vars().SetVariable(" A", Variant(""));
  Vars().SetVariable("One", Variant(""));
  Vars().SetVariable("Two", Variant(""));
  Run([&](TvrDictForm& f) {
    Select(f, 0, 0);
    f.ExprCB->setChecked(true);
    EXPECT_TRUE(f.ExprEdit->isEnabled());
    f.ExprEditEnter();
    WhenShown<TvrExprForm>([](TvrExprForm& b) {
      b.SetExprText("[Two] + 1");
      b.accept();
    });
    f.ExprEditButtonClick();
    EXPECT_EQ(f.ExprEdit->text(), "[Two] + 1");
    Select(f, 0, 1);  // leaving the node commits the pending text to its node
    EXPECT_EQ(f.Variables->GetVariable("One").AsString(), "[Two] + 1");
    EXPECT_EQ(f.Variables->GetVariable("Two").AsString(), "");
    Select(f, 0, 0);
    EXPECT_TRUE(f.ExprCB->isChecked());
    f.ExprCB->setChecked(false);
    EXPECT_EQ(f.Variables->GetVariable("One").AsString(), "");
    f.Button1->click();
  });
  EXPECT_EQ(Vars().GetVariable("One").AsString(), "");
}

// The list button hands the copy to the variable list editor and rebuilds
// the tree from what it left.
TEST_F(DataDictionaryForm, ListEditorRebuildsTheTree) {
  Vars().SetVariable(" A", Variant(""));
  auto& editor = TvrDictForm::VariableListEditor();
  editor = [](TvrVariables& v) {
    v.SetVariable(" Z", Variant(""));
    v.SetVariable("Added", Variant("1"));
    return true;
  };
  Run([&](TvrDictForm& f) {
    f.EditListBtn->click();
    EXPECT_EQ(Tree(f.VarTree), (QStringList{"A", "Z", "  Added"}));
    EXPECT_EQ(f.VarTree->currentItem(), f.VarTree->topLevelItem(0));
    f.Button2->click();
  });
  editor = nullptr;
  EXPECT_EQ(Vars().Count(), 1);
}

}  // namespace
}  // namespace vr
