// The master/detail link: the detail's own sort fields read from the SQL of
// its raw data set (outside literals and comments, double-byte characters
// kept whole), the pair dialog over the field names of the two sources'
// real data sets (queries over the sample database), and the overview's
// clear and check.
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include "design-forms/sources/TfMastDataSource.h"
#include "design-forms/tests/dialogs/DialogCase.h"
#include "hosts/forms/TfSelDataSource.h"
#include "platform/data/TADOConnection.h"
#include "platform/data/TADOQuery.h"

using namespace vr;
using namespace vr::testing;

namespace {

// Each item of the ORDER BY loses its table prefix, keeps its direction and is joined to the next
// with a semicolon: "t.code, t.name desc" becomes "CODE;NAME DESC".
TEST(DetailSortFields, AreTheOrderByItemsUpperCasedWithoutTablePrefixes) {
  struct Case {
    const char* sql;
    const char* expected;
  };
  // Most rows hold a decoy. In 'it''s order by x' the doubled quote keeps the literal open, so
  // only the later "order by y" counts and the result is "Y". A quoted name is upper-cased as well
  // but keeps its quotes and its inner space.
  const Case cases[] = {
      {"select * from t order by t.code, t.name desc", "CODE;NAME DESC"},
      {"SELECT t.*\r\nFROM t\r\nORDER BY t.code\r\n", "CODE"},
      {"select * from t", ""},
      {"select * from t where note = ' order by x'", ""},
      {"select * from t where note = 'it''s order by x' order by y", "Y"},
      {"select * from t -- order by x", ""},
      {"select * from t /* order by y */ order by z, q.w", "Z;W"},
      {"select \" order by \" from t", ""},
      {"select * from t order by \"a b\"", "\"A B\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(SqlSortFields(c.sql), c.expected);
  }
}

TEST(DetailSortFields, KeepTheBytesOfDoubleByteCharacters) {
  // Both characters end in a byte that is a lower-case ASCII letter.
  const AnsiString name = G("俛僣");
  // Checks the premise first: unless the bytes 61 and 63 really are trail bytes here, the checks
  // below prove nothing.
  ASSERT_EQ(name, "\x82\x61\x83\x63");
  // Upper-casing byte by byte would turn 61 and 63 into 41 and 43, which makes other characters of
  // them; only "desc" may change.
  EXPECT_EQ(SqlSortFields("select * from t order by t." + name + " desc"), name + " DESC");
  // Inside a literal they do not hide the ORDER BY that follows it.
  EXPECT_EQ(SqlSortFields("select * from t where a = '" + name + "' order by b"), "B");
}

// Two sources, "m" as master and "d" as detail, each with a raw query in the data module. The
// source records carry no field names; the dialogs take those from the queries, so both halves
// must exist before a dialog opens.
class MasterDetailDialog : public DialogCase {
 protected:
  void SetUp() override {
    DialogCase::SetUp();
    AddSource("m", "客户", "", dstSql);
    AddSource("d", "订单", "", dstSql);
    auto* connection = new TADOConnection(Module.get());
    connection->SetConnectionString(AnsiString("Driver=SQLite3;Database=") + VESSA_SAMPLE_DB);
    Master = RawQuery(*connection, "m", "select id, name from customers");
    // The alias gives the detail's key another name than the master's "id", so a pair written the
    // wrong way round shows up in the checks.
    Detail = RawQuery(*connection, "d", "select id as mid, customer_id from orders");
  }
  TADOQuery* RawQuery(TADOConnection& connection, const char* source, const char* sql) {
    auto* q = new TADOQuery(Module.get());
    // The name is what ties a query to its source: the prefix followed by the source's name.
    q->SetName(AnsiString(kHiddenRealPrefix) + source);
    q->SetConnection(&connection);
    q->SetSQL(sql);
    return q;
  }
  // A copy of the detail's record with its master set and no pairs yet. Only the copy is changed;
  // the node in the project still has no master.
  TXmlDataSourceRecord Detailed() {
    TXmlDataSourceRecord rec;
    ReadDataSourceNode(Project().FindDataSourceNode("d"), rec);
    rec.MastSource.MastSourceName = "m";
    return rec;
  }
  TADOQuery* Master = nullptr;
  TADOQuery* Detail = nullptr;
};

std::vector<std::string> Texts(const QListWidget* list) {
  std::vector<std::string> out;
  for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->text().toStdString());
  return out;
}

// A text that is not in the list leaves the current row as it was, so a wrong name shows up in the
// checks that follow.
void Pick(QListWidget* list, const char* text) {
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->text() == text) list->setCurrentRow(i);
}

TEST_F(MasterDetailDialog, PairsWithoutDetailSortGiveThePairsOnly) {
  TXmlDataSourceRecord rec = Detailed();
  WhenShown<TfSelectMastFieldForm>([](TfSelectMastFieldForm& f) {
    EXPECT_EQ(Texts(f.MastFieldList), (std::vector<std::string>{"id", "name"}));
    // The query selects mid before customer_id, so the list is in name order and not in the order
    // of the select.
    EXPECT_EQ(Texts(f.DetailFieldList), (std::vector<std::string>{"customer_id", "mid"}));
    // A pair needs a field from both sides: the button is off before any choice and on once both
    // lists have one.
    EXPECT_FALSE(f.AddLinkButton->isEnabled());
    Pick(f.MastFieldList, "id");
    Pick(f.DetailFieldList, "mid");
    EXPECT_TRUE(f.AddLinkButton->isEnabled());
    f.AddLinkButton->click();
    EXPECT_EQ(Texts(f.LinkList), (std::vector<std::string>{"id->mid"}));
    SavePicture(f, "link-fields");
    f.OkButton->click();
  });
  SelectLinkFields(*Window, rec);
  // The pairs are stored as two parallel lists, so the nth master field belongs to the nth detail
  // field.
  EXPECT_EQ(rec.MastSource.MastIndexName, "id");
  EXPECT_EQ(rec.MastSource.DetailIndexName, "mid");
}

TEST_F(MasterDetailDialog, TheDetailsOwnSortFollowsThePairsAndIsNotShownAgain) {
  // Set before the dialog opens, since the sort is read from the SQL of the raw query.
  Detail->SetSQL("select id as mid, note as x from orders order by x");
  TXmlDataSourceRecord rec = Detailed();
  WhenShown<TfSelectMastFieldForm>([](TfSelectMastFieldForm& f) {
    Pick(f.MastFieldList, "id");
    Pick(f.DetailFieldList, "mid");
    f.AddLinkButton->click();
    f.OkButton->click();
  });
  SelectLinkFields(*Window, rec);
  EXPECT_EQ(rec.MastSource.MastIndexName, "id");
  // One master field stands against two detail entries. What goes past the pairs is the detail's
  // own sort, here X from "order by x".
  EXPECT_EQ(rec.MastSource.DetailIndexName, "mid;X");
  // Reopened: only the pair; OK appends the current sort once more.
  WhenShown<TfSelectMastFieldForm>([](TfSelectMastFieldForm& f) {
    // The surplus X must not come back as a pair of its own; otherwise OK would store it and then
    // append the sort again, giving "mid;X;X".
    EXPECT_EQ(Texts(f.LinkList), (std::vector<std::string>{"id->mid"}));
    f.OkButton->click();
  });
  SelectLinkFields(*Window, rec);
  EXPECT_EQ(rec.MastSource.DetailIndexName, "mid;X");
}

TEST_F(MasterDetailDialog, PairsAreDeletedAndClearedAndCancelKeepsTheRecord) {
  TXmlDataSourceRecord rec = Detailed();
  rec.MastSource.MastIndexName = "id;name";
  rec.MastSource.DetailIndexName = "mid";  // shorter: the second pair has no detail
  WhenShown<TfSelectMastFieldForm>([](TfSelectMastFieldForm& f) {
    EXPECT_EQ(Texts(f.LinkList), (std::vector<std::string>{"id->mid", "name->"}));
    // Deleting needs a current row, and none is chosen when the dialog opens.
    EXPECT_FALSE(f.DeleteLinkButton->isEnabled());
    f.LinkList->setCurrentRow(0);
    f.DeleteLinkButton->click();
    EXPECT_EQ(Texts(f.LinkList), (std::vector<std::string>{"name->"}));
    f.ClearLinksButton->click();
    EXPECT_TRUE(Texts(f.LinkList).empty());
    // Both pairs are gone from the list by now, but the record is written on OK only, so it keeps
    // its old fields.
    f.CancelButton->click();
  });
  SelectLinkFields(*Window, rec);
  EXPECT_EQ(rec.MastSource.MastIndexName, "id;name");
  EXPECT_EQ(rec.MastSource.DetailIndexName, "mid");
}

TEST_F(MasterDetailDialog, AMasterThatNamesNoSourceLeavesItsListEmpty) {
  TXmlDataSourceRecord rec = Detailed();
  rec.MastSource.MastSourceName = "gone";
  WhenShown<TfSelectMastFieldForm>([](TfSelectMastFieldForm& f) {
    EXPECT_TRUE(Texts(f.MastFieldList).empty());
    // The two lists are filled independently: an unknown master does not keep the detail's two
    // fields from being shown.
    EXPECT_EQ(Texts(f.DetailFieldList).size(), 2u);
    f.CancelButton->click();
  });
  SelectLinkFields(*Window, rec);
}

TEST_F(MasterDetailDialog, ClearingTheLinkThenOkEmptiesTheThreeFields) {
  TXmlDataSourceRecord rec = Detailed();
  rec.MastSource.MastIndexName = "id";
  rec.MastSource.DetailIndexName = "mid";
  WhenShown<TfMastDataSource>([](TfMastDataSource& f) {
    EXPECT_EQ(f.MastSourceEdit->text().toStdString(), "m");
    EXPECT_EQ(f.MastFieldsEdit->text().toStdString(), "id");
    EXPECT_EQ(f.DetailFieldsEdit->text().toStdString(), "mid");
    SavePicture(f, "master-data-source");
    f.ClearLinkButton->click();
    // No master and no fields together are a valid setting, so OK accepts them; a master without
    // fields is what gets refused.
    f.OkButton->click();
  });
  ASSERT_TRUE(TfMastDataSource::Execute(*Window, rec));
  EXPECT_EQ(rec.MastSource.MastSourceName, "");
  EXPECT_EQ(rec.MastSource.MastIndexName, "");
  EXPECT_EQ(rec.MastSource.DetailIndexName, "");
}

TEST_F(MasterDetailDialog, AMasterWithoutFieldsIsRefused) {
  TXmlDataSourceRecord rec = Detailed();
  bool stayedOpen = false;
  WhenShown<TfMastDataSource>([&](TfMastDataSource& f) {
    f.OkButton->click();
    // The click is handled before it returns, so a dialog still visible here is one that OK
    // refused to close.
    stayedOpen = f.isVisible();
    // Ends the modal loop, without which Execute would not return until the timeout.
    f.CancelButton->click();
  });
  EXPECT_FALSE(TfMastDataSource::Execute(*Window, rec));
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_EQ(Errors[0], "主从关系: 主从关系设置错误！\n\n请检查你的设置！");
}

TEST_F(MasterDetailDialog, TheOverviewPicksTheMasterAndThePairs) {
  TXmlDataSourceRecord rec;
  ReadDataSourceNode(Project().FindDataSourceNode("d"), rec);
  WhenShown<TfMastDataSource>([](TfMastDataSource& f) {
    // The inner step has to be queued before the click, because the click does not return until
    // the inner dialog has closed. The outer step then goes on with the result already in the
    // edit.
    WhenShown<TfSelDataSource>([](TfSelDataSource& s) {
      for (int i = 0; i < s.CheckListBox1->count(); ++i)
        if (s.CheckListBox1->item(i)->text() == QString::fromUtf8("客户"))
          s.CheckListBox1->item(i)->setCheckState(Qt::Checked);
      s.BitBtn3->click();
    });
    f.MastSourceButton->click();
    // The source was picked by its display name, but the link holds its source name.
    EXPECT_EQ(f.MastSourceEdit->text().toStdString(), "m");
    WhenShown<TfSelectMastFieldForm>([](TfSelectMastFieldForm& s) {
      Pick(s.MastFieldList, "id");
      Pick(s.DetailFieldList, "customer_id");
      s.AddLinkButton->click();
      s.OkButton->click();
    });
    f.LinkFieldsButton->click();
    f.OkButton->click();
  });
  ASSERT_TRUE(TfMastDataSource::Execute(*Window, rec));
  EXPECT_EQ(rec.MastSource.MastSourceName, "m");
  EXPECT_EQ(rec.MastSource.MastIndexName, "id");
  EXPECT_EQ(rec.MastSource.DetailIndexName, "customer_id");
}

}  // namespace
