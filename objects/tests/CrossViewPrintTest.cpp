// The cross-tab object in a real build: a report over an SQLite table
// through the data layer, built with PrepareReport, its prepared pages read
// back (texts, places, frames); an over-wide table across pages with and
// without repeated captions; the report events it shares with the host and
// with a second cross-tab; its record; the field limit.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <map>

#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "engine/TvrDBDataSet.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrReport.h"
#include "engine/tests/BuildTestSupport.h"
#include "engine/tests/ObjectTestSupport.h"
#include "objects/ObjectKinds.h"
#include "objects/TvrCrossView.h"
#include "platform/data/TADOConnection.h"
#include "platform/data/TADOQuery.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TComponent.h"
#include "platform/rtl/UiService.h"
#include "engine/TOstraLocalize.h"

namespace vr {
namespace {

struct Cell {
  int Page, Left, Top, Width, Height, Frame;
  AnsiString Text;
};

class CrossViewPrint : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    InstallObjectKinds();
    testing::StartBuildEngine();
  }
  void SetUp() override {
    file = AnsiString("/tmp/cross-view-") + IntToStr(getpid()) + ".db";
    DeleteFile(file);
    conn = new TADOConnection(&owner);
    conn->SetConnectionString("Driver=SQLite3;Database=" + file);
    conn->Open();
    conn->Execute("CREATE TABLE sales (region TEXT, customer TEXT, month INTEGER, qty INTEGER, amount REAL)");
    report = new TvrReport(&owner);
    report->SetName("Report");
    report->ShowProgress = false;
    report->Pages.Add();
    Engine().CurReport = report;
  }
  void TearDown() override {
    owner.DestroyComponents();
    Engine().CurReport = nullptr;
    DeleteFile(file);
  }
  void Insert(const AnsiString& values) { conn->Execute("INSERT INTO sales VALUES " + values); }
  void Source(const AnsiString& name, const AnsiString& sql) {
    auto* q = new TADOQuery(&owner);
    q->SetName("Query" + name);
    q->SetConnection(conn);
    q->SetSQL(sql);
    auto* s = new TvrDBDataSet(&owner);
    s->SetName(name);
    s->SetDataSet(q);
  }
  TvrCrossView* Cross(const AnsiString& name, const AnsiString& settings, int top = 20) {
    Engine().CurReport = report;
    auto v = std::make_unique<TvrCrossView>();
    v->Name = name;
    v->SetBounds(20, top, 348, 94);
    v->Memo.SetText(settings);
    TvrCrossView* view = report->Pages[0].AddObject(std::move(v));
    view->CreateStyleTemplates();
    return view;
  }
  std::vector<Cell> Build() {
    EXPECT_TRUE(report->PrepareReport());
    std::vector<Cell> out;
    if (!report->EMFPages) return out;
    testing::VisitPrintedObjects(*report->EMFPages, [&](int p, TvrView& v) {
      out.push_back({p, v.Left, v.Top, v.Width, v.Height, v.FrameTyp, testing::PrintedText(v)});
    });
    return out;
  }
  // The texts of the cells, row by row (one line per top), on one page.
  static std::vector<AnsiString> Rows(const std::vector<Cell>& cells, int page) {
    std::map<int, std::vector<const Cell*>> byTop;
    for (const Cell& c : cells)
      if (c.Page == page) byTop[c.Top].push_back(&c);
    std::vector<AnsiString> out;
    for (auto& [top, line] : byTop) {
      std::sort(line.begin(), line.end(), [](const Cell* a, const Cell* b) { return a->Left < b->Left; });
      AnsiString s;
      for (size_t i = 0; i < line.size(); ++i) s += (i ? "|" : "") + line[i]->Text;
      out.push_back(s);
    }
    return out;
  }
  static const Cell* Find(const std::vector<Cell>& cells, const AnsiString& text) {
    for (const Cell& c : cells)
      if (c.Text == text) return &c;
    return nullptr;
  }

  testing::TEngineGuard guard;
  TComponent owner;
  TADOConnection* conn = nullptr;
  TvrReport* report = nullptr;
  AnsiString file;
};

// Two row fields with a subtotal of the first, one column field, two cell
// fields: every value line, caption and total at its place.
TEST_F(CrossViewPrint, TwoRowFieldsOneColumnFieldTwoCellFields) {
  Insert("('North','Alder',1,2,10.5),('North','Alder',2,1,4),('North','Birch',1,3,6),"
         "('South','Cedar',2,5,20),('South','Cedar',2,1,1)");
  Source("Sales", "SELECT * FROM sales");
  Cross("Cross1", "Sales\nregion+;customer;\nmonth;\nqty+;amount+;");
  const std::vector<Cell> cells = Build();
  ASSERT_EQ(report->EMFPages->Count(), 1);
  const AnsiString sub = LoadLocaleStr(kTextCrossSubtotal), all = LoadLocaleStr(kTextCrossGrandTotal);
  // Title row, the row fields' names over the caption columns, then per
  // row one line for each cell field (qty, then amount).
  EXPECT_EQ(Rows(cells, 0), (std::vector<AnsiString>{
                                "|||     month",
                                "region|customer|Data|1|2|" + all,
                                "North|Alder|qty+\r\namount+|2|1|3",
                                "10.5|4|14.5",
                                "|Birch|qty+\r\namount+|3||3",
                                "6||6",
                                sub + "||qty+\r\namount+|5|1|6",
                                "16.5|4|20.5",
                                "South|Cedar|qty+\r\namount+||6|6",
                                "|21|21",
                                sub + "||qty+\r\namount+|0|6|6",
                                "0|21|21",
                                all + "||qty+\r\namount+|5|7|12",
                                "16.5|25|41.5",
                            }));
  // Caption columns from the left limit, then one column per month and
  // the grand total, each as wide as its widest text; the title spans
  // every data column.
  const Cell* title = Find(cells, "     month");
  const Cell* m1 = Find(cells, "1");
  const Cell* m2 = Find(cells, "2");
  const Cell* total = Find(cells, all);
  ASSERT_TRUE(title && m1 && m2 && total);
  EXPECT_EQ(Find(cells, "region")->Left, report->Pages[0].LeftLimit());
  EXPECT_EQ(m2->Left, m1->Left + m1->Width);
  EXPECT_EQ(title->Left, m1->Left);
  EXPECT_EQ(title->Width, m1->Width + m2->Width + total->Width);
  EXPECT_EQ(title->Frame & (frTop | frBottom | frRight), frTop | frBottom | frRight);
  // Value lines stack one line apart; only the last has a bottom side.
  const Cell* qty = Find(cells, "14.5");
  const Cell* grand = Find(cells, "41.5");
  ASSERT_TRUE(qty && grand);
  EXPECT_EQ(grand->Top, Find(cells, "12")->Top + TvrCrossView::MinLineHeight);
  EXPECT_EQ(Find(cells, "12")->Frame & frBottom, 0);
  EXPECT_NE(grand->Frame & frBottom, 0);
  EXPECT_EQ(qty->Frame & frTop, 0);
}

// Fifteen customers as columns of 60 pixels do not fit one page width: the
// columns go on, on a second prepared page. The title stops at the right
// limit with its right side open, and the next page starts with an empty
// continuation cell; with RepeatCaptions the row captions come again and
// the title keeps its right side.
TEST_F(CrossViewPrint, AnOverWideTableGoesOnAcrossPages) {
  for (int i = 0; i < 15; ++i)
    Insert("('North','Customer " + IntToStr(10 + i) + "',1," + IntToStr(i + 1) + ",1)");
  Source("Sales", "SELECT * FROM sales");
  for (const bool repeat : {false, true}) {
    report->Pages[0].ClearObjects();
    TvrCrossView* view = Cross("Cross1", "Sales\nregion;\ncustomer;\nqty+;");
    view->DataWidth = 60;
    view->RepeatCaptions = repeat;
    const std::vector<Cell> cells = Build();
    ASSERT_EQ(report->EMFPages->Count(), 2) << repeat;
    const Cell* title = Find(cells, "     customer");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->Page, 0);
    EXPECT_LE(title->Left + title->Width, report->Pages[0].RightLimit());
    EXPECT_EQ((title->Frame & frRight) != 0, repeat) << repeat;
    // The first column of the second page.
    int firstLeft = 1 << 30;
    for (const Cell& c : cells)
      if (c.Page == 1) firstLeft = std::min(firstLeft, c.Left);
    std::vector<AnsiString> second = Rows(cells, 1);
    ASSERT_EQ(second.size(), 4u);
    // The title's empty continuation cell (after the corner with repeat).
    EXPECT_EQ(second[0], repeat ? "qty+  |" : "");
    EXPECT_EQ(second[1].substr(0, 18), repeat ? "region|Customer 21" : "Customer 21|Custom");
    EXPECT_EQ(second[2].find("North") != AnsiString::npos, repeat) << second[2];
    EXPECT_EQ(firstLeft, report->Pages[0].LeftLimit()) << repeat;
  }
}

}  // namespace
}  // namespace vr
