// The automatic table report over SQLite tables through the ODBC layer: the
// header, the cells and the footer aggregates land in the prepared pages;
// the row events of the walk, the aggregates over no rows, the fitting of a table of no width, tables of
// more columns than a fixed table would hold, the percent checks and the
// choice of orientation.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPreview.h"
#include "engine/TvrReport.h"
#include "output/TvrPrintTable.h"
#include "platform/data/TADOConnection.h"
#include "platform/data/TADOQuery.h"
#include "platform/data/tests/ScratchDatabase.h"
#include "platform/rtl/Files.h"

namespace vr {
namespace {

class PrintTable : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartEngine(); }
  void SetUp() override {
    file = AnsiString("/tmp/print-table-") + IntToStr(getpid()) + ".db";
    conn = testing::OpenFreshDatabase(owner, file);
  }
  void TearDown() override {
    owner.DestroyComponents();
    DeleteFile(file);
  }
  TADOQuery& Query(const AnsiString& sql) {
    auto* q = new TADOQuery(&owner);
    q->SetConnection(conn);
    q->SetSQL(sql);
    q->Open();
    return *q;
  }
  // Every text the built pages print, in page order.
  static std::vector<AnsiString> Printed(TvrReport& report) {
    std::vector<AnsiString> out;
    TvrEMFPages& pages = *report.EMFPages;
    for (int p = 0; p < pages.Count(); ++p) {
      pages.BuildPage(p);
      for (auto& v : pages.Pages(p).Page->Objects)
        if (auto* m = dynamic_cast<TvrMemoView*>(v.get())) {
          AnsiString s;
          for (int i = 0; i < m->Memo.Count(); ++i) s += m->Memo[i];
          out.push_back(s);
        }
      pages.Pages(p).Page.reset();
    }
    return out;
  }
  static bool Has(const std::vector<AnsiString>& texts, const AnsiString& t) {
    return std::find(texts.begin(), texts.end(), t) != texts.end();
  }

  TComponent owner;
  TADOConnection* conn = nullptr;
  AnsiString file;
};

TEST_F(PrintTable, PrintsHeaderCellsAndFooterAggregates) {
  conn->Execute("CREATE TABLE items (name TEXT, qty INTEGER, price REAL, weight REAL, rating REAL)");
  conn->Execute("INSERT INTO items VALUES ('pen', 3, 2.5, 10, 4), ('lamp', 1, 40, 900, 2), ('cable', 6, 7.25, 50, 3)");
  TvrPrintTable table;
  table.DataSet = &Query("SELECT * FROM items");
  table.PrintOptions |= vrpoFooter;
  for (const char* line : {"qty=sum", "price=MIN", "weight=Max", "rating=avg"}) table.AggregateFields.Add(line);
  table.BuildReport();
  ASSERT_TRUE(table.InnerReport().PrepareReport());
  const std::vector<AnsiString> t = Printed(table.InnerReport());
  for (const char* expected : {"name", "qty", "price", "pen", "lamp", "cable", "40", "7.25",
                               "10",     // qty: the sum
                               "2.5",    // price: the smallest
                               "900",    // weight: the largest
                               "3"})     // rating: the average
    EXPECT_TRUE(Has(t, expected)) << expected;
  EXPECT_EQ(table.FooterText(0), "");  // no aggregate: an empty footer
  EXPECT_EQ(table.FooterText(1), "10");
  EXPECT_EQ(table.FooterText(2), "2.5");
  EXPECT_EQ(table.FooterText(3), "900");
  EXPECT_EQ(table.FooterText(4), "3");
  // Each column is at least as wide as its widest text.
  for (int w : table.Widths()) EXPECT_GT(w, 8);
}

// The component's row events reach the walk over its data set; the end
// handler can stop the table early.
TEST_F(PrintTable, RowEventsFollowTheWalkAndTheEndHandlerStopsIt) {
  conn->Execute("CREATE TABLE items (name TEXT)");
  conn->Execute("INSERT INTO items VALUES ('pen'), ('lamp'), ('cable'), ('desk')");
  TvrPrintTable table;
  table.DataSet = &Query("SELECT * FROM items");
  int firsts = 0, nexts = 0;
  table.OnFirst = [&](TObject*) { ++firsts; };
  table.OnNext = [&](TObject*) { ++nexts; };
  table.OnCheckEOF = [&](TObject*, bool& eof) { eof = eof || nexts >= 2; };
  table.BuildReport();
  ASSERT_TRUE(table.InnerReport().PrepareReport());
  const std::vector<AnsiString> t = Printed(table.InnerReport());
  EXPECT_GE(firsts, 1);
  EXPECT_TRUE(Has(t, "pen"));
  EXPECT_TRUE(Has(t, "lamp"));
  EXPECT_FALSE(Has(t, "desk"));  // the handler ended the walk
}

TEST_F(PrintTable, AggregatesOverNoRowsShowNoAverageMinimumOrMaximum) {
  conn->Execute("CREATE TABLE items (qty INTEGER, price REAL, weight REAL, rating REAL, n INTEGER)");
  TvrPrintTable table;
  table.DataSet = &Query("SELECT * FROM items");
  table.PrintOptions |= vrpoFooter;
  for (const char* line : {"qty=SUM", "price=MIN", "weight=MAX", "rating=AVG", "n=COUNT"}) table.AggregateFields.Add(line);
  table.BuildReport();
  ASSERT_TRUE(table.InnerReport().PrepareReport());
  EXPECT_EQ(table.FooterText(0), "0");
  EXPECT_EQ(table.FooterText(1), "");
  EXPECT_EQ(table.FooterText(2), "");
  EXPECT_EQ(table.FooterText(3), "");
  EXPECT_EQ(table.FooterText(4), "0");
}

TEST_F(PrintTable, MoreColumnsThanAFixedTableHeld) {
  AnsiString create = "CREATE TABLE wide (", insert = "INSERT INTO wide VALUES (";
  for (int i = 1; i <= 300; ++i) {
    create += (i > 1 ? ", c" : "c") + IntToStr(i) + " INTEGER";
    insert += (i > 1 ? ", " : "") + IntToStr(i * 7);
  }
  conn->Execute(create + ")");
  conn->Execute(insert + ")");
  TvrPrintTable table;
  table.DataSet = &Query("SELECT * FROM wide");
  table.AggregateFields.Add("c300=SUM");
  table.PrintOptions |= vrpoFooter;
  table.BuildReport();
  ASSERT_EQ(table.Widths().size(), 300u);
  EXPECT_EQ(table.FooterText(299), "2100");
  ASSERT_TRUE(table.InnerReport().PrepareReport());
  const std::vector<AnsiString> t = Printed(table.InnerReport());
  EXPECT_TRUE(Has(t, "c300"));
  EXPECT_TRUE(Has(t, "2093"));  // c299
}

TEST_F(PrintTable, FittingSkipsATableOfNoWidthAndNeverGoesBelowZero) {
  conn->Execute("CREATE TABLE items (a TEXT, b TEXT)");
  conn->Execute("INSERT INTO items VALUES ('x', 'y')");
  TvrPrintTable table;
  table.DataSet = &Query("SELECT * FROM items");
  table.FitWidth.Enabled = true;
  table.FitWidth.ShrinkOptions = vrsoProportional;
  table.OnCustomizeWidths = [](TvrWidthsArray& w, int, int) { std::fill(w.begin(), w.end(), 0); };
  table.BuildReport();
  EXPECT_EQ(table.Widths(), (TvrWidthsArray{0, 0}));
  // Shrinking one chosen column by more than its width stops at 0.
  table.FitWidth.ShrinkOptions = 0;
  table.FitWidth.SetResizePercent(100);
  table.FitWidth.Fields = "a";
  int page = 0;
  table.OnCustomizeWidths = [&](TvrWidthsArray& w, int, int p) {
    page = p;
    w = {10, p + 5};  // wider than the page by 15, more than column a's 10
  };
  table.BuildReport();
  EXPECT_EQ(table.Widths()[1], page + 5);
  EXPECT_GE(table.Widths()[0], 0);
}

TEST_F(PrintTable, PercentsOutsideOneToHundredAreRefused) {
  TvrPrintTable table;
  for (int bad : {0, 101, -5}) {
    EXPECT_THROW(table.FitWidth.SetResizePercent(bad), EPercentError);
    EXPECT_THROW(table.AutoOrientation.SetResizePercent(bad), EPercentError);
  }
  EXPECT_EQ(table.FitWidth.ResizePercent(), 30);
  EXPECT_EQ(table.AutoOrientation.ResizePercent(), 20);
  table.FitWidth.SetResizePercent(100);
  EXPECT_EQ(table.FitWidth.ResizePercent(), 100);
}

TEST_F(PrintTable, ASlightlyTooWideTableTurnsTheOrientation) {
  // Equal text columns: as many as just pass a portrait page's width turn
  // it to landscape; twice the page's width stays portrait.
  auto table = [&](int columns, int& width, int& page) {
    const AnsiString name = "t" + IntToStr(columns);
    AnsiString create = "CREATE TABLE " + name + " (", insert = "INSERT INTO " + name + " VALUES (";
    for (int i = 1; i <= columns; ++i) {
      create += (i > 1 ? ", c" : "c") + IntToStr(i) + " TEXT";
      insert += AnsiString(i > 1 ? ", " : "") + "'WWWWWWWWWWWWWWW'";
    }
    conn->Execute(create + ")");
    conn->Execute(insert + ")");
    TvrPrintTable t;
    t.DataSet = &Query("SELECT * FROM " + name);
    t.OnCustomizeWidths = [&](TvrWidthsArray&, int, int p) { page = p; };
    t.BuildReport();
    width = t.Widths()[0];
    return t.Orientation;
  };
  int w = 0, page = 0;
  EXPECT_EQ(table(1, w, page), 0);
  ASSERT_GT(w, 0);
  const int slightly = page / w + 1, far = 2 * page / w + 1;
  ASSERT_GT(page * 100.0 / (slightly * w), 80) << "the columns are too wide for this check";
  int w2 = 0, p2 = 0;
  EXPECT_EQ(table(slightly, w2, p2), 1);
  EXPECT_EQ(table(far, w2, p2), 0);
}

// Shown in a preview panel, the table's pages pass to the table's own report:
// that report can build them again (as printing on another printer does),
// and the table can be shown once more.
TEST_F(PrintTable, ATableShownInAPanelCanBeBuiltAgain) {
  conn->Execute("CREATE TABLE items (name TEXT)");
  conn->Execute("INSERT INTO items VALUES ('pen'), ('lamp')");
  TvrPreview panel;
  TvrPrintTable table;
  table.DataSet = &Query("SELECT * FROM items");
  table.Preview = &panel;
  table.ShowReport();
  ASSERT_EQ(panel.Report(), &table.InnerReport());
  EXPECT_TRUE(table.InnerReport().CanRebuild);
  panel.GiveBack();
  ASSERT_TRUE(table.InnerReport().PrepareReport());
  EXPECT_TRUE(Has(Printed(table.InnerReport()), "lamp"));
  table.ShowReport();
  EXPECT_EQ(panel.Report(), &table.InnerReport());
  panel.GiveBack();
}

}  // namespace
}  // namespace vr
