// The data-source dialog over a project made by the designer program's own
// CreateProject and its real connection list: new and edit modes, the rows
// each kind shows, what OK writes (and what it leaves alone), the checks
// that keep the dialog open, and the structure button.
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <QtWidgets/QListWidget>

#include "design-forms/sources/TfCustData.h"
#include "design-forms/sources/TfNewDataSource.h"
#include "hosts/forms/TfSelDataSource.h"
#include "design-forms/tests/dialogs/DialogCase.h"
#include "platform/rtl/Files.h"

using namespace vr;
using namespace vr::testing;

namespace {

// Drives the real dialog in two ways. Some tests build the form, call LoadRecord and read its
// widgets; the others call the modal Execute and check the record it leaves. For the latter, the
// lambda given to WhenShown must be in place before the dialog opens, and it has to end by closing
// the dialog, or Execute would not return. Message boxes are collected in Asked and reported
// errors in Errors, which is how the refusals are checked. SetUp gives every test the same two
// connections.
class DataSourceDialog : public DialogCase {
 protected:
  void SetUp() override {
    DialogCase::SetUp();
    // The order counts: tests pick connections by index, with sales at 0 and hr at 1.
    AddConnection("sales", "销售库", "Driver=SQLite3;Database=" VESSA_SAMPLE_DB);
    // This database file cannot be opened. Tests choose hr and press OK all the same, so choosing
    // a connection must not depend on reaching its database.
    AddConnection("hr", "人事库", "Driver=SQLite3;Database=/nonexistent/hr.db");
  }
  // Reads the record back from the project, so the source must have been added first. The result
  // is a copy whose fields a test can set before handing it to the dialog.
  TXmlDataSourceRecord Stored(const char* name) {
    TXmlDataSourceRecord rec;
    ReadDataSourceNode(Project().FindDataSourceNode(name), rec);
    return rec;
  }
};

TEST_F(DataSourceDialog, CancelReturnsFalseAndLeavesTheRecordAsItWas) {
  AddSource("orders", "订单", "", dstSql);
  TXmlDataSourceRecord rec = Stored("orders");
  // With values in these fields, a dialog that cleared them on the way out would differ from the
  // copy taken below.
  rec.UseDataBase = "sales";
  rec.SourceDesc = "c2VsZWN0IDE=";
  const TXmlDataSourceRecord before = rec;
  WhenShown<TfNewDataSource>([](TfNewDataSource& f) {
    f.DisplayNameEdit->setText("changed");
    // Changing the kind also hides rows and empties fields, so Cancel is tested after more than a
    // plain text edit.
    f.DataSourceTypeBox->setCurrentIndex(dstCustomStructure);
    f.CancelButton->click();
  });
  EXPECT_FALSE(TfNewDataSource::Execute(*Window, rec));
  EXPECT_EQ(rec.DisplayName, before.DisplayName);
  EXPECT_EQ(rec.Type, before.Type);
  EXPECT_EQ(rec.UseDataBase, before.UseDataBase);
  EXPECT_EQ(rec.SourceDesc, before.SourceDesc);
}

TEST_F(DataSourceDialog, EditModeShowsTheRecordAndKeepsTheNameReadOnly) {
  AddSource("over", "二次查询", "", dstOverSources, "a,b");
  TXmlDataSourceRecord rec = Stored("over");
  rec.UseDataBase = "hr";
  rec.ExpandClass = "TMyClass";
  TfNewDataSource form(*Window);
  // A stored record gives the caption for editing; the empty record in the next test gives the one
  // for a new source.
  form.LoadRecord(rec);
  EXPECT_EQ(form.windowTitle().toStdString(), "修改数据源");
  EXPECT_TRUE(form.SourceNameEdit->isReadOnly());
  EXPECT_EQ(form.SourceNameEdit->text().toStdString(), "over");
  EXPECT_EQ(form.DisplayNameEdit->text().toStdString(), "二次查询");
  EXPECT_EQ(form.DataSourceTypeBox->currentIndex(), dstOverSources);
  // The record holds the connection's name, hr, while the box shows its display name. It is
  // selected even though this kind hides the row.
  EXPECT_EQ(form.ConnectionBox->currentText().toStdString(), "人事库");
  EXPECT_EQ(form.ExpandClassEdit->text().toStdString(), "TMyClass");
  EXPECT_EQ(form.ParentSourceEdit->text().toStdString(), "a,b");
  // isHidden tells the row's own state. isVisible would be false for every row here, as the form
  // has not been shown yet.
  EXPECT_TRUE(form.ConnectionRow->isHidden());
  EXPECT_FALSE(form.ParentRow->isHidden());
  form.show();
  SavePicture(form, "data-source-dialog-edit");
}

TEST_F(DataSourceDialog, EachKindShowsItsOwnRows) {
  struct Case {
    int kind;
    bool parent, structure, visibleSql, connection;
  };
  const Case cases[] = {
      {dstSql, false, false, true, true},
      {dstStoredProc, false, false, false, true},
      {dstCustomStructure, false, true, false, false},
      {dstOverSources, true, false, false, false},
  };
  TfNewDataSource form(*Window);
  form.LoadRecord(TXmlDataSourceRecord{});
  EXPECT_EQ(form.DataSourceTypeBox->count(), 4);
  EXPECT_EQ(form.DataSourceTypeBox->currentIndex(), -1);  // a new source has no kind yet
  EXPECT_EQ(form.windowTitle().toStdString(), "建立新的数据源");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // One form goes through all kinds in turn, so each step also checks that the rows of the kind
    // before it are gone: the stored procedure must hide the SQL box that dstSql had shown.
    form.DataSourceTypeBox->setCurrentIndex(c.kind);
    EXPECT_EQ(!form.ParentRow->isHidden(), c.parent);
    EXPECT_EQ(!form.StructureRow->isHidden(), c.structure);
    EXPECT_EQ(!form.VisibleSQLBox->isHidden(), c.visibleSql);
    EXPECT_EQ(!form.ConnectionRow->isHidden(), c.connection);
  }
  EXPECT_TRUE(form.ActiveBox->isChecked());
  // The box is ticked and locked, which is why the records accepted with OK in the later tests
  // come back active.
  EXPECT_FALSE(form.ActiveBox->isEnabled());
  // The connection list: the display names, in list order.
  ASSERT_EQ(form.ConnectionBox->count(), 2);
  EXPECT_EQ(form.ConnectionBox->itemText(0).toStdString(), "销售库");
  EXPECT_EQ(form.ConnectionBox->itemText(1).toStdString(), "人事库");
  form.DataSourceTypeBox->setCurrentIndex(dstSql);
  form.ConnectionBox->setCurrentIndex(0);
  form.show();
  // Lets Qt handle the pending layout and paint events before the picture is taken.
  QApplication::processEvents();
  SavePicture(form, "data-source-dialog-new-sql");
}

TEST_F(DataSourceDialog, SwitchingFromOverSourcesToSqlKeepsTheStoredParents) {
  AddSource("over", "二次查询", "", dstOverSources, "a,b");
  TXmlDataSourceRecord rec = Stored("over");
  WhenShown<TfNewDataSource>([](TfNewDataSource& f) {
    f.DataSourceTypeBox->setCurrentIndex(dstSql);
    EXPECT_TRUE(f.ParentSourceEdit->text().isEmpty());  // hiding the row empties the field
    f.ConnectionBox->setCurrentIndex(1);
    f.VisibleSQLBox->setChecked(true);
    f.OkButton->click();
  });
  ASSERT_TRUE(TfNewDataSource::Execute(*Window, rec));
  EXPECT_EQ(rec.Type, dstSql);
  // The emptied field is not written back: for the SQL kind, OK leaves the parents in the record
  // as they were. A custom structure, in the next test, clears them.
  EXPECT_EQ(rec.ParentSourceName, "a,b");
  EXPECT_EQ(rec.UseDataBase, "hr");
  EXPECT_TRUE(rec.VisibleSQL);
  EXPECT_TRUE(rec.Active);
}

TEST_F(DataSourceDialog, ACustomStructureNeedsNoConnectionAndDropsTheParents) {
  TXmlDataSourceRecord rec;
  InitDataSourceRecord(rec);
  rec.ParentSourceName = "x";  // what a caller may hand in
  rec.UseDataBase = "sales";
  WhenShown<TfNewDataSource>([](TfNewDataSource& f) {
    f.DataSourceTypeBox->setCurrentIndex(dstCustomStructure);
    f.SourceNameEdit->setText("cust");
    f.DisplayNameEdit->setText(QString::fromUtf8("客户结构"));
    f.OkButton->click();
  });
  ASSERT_TRUE(TfNewDataSource::Execute(*Window, rec));
  EXPECT_EQ(rec.SourceName, "cust");
  EXPECT_EQ(U8(rec.DisplayName), "客户结构");
  EXPECT_EQ(rec.Type, dstCustomStructure);
  // The kind has no connection row, so the sales handed in is cleared together with the parents.
  EXPECT_EQ(rec.UseDataBase, "");
  EXPECT_EQ(rec.ParentSourceName, "");
  EXPECT_TRUE(rec.Active);
}

TEST_F(DataSourceDialog, RefusedEntriesKeepTheDialogOpen) {
  AddSource("orders", "订单", "", dstSql);
  // Each case sets either message or error and leaves the other null. The loop checks that the
  // expected one came exactly once and the other not at all.
  struct Case {
    const char* what;
    int kind;
    const char* name;
    const char* display;
    int connection;
    const char* message;  // a message box, or none
    const char* error;    // a reported error, or none
  };
  // Each row breaks one rule and fills the rest properly. "Orders" clashes with the stored
  // "orders", so names are compared without regard to case. "12a" uses a custom structure, which
  // needs no connection, so that the -1 is not what gets it refused.
  const Case cases[] = {
      {"no display name", dstSql, "a", "", 0, "所有的可填写的框均必须填写", nullptr},
      {"no kind", -1, "a", "A", 0, "所有的可填写的框均必须填写", nullptr},
      {"SQL without connection", dstSql, "a", "A", -1, "所有的可填写的框均必须填写", nullptr},
      {"procedure without connection", dstStoredProc, "a", "A", -1, "所有的可填写的框均必须填写", nullptr},
      {"a name in another case", dstSql, "Orders", "A", 0, nullptr, "数据源已经存在: 数据源已经存在，请输入其他名称"},
      {"a name that is no identifier", dstCustomStructure, "12a", "A", -1, "输入的名称不合法，请输入合法英文名称！",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both lists grow over the whole test, so without clearing them the counts below would include
    // the earlier cases.
    Ui->Asked.clear();
    Errors.clear();
    TXmlDataSourceRecord rec;
    InitDataSourceRecord(rec);
    bool stayedOpen = false;
    WhenShown<TfNewDataSource>([&](TfNewDataSource& f) {
      f.DataSourceTypeBox->setCurrentIndex(c.kind);
      f.SourceNameEdit->setText(c.name);
      f.DisplayNameEdit->setText(QString::fromUtf8(c.display));
      f.ConnectionBox->setCurrentIndex(c.connection);
      f.OkButton->click();
      // Read between the two clicks: after a refused OK the form is still up, and Cancel then lets
      // Execute return.
      stayedOpen = f.isVisible();
      f.CancelButton->click();
    });
    EXPECT_FALSE(TfNewDataSource::Execute(*Window, rec));
    EXPECT_TRUE(stayedOpen);
    if (c.message) {
      ASSERT_EQ(Asked().size(), 1u);
      EXPECT_EQ(Asked()[0], c.message);
    } else {
      EXPECT_TRUE(Asked().empty());
    }
    if (c.error) {
      ASSERT_EQ(Errors.size(), 1u);
      EXPECT_EQ(Errors[0], c.error);
    } else {
      EXPECT_TRUE(Errors.empty());
    }
    // A refused OK must not have copied the typed name into the caller's record.
    EXPECT_EQ(rec.SourceName, "");
  }
}

TEST_F(DataSourceDialog, EditingSkipsTheDuplicateTest) {
  AddSource("orders", "订单", "", dstSql);
  TXmlDataSourceRecord rec = Stored("orders");
  // An SQL source without a connection is refused, so one is set here to leave the name as the
  // only possible obstacle. That name is already in the project, as it is the source's own, and
  // would count as a duplicate of itself.
  rec.UseDataBase = "sales";
  WhenShown<TfNewDataSource>([](TfNewDataSource& f) {
    f.DisplayNameEdit->setText(QString::fromUtf8("全部订单"));
    f.OkButton->click();
  });
  ASSERT_TRUE(TfNewDataSource::Execute(*Window, rec));
  EXPECT_EQ(U8(rec.DisplayName), "全部订单");
  EXPECT_EQ(rec.UseDataBase, "sales");
  EXPECT_TRUE(Errors.empty());
}

TEST_F(DataSourceDialog, TheStructureButtonWantsANameFirst) {
  TfNewDataSource form(*Window);
  form.LoadRecord(TXmlDataSourceRecord{});
  form.DataSourceTypeBox->setCurrentIndex(dstCustomStructure);
  // The name field is still empty, so the click must end in exactly one message box.
  form.StructureButton->click();
  ASSERT_EQ(Asked().size(), 1u);
  EXPECT_EQ(Asked()[0], "必须先填写数据源名称！");
  EXPECT_EQ(U8(Ui->Asked[0].Caption), "错误：");
  form.show();
  SavePicture(form, "data-source-dialog-structure");
}

TEST_F(DataSourceDialog, TheNameFieldsExitRunsTheHostsNameCheck) {
  TfNewDataSource form(*Window);
  form.LoadRecord(TXmlDataSourceRecord{});
  form.SourceNameEdit->setText("9lives");
  // setText does not send editingFinished, which comes from Return or the loss of focus, so the
  // test sends it itself. The message is the one OK gives for "12a" above.
  emit form.SourceNameEdit->editingFinished();
  ASSERT_EQ(Asked().size(), 1u);
  EXPECT_EQ(Asked()[0], "输入的名称不合法，请输入合法英文名称！");
}

TEST_F(DataSourceDialog, TheParentButtonPicksTheParentsOnTheFormsCopy) {
  AddSource("a", "甲", "", dstSql);
  AddSource("b", "乙", "", dstSql);
  TXmlDataSourceRecord rec;
  InitDataSourceRecord(rec);
  WhenShown<TfNewDataSource>([](TfNewDataSource& f) {
    f.DataSourceTypeBox->setCurrentIndex(dstOverSources);
    f.SourceNameEdit->setText("over");
    f.DisplayNameEdit->setText("over");
    // Set up before the click, because the button opens the picker and comes back only after it
    // has closed.
    WhenShown<TfSelDataSource>([](TfSelDataSource& s) {
      // Goes from the last entry to the first, so b is checked before a. The result "b,a" then
      // differs from the list order and shows which of the two orders is used.
      for (int i = s.CheckListBox1->count() - 1; i >= 0; --i) s.CheckListBox1->item(i)->setCheckState(Qt::Checked);
      s.BitBtn3->click();
    });
    f.ParentSourceButton->click();
    EXPECT_EQ(f.ParentSourceEdit->text().toStdString(), "b,a");  // in the order checked
    f.OkButton->click();
  });
  ASSERT_TRUE(TfNewDataSource::Execute(*Window, rec));
  // Only OK carries the picked parents from the form into the caller's record.
  EXPECT_EQ(rec.ParentSourceName, "b,a");
  EXPECT_EQ(rec.UseDataBase, "");
}

TEST_F(DataSourceDialog, TheStructureWrittenFromTheDialogStaysWhenTheDialogIsCancelled) {
  TXmlDataSourceRecord rec;
  InitDataSourceRecord(rec);
  WhenShown<TfNewDataSource>([](TfNewDataSource& f) {
    f.DataSourceTypeBox->setCurrentIndex(dstCustomStructure);
    // The structure button refuses to work without a name, and the file looked for at the end is
    // found by this same name.
    f.SourceNameEdit->setText("cust");
    WhenShown<TfCustData>([](TfCustData& s) {
      s.AddButton->click();
      // The inner OK writes the structure file at once, before the outer dialog is decided. A
      // caller that gets false from Execute therefore cannot take the project's files to be
      // unchanged.
      s.OkButton->click();
    });
    f.StructureButton->click();
    f.CancelButton->click();
  });
  EXPECT_FALSE(TfNewDataSource::Execute(*Window, rec));
  EXPECT_TRUE(FileExists(Project().GetDataStructureFileName("cust")));
}

}  // namespace
