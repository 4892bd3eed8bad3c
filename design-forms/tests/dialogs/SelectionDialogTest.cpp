// The data-source selection in its three uses, through the dialog's real
// tree (filled by the host) and check list: the report's sources, the
// parents of an SQL over other sources (never the source itself) and the
// master of a data source (the first one checked).
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include "design-forms/sources/DataSourceSelection.h"
#include "design-forms/tests/dialogs/DialogCase.h"
#include "hosts/forms/TfSelDataSource.h"

using namespace vr;
using namespace vr::testing;

namespace {

// Drives the data-source selection dialog over five sources declared in SetUp, two directly in the
// section and three in the folders "B" and "b". Each test hands WhenShown a handler before it
// calls the Select function, because the handler works on the dialog while that call is still
// running. BitBtn3 confirms and BitBtn4 cancels. Afterwards the test checks the result of the call
// and the record or report info it passed in.
class SelectionDialog : public DialogCase {
 protected:
  void SetUp() override {
    DialogCase::SetUp();
    AddSource("a", "甲", "", dstSql);
    AddSource("b", "乙", "", dstSql);
    AddSource("x", "本身", "B", dstOverSources, "a,b");
    AddSource("c", "丙", "B", dstSql);
    AddSource("d", "丁", "b", dstSql);  // a folder that differs in case only
  }
  // The record is the test's own copy, so changing it, for example its parent list, leaves the
  // project's node as SetUp made it.
  TXmlDataSourceRecord Stored(const char* name) {
    TXmlDataSourceRecord rec;
    ReadDataSourceNode(Project().FindDataSourceNode(name), rec);
    return rec;
  }
};

// One string per line in list order, with "+" after a checked one: a checked 甲 becomes "甲+". One
// comparison thus covers captions, order and check marks.
std::vector<std::string> Lines(const TfSelDataSource& f) {
  std::vector<std::string> out;
  for (int i = 0; i < f.CheckListBox1->count(); ++i) {
    const QListWidgetItem* item = f.CheckListBox1->item(i);
    out.push_back(item->text().toStdString() + (item->checkState() == Qt::Checked ? "+" : ""));
  }
  return out;
}

// Shows the folder of that caption (the section when none).
void ShowFolder(TfSelDataSource& f, const char* caption) {
  QTreeWidgetItem* section = f.DataSourceTreeView->topLevelItem(0);
  if (!caption) {
    f.DataSourceTreeView->setCurrentItem(section);
    return;
  }
  // Captions are compared exactly, so "B" and "b" are two folders here. A caption that matches
  // nothing leaves the current folder as it was.
  for (int i = 0; i < section->childCount(); ++i)
    if (section->child(i)->text(0) == QString::fromUtf8(caption)) f.DataSourceTreeView->setCurrentItem(section->child(i));
}

void Check(TfSelDataSource& f, const char* line) {
  for (int i = 0; i < f.CheckListBox1->count(); ++i)
    if (f.CheckListBox1->item(i)->text() == QString::fromUtf8(line)) f.CheckListBox1->item(i)->setCheckState(Qt::Checked);
}

TEST_F(SelectionDialog, ReportSourcesDropANameThatNamesNoSource) {
  TXmlReportInfo info;
  InitReportInfo(info);
  info.UseSources = {"a", "gone"};
  WhenShown<TfSelDataSource>([](TfSelDataSource& f) {
    EXPECT_EQ(Lines(f), (std::vector<std::string>{"甲+", "乙"}));
    SavePicture(f, "selection-report-sources");
    f.BitBtn3->click();
  });
  ASSERT_TRUE(SelectReportSources(*Window, info));
  EXPECT_EQ(info.UseSources, (std::vector<AnsiString>{"a"}));
  EXPECT_EQ(info.UseSourceCount(), 1);
}

TEST_F(SelectionDialog, ParentsNeverListOrReturnTheSourceItself) {
  TXmlDataSourceRecord rec = Stored("x");
  rec.ParentSourceName = "a,x,b";  // a stored list naming the source itself
  WhenShown<TfSelDataSource>([](TfSelDataSource& f) {
    EXPECT_EQ(Lines(f), (std::vector<std::string>{"甲+", "乙+"}));
    ShowFolder(f, "B");
    EXPECT_EQ(Lines(f), (std::vector<std::string>{"丙"}));  // x stands in this folder too
    Check(f, "丙");
    ShowFolder(f, nullptr);
    // Back in the section the list holds only its own lines, yet the check given to 丙 in the other
    // folder is kept and returns below as "c".
    EXPECT_EQ(Lines(f), (std::vector<std::string>{"甲+", "乙+"}));
    f.BitBtn3->click();
  });
  ASSERT_TRUE(SelectParentSources(*Window, rec));
  // The parents already stored come first and the newly checked one last; x is gone from the list.
  EXPECT_EQ(rec.ParentSourceName, "a,b,c");
}

TEST_F(SelectionDialog, ParentsCancelledLeaveTheRecord) {
  TXmlDataSourceRecord rec = Stored("x");
  WhenShown<TfSelDataSource>([](TfSelDataSource& f) {
    ShowFolder(f, "B");
    Check(f, "丙");
    f.BitBtn4->click();
  });
  EXPECT_FALSE(SelectParentSources(*Window, rec));
  // The check on 丙 was made before BitBtn4, so this shows that cancelling discards it.
  EXPECT_EQ(rec.ParentSourceName, "a,b");
}

TEST_F(SelectionDialog, AFolderThatDiffersInCaseOnlyListsItsOwnSources) {
  TXmlDataSourceRecord rec = Stored("x");
  WhenShown<TfSelDataSource>([](TfSelDataSource& f) {
    ShowFolder(f, "b");
    EXPECT_EQ(Lines(f), (std::vector<std::string>{"丁"}));
    ShowFolder(f, "B");
    EXPECT_EQ(Lines(f), (std::vector<std::string>{"丙"}));
    f.BitBtn4->click();
  });
  EXPECT_FALSE(SelectParentSources(*Window, rec));
}

TEST_F(SelectionDialog, TheMasterIsTheFirstChecked) {
  TXmlDataSourceRecord rec = Stored("c");
  WhenShown<TfSelDataSource>([](TfSelDataSource& f) {
    Check(f, "乙");
    // 甲 stands above 乙 in the list but is checked second. The result "b" shows that the order of
    // checking counts, not the order of the lines.
    Check(f, "甲");
    f.BitBtn3->click();
  });
  ASSERT_TRUE(SelectMasterSource(*Window, rec));
  EXPECT_EQ(rec.MastSource.MastSourceName, "b");
}

TEST_F(SelectionDialog, TheSourceItselfAsMasterChangesNothing) {
  TXmlDataSourceRecord rec = Stored("a");
  rec.MastSource.MastSourceName = "gone";  // names no source: dropped
  WhenShown<TfSelDataSource>([](TfSelDataSource& f) {
    EXPECT_EQ(Lines(f), (std::vector<std::string>{"甲", "乙"}));
    Check(f, "甲");
    Check(f, "乙");
    f.BitBtn3->click();
  });
  // The source itself was checked first, so it is the choice. 乙, checked after it, does not take
  // its place, and the call still returns true while the record keeps its old master.
  EXPECT_TRUE(SelectMasterSource(*Window, rec));
  EXPECT_EQ(rec.MastSource.MastSourceName, "gone");
}

}  // namespace
