// The data dictionary and the binding dialog inside a real designer window:
// variables defined in the dictionary are saved with the template and come
// back when it is designed again; a binding written by its own OK is an undo
// step of the designer and marks the report modified, also when the submit
// dialog is then cancelled.
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <unistd.h>

#include "designer/tools/TvrDictForm.h"
#include "designer/host/TvrSubmitForm.h"
#include "designer/tests/DesignerWindowTestStart.h"
#include "engine/TvrEditorRegistry.h"
#include "engine/TvrVariables.h"
#include "output/forms/TvrComboEdit.h"
#include "platform/rtl/ModalResult.h"

namespace vr {
namespace {

using testing::WhenShown;

class DesignerDictionary : public testing::TDesignerWindowTest {
 protected:
  void TearDown() override {
    testing::TDesignerWindowTest::TearDown();
    if (!file_.empty()) std::filesystem::remove(file_);
  }
  std::string file_;
};

// What the designer's variables command does: the dictionary on the report,
// and on OK the report marked modified.
void DefineVariables(TDesignerForm& designer, std::function<void(TvrDictForm&)> steps) {
  WhenShown<TvrDictForm>(std::move(steps));
  TvrDictForm dict(&designer);
  dict.Report = designer.Report();
  if (dict.exec() == QDialog::Accepted) designer.SetModified(true);
}

// Types a name into the tree's in-place editor and presses Enter, as a user
// names a new node.
void TypeName(QTreeWidget* tree, const char* name) {
  auto* editor = qobject_cast<QLineEdit*>(tree->indexWidget(tree->currentIndex()));
  ASSERT_TRUE(editor) << "no in-place editor for " << name;
  editor->selectAll();
  QTest::keyClicks(editor, QString::fromUtf8(name));
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();  // the view commits the editor on its next turn
  EXPECT_EQ(tree->currentItem()->text(0), QString::fromUtf8(name));
}

// Two variables in two categories, defined in the designer, saved, and read
// back by the next design run of the saved template.
TEST_F(DesignerDictionary, VariablesKeptAcrossSaveAndDesignAgain) {
  TvrEditorRegistration designerClass;
  RegisterDesignerForm(designerClass);
  file_ = (std::filesystem::temp_directory_path() / ("vessa-dictionary-" + std::to_string(getpid()) + ".lrf")).string();
  Memo("Memo1", 20, 20, 120, 24);
  report->FileName = file_;
  QTimer::singleShot(0, [&] {
    TDesignerForm* f = CurDesignerForm();
    ASSERT_TRUE(f);
    DefineVariables(*f, [](TvrDictForm& d) {
      d.NewCategoryBtn->click();
      TypeName(d.VarTree, "Sales");
      d.NewVarBtn->click();
      TypeName(d.VarTree, "Total");
      d.ExprCB->setChecked(true);
      d.ExprEditEnter();
      d.ExprEdit->setText("[Memo1] * 2");
      d.ExprEditExit();
      d.NewCategoryBtn->click();
      TypeName(d.VarTree, "Dates");
      d.NewVarBtn->click();
      d.ValCombo->setCurrentIndex(d.ValCombo->count() - 1);  // the system variables
      d.ValList->setCurrentRow(2);                             // 日期
      testing::Snapshot(d, "designer-dictionary");
      d.Button1->click();
    });
    EXPECT_TRUE(f->IsModified());
    EXPECT_TRUE(f->grab().save(QString::fromStdString(testing::ShotPath("designer-after-dictionary")), "PNG"));
    f->FileBtn3Click();
    EXPECT_TRUE(f->LastSaveOK);
    f->ExitBClick();
  });
  report->DesignReport();
  ASSERT_TRUE(std::filesystem::exists(file_));

  TDataModule owner;
  TvrReport again(&owner);
  ASSERT_TRUE(again.LoadFromFile(file_));
  Engine().CurReport = &again;
  const TvrVariables& vars = again.Dictionary.Variables;
  ASSERT_EQ(vars.Count(), 4);
  EXPECT_EQ(vars.GetName(0), " Sales");
  EXPECT_EQ(vars.GetName(1), "Total");
  EXPECT_EQ(vars.GetValue(1).AsString(), "[Memo1] * 2");
  EXPECT_EQ(vars.GetName(2), " Dates");
  EXPECT_EQ(vars.GetName(3), "Variable1");
  EXPECT_EQ(vars.GetValue(3).AsString(), "DATE");
  QStringList shown;
  QTimer::singleShot(0, [&] {
    TDesignerForm* f = CurDesignerForm();
    ASSERT_TRUE(f);
    DefineVariables(*f, [&](TvrDictForm& d) {
      for (int i = 0; i < d.VarTree->topLevelItemCount(); ++i) {
        shown << d.VarTree->topLevelItem(i)->text(0);
        for (int j = 0; j < d.VarTree->topLevelItem(i)->childCount(); ++j)
          shown << d.VarTree->topLevelItem(i)->child(j)->text(0);
      }
      d.Button2->click();
    });
    EXPECT_FALSE(f->IsModified());
    f->ExitBClick();
  });
  again.DesignReport();
  EXPECT_EQ(shown, (QStringList{"Sales", "Total", "Dates", "Variable1"}));
  Engine().CurReport = report.get();
}

// The binding's OK records the selected object for undo and marks the
// report modified before the submit dialog's Cancel; undo brings the old
// binding back.
TEST_F(DesignerDictionary, BindingIsAnUndoStepThatSurvivesCancel) {
  TvrMemoView* memo = Memo("Memo1", 20, 20, 120, 24);
  memo->OnlineWrite.DataType = owChoice;
  memo->OnlineWrite.Bound = 1;
  memo->OnlineWrite.Items = {{"1", "one"}};
  TDesignerForm& f = Open();
  Select({memo});
  ASSERT_FALSE(f.IsModified());
  ASSERT_EQ(f.UndoCount(), 0);
  WhenShown<TvrSubmitForm>([&](TvrSubmitForm& s) {
    WhenShown<TvrBindsForm>([](TvrBindsForm& b) {
      b.SpeedButton1->click();
      b.ValueListEditor1->item(1, 0)->setText("two");
      b.Button3->click();
    });
    s.BitBtn1Click();
    s.Button4->click();
  });
  TvrSubmitForm submit;
  submit.View = memo;
  EXPECT_FALSE(submit.Execute());
  EXPECT_EQ(memo->OnlineWrite.Items.size(), 2u);
  EXPECT_TRUE(f.IsModified());
  ASSERT_EQ(f.UndoCount(), 1);
  f.UndoBClick();
  TvrView* restored = page->ObjectList[0];
  ASSERT_EQ(restored->Name, "Memo1");
  EXPECT_EQ(static_cast<TvrMemoView*>(restored)->OnlineWrite.Items.size(), 1u);
}

}  // namespace
}  // namespace vr
