// The submit settings and binding dialogs on a real text object, the
// binding's lists over the report's data sets.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include "designer/dialogs/TvrExprForm.h"
#include "designer/host/TvrSubmitForm.h"
#include "designer/tests/CodeEditorsTestStart.h"
#include "engine/TvrMemoView.h"
#include "output/forms/TvrComboEdit.h"
#include "platform/data/TClientDataSet.h"

namespace vr {
namespace {

using testing::Sys;
using testing::WhenShown;

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

class SubmitForm : public testing::TDesignerFormsTest {
 protected:
  static void SetUpTestSuite() { testing::StartCodeEditorTests(); }
  void SetUp() override {
    TDesignerFormsTest::SetUp();
    testing::AddOrdersAndItems(root);
    TvrPage& page = report->Pages.Add();
    memo = Add<TvrMemoView>(page, "Memo1");
  }

  // Runs the submit dialog on the object; `steps` end it.
  bool Run(std::function<void(TvrSubmitForm&)> steps) {
    WhenShown<TvrSubmitForm>(std::move(steps));
    TvrSubmitForm form;
    form.View = memo;
    return form.Execute();
  }

  TvrMemoView* memo = nullptr;
};

// The value type: the binding button is enabled exactly for a choice, at
// once when the type changes.
TEST_F(SubmitForm, BindingButtonFollowsTheType) {
  for (uint8_t type : {0, 1, 2, 3}) {
    memo->OnlineWrite.DataType = type;
    EXPECT_FALSE(Run([&](TvrSubmitForm& f) {
      EXPECT_EQ(f.ComboBox1->count(), 4);
      EXPECT_EQ(f.ComboBox1->currentIndex(), type);
      EXPECT_EQ(f.BitBtn1->isEnabled(), type == owChoice) << int(type);
      f.ComboBox1->setCurrentIndex(3);
      EXPECT_TRUE(f.BitBtn1->isEnabled());
      f.ComboBox1->setCurrentIndex(1);
      EXPECT_FALSE(f.BitBtn1->isEnabled());
      f.Button4->click();
    }));
    EXPECT_EQ(memo->OnlineWrite.DataType, type);
  }
}

// OK writes the settings; a submitted value with no name takes the
// object's name; Cancel writes nothing.
TEST_F(SubmitForm, OkWritesAndCancelKeeps) {
  memo->SubmitInfo.ValueName = "";
  EXPECT_TRUE(Run([](TvrSubmitForm& f) {
    EXPECT_EQ(f.windowTitle(), U("参数设置"));
    EXPECT_EQ(f.ComboBox1->itemText(3), U("选择"));
    f.CheckBox1->setChecked(true);
    f.CheckBox2->setChecked(true);
    WhenShown<TvrExprForm>([](TvrExprForm& b) {
      b.SetExprText("[Orders.\"Id\"]");
      b.accept();
    });
    f.Edit1ButtonClick();
    f.ComboBox1->setCurrentIndex(2);
    testing::Snapshot(f, "submit-settings");
    f.Button3->click();
  }));
  EXPECT_EQ(memo->SubmitInfo.Enabled, 1);
  EXPECT_EQ(memo->SubmitInfo.ValueKey, "[Orders.\"Id\"]");
  EXPECT_EQ(memo->SubmitInfo.ValueName, "Memo1");
  EXPECT_EQ(memo->OnlineWrite.Enabled, 1);
  EXPECT_EQ(memo->OnlineWrite.DataType, 2);
  const TOstraSubmitInfo submit = memo->SubmitInfo;
  const TOnlineWriteInfo edit = memo->OnlineWrite;
  EXPECT_FALSE(Run([](TvrSubmitForm& f) {
    f.CheckBox1->setChecked(false);
    f.Edit2->setText("other");
    f.ComboBox1->setCurrentIndex(0);
    f.Button4->click();
  }));
  EXPECT_EQ(memo->SubmitInfo, submit);
  EXPECT_EQ(memo->OnlineWrite, edit);
  EXPECT_TRUE(designer.Log.empty());
}

// The binding dialog shows the stored data set, its fields and the stored
// fields chosen; switched to the typed list its OK keeps the names chosen
// on the hidden page and writes the rows; that is in the object at once,
// recorded as a change and marked modified, and stays when the submit
// dialog is then cancelled.
TEST_F(SubmitForm, BindingWritesAtOnceAndSurvivesCancel) {
  TOnlineWriteInfo& w = memo->OnlineWrite;
  w.DataType = owChoice;
  w.DataSource = "orders";
  w.ValueField = "ID";
  w.DisplayField = Sys("名称");
  w.Items = {{"1", "one"}};
  designer.State = [&] { return std::to_string(memo->OnlineWrite.Items.size()); };
  EXPECT_FALSE(Run([&](TvrSubmitForm& f) {
    ASSERT_TRUE(f.BitBtn1->isEnabled());
    WhenShown<TvrBindsForm>([](TvrBindsForm& b) {
      EXPECT_EQ(b.windowTitle(), U("数据绑定"));
      EXPECT_TRUE(b.RadioButton1->isChecked());
      EXPECT_TRUE(b.GroupBox1->isVisibleTo(&b));
      EXPECT_FALSE(b.GroupBox2->isVisibleTo(&b));
      EXPECT_EQ(b.ComboBox2->count(), 2);
      EXPECT_EQ(b.ComboBox2->itemText(0), "Items");  // sorted
      EXPECT_EQ(b.ComboBox2->currentText(), "Orders");
      EXPECT_EQ(b.ComboBox3->count(), 2);
      EXPECT_EQ(b.ComboBox3->currentText(), "Id");
      EXPECT_EQ(b.ComboBox4->currentText(), U("名称"));
      ASSERT_EQ(b.ValueListEditor1->rowCount(), 1);
      EXPECT_EQ(b.ValueListEditor1->item(0, 0)->text(), "one");
      EXPECT_EQ(b.ValueListEditor1->item(0, 1)->text(), "1");
      testing::Snapshot(b, "binding-data-set");
      b.RadioButton2->setChecked(true);
      EXPECT_FALSE(b.GroupBox1->isVisibleTo(&b));
      EXPECT_TRUE(b.GroupBox2->isVisibleTo(&b));
      b.SpeedButton1->click();
      b.ValueListEditor1->item(1, 0)->setText(U("二"));
      b.ValueListEditor1->item(1, 1)->setText("2");
      b.SpeedButton1->click();  // an empty row is stored as it is
      testing::Snapshot(b, "binding-typed-list");
      b.Button3->click();
    });
    f.BitBtn1Click();
    EXPECT_EQ(memo->OnlineWrite.Bound, 1);
    f.Button4->click();
  }));
  EXPECT_EQ(w.Bound, 1);
  EXPECT_EQ(w.DataSource, "Orders");
  EXPECT_EQ(w.ValueField, "Id");
  EXPECT_EQ(w.DisplayField, Sys("名称"));
  ASSERT_EQ(w.Items.size(), 3u);
  EXPECT_EQ(w.Items[0], (TOnlineWriteParam{"1", "one"}));
  EXPECT_EQ(w.Items[1], (TOnlineWriteParam{"2", Sys("二")}));
  EXPECT_EQ(w.Items[2], (TOnlineWriteParam{"", ""}));
  // The undo step was taken before the write.
  EXPECT_EQ(designer.Log, (std::vector<std::string>{"before:1", "modified", "after:3"}));
}

// With the data-set kind chosen, OK needs a data set, a field and a display
// field: a stored name the report no longer has shows as no choice, and OK
// then says so and keeps the dialog open; Cancel writes nothing.
TEST_F(SubmitForm, BindingNeedsTheFieldsOfADataSet) {
  memo->OnlineWrite.DataType = owChoice;
  memo->OnlineWrite.DataSource = "Orders";
  memo->OnlineWrite.ValueField = "Gone";
  memo->OnlineWrite.DisplayField = "Id";
  const TOnlineWriteInfo before = memo->OnlineWrite;
  EXPECT_FALSE(Run([&](TvrSubmitForm& f) {
    WhenShown<TvrBindsForm>([&](TvrBindsForm& b) {
      EXPECT_EQ(b.ComboBox3->currentIndex(), -1);
      b.Button3->click();
      EXPECT_TRUE(b.isVisible());
      ASSERT_EQ(asked->Asked.size(), 1u);
      EXPECT_EQ(asked->Asked[0].Text, Sys("选择类型选择了数据源必须指定字段和显示字段"));
      b.SpeedButton1->click();
      b.Button4->click();
    });
    f.BitBtn1Click();
    f.Button4->click();
  }));
  EXPECT_EQ(memo->OnlineWrite, before);
  EXPECT_TRUE(designer.Log.empty());
}

}  // namespace
}  // namespace vr
