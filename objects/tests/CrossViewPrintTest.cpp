// The cross-tab object in a real build: a report over an SQLite table
// through the data layer, built with PrepareReport, its prepared pages read
// back (texts, places, frames); an over-wide table across pages with and
// without repeated captions; the report events it shares with the host and
// with a second cross-tab (the host's before-print handler while measuring
// too); cells formatted as their memo's value under a highlight; its style
// templates going with it; its record; the field limit.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <filesystem>

#include <algorithm>
#include <map>

#include "engine/EngineStart.h"
#include "engine/DesignerHooks.h"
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
#include "platform/graphics/qt/QtCanvas.h"
#include "platform/data/TADOQuery.h"
#include "platform/data/tests/ScratchDatabase.h"
#include "platform/rtl/Cp936.h"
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
    conn = testing::OpenFreshDatabase(owner, file);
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

// The options: no header (one corner memo with its diagonals and the
// dictionary's text, left and top, caption rows as high as HeaderHeight),
// three cell fields with the internal frame (only the first value line has
// a top side, only the last a bottom side), a cell name cut by MaxNameLen
// (asterisks and a footnote), and the grand-total row left out.
TEST_F(CrossViewPrint, HeaderInternalFrameFootnotesAndHiddenGrandTotal) {
  Insert("('North','Alder',1,2,10),('South','Cedar',2,5,20)");
  Source("Sales", "SELECT * FROM sales");
  TvrCrossView* view = Cross("Cross1", "Sales\nregion;\nmonth;\nqty+;amount+;qty+max;");
  view->ShowHeader = false;
  view->HeaderHeight = 30;
  view->Dictionary.SetText("Region / Month");
  view->InternalFrame = true;
  view->ShowRowGrandTotal = false;
  std::vector<Cell> cells = Build();
  const Cell* corner = Find(cells, "Region / Month");
  ASSERT_TRUE(corner);
  EXPECT_EQ(corner->Frame, frAll);
  EXPECT_EQ(corner->Height, 30);
  const AnsiString all = LoadLocaleStr(kTextCrossGrandTotal);
  // No grand-total row: the last printed line is South's third one.
  EXPECT_EQ(Rows(cells, 0).back(), "|5|5");
  EXPECT_EQ(Find(cells, all)->Top, Find(cells, "1")->Top);  // the grand-total column's caption
  // North's three value lines under month 1: qty 2, amount 10, max qty 2.
  std::vector<const Cell*> north;
  for (const Cell& c : cells)
    if (c.Left == Find(cells, "1")->Left && c.Top >= corner->Top + corner->Height && c.Top < Find(cells, "South")->Top && (c.Text == "2" || c.Text == "10"))
      north.push_back(&c);
  ASSERT_EQ(north.size(), 3u);
  EXPECT_EQ(north[0]->Frame, frLeft | frRight | frTop);
  EXPECT_EQ(north[1]->Frame, frLeft | frRight);
  EXPECT_EQ(north[2]->Frame, frLeft | frRight | frBottom);

  // A cell name longer than MaxNameLen in the data caption column.
  report->Pages[0].ClearObjects();
  view = Cross("Cross1", "Sales\nregion;\nmonth;\nqty+;amount+;");
  view->MaxNameLen = 5;
  cells = Build();
  EXPECT_NE(Find(cells, "qty+\r\n*"), nullptr);
  EXPECT_NE(Find(cells, "* - amount+"), nullptr);
}

// The corner of the captions holds the cell field's name across every
// row-caption column, in one line that fits it: a name wider than the row
// captions widens their last column, and no line of it runs into the
// captions below. The preview draws the same objects.
TEST_F(CrossViewPrint, CornerCaptionLiesAcrossTheRowCaptionColumnsInOneLine) {
  Insert("('N','A',1,2,10.5),('N','B',2,1,4),('S','C',1,3,6)");
  Source("Sales", "SELECT region AS r, customer AS c, month, amount AS amount_of_every_sale FROM sales");
  for (const bool repeat : {false, true}) {
    report->Pages[0].ClearObjects();
    Cross("Cross1", "Sales\nr+;c;\nmonth;\namount_of_every_sale+;")->RepeatCaptions = repeat;
    const std::vector<Cell> cells = Build();
    const AnsiString caption = "amount_of_every_sale+  ";
    const Cell* corner = Find(cells, caption);
    const Cell* r = Find(cells, "r");
    const Cell* c = Find(cells, "c");
    const Cell* m1 = Find(cells, "1");
    ASSERT_TRUE(corner && r && c && m1) << repeat;
    EXPECT_EQ(Rows(cells, 0)[0], caption + "|     month") << repeat;  // one corner object
    EXPECT_EQ(corner->Left, r->Left);
    EXPECT_EQ(corner->Left + corner->Width, m1->Left);
    EXPECT_EQ(c->Left + c->Width, m1->Left);
    EXPECT_EQ(corner->Frame & frAll, frAll);
    EXPECT_LE(corner->Top + corner->Height, r->Top);
    // As printed: its text is one line within its width and height.
    int room = 0, wide = -1, needed = -1;
    testing::VisitPrintedObjects(*report->EMFPages, [&](int, TvrView& v) {
      auto* m = dynamic_cast<TvrMemoView*>(&v);
      if (!m || testing::PrintedText(v) != caption) return;
      room = m->Width - 2 * m->GapX;
      wide = m->CalcTextWidth(m->Memo);
      needed = m->CalcHeight();
    });
    EXPECT_LE(wide, room) << repeat;
    EXPECT_LE(needed, corner->Height) << repeat;
  }
}

// Each value goes through the report's formatting of "CrossVariable" with
// its memo as the current view: the cell template's display format and
// hide-zeros flag apply, and its highlight condition on Value sees the
// cell's own value. The totals take their own templates, unhighlighted.
// The page is drawn for a person to look at
// (<build>/objects/cross-tab/highlight.png).
TEST_F(CrossViewPrint, CellsAreFormattedAsTheirMemosValueSoAHighlightSeesIt) {
  Insert("('North','Alder',1,2,10),('North','Birch',2,7,4),('South','Cedar',1,9,20),('South','Dane',2,0,1)");
  Source("Sales", "SELECT * FROM sales");
  TvrCrossView* view = Cross("Cross1", "Sales\nregion;\nmonth;\nqty+;");
  TvrMemoView* cell = view->StyleTemplate("CellMemo");
  ASSERT_TRUE(cell);
  cell->HighlightStr = "Value > 5";
  cell->Highlight.FillColor = clYellow;
  cell->Highlight.FontColor = clRed;
  cell->FormatCode = MakeFormatCode(kFormatCategoryNumber, kNumberFixed, 1, '.');
  cell->Flags |= mfHideZeros;
  Build();
  struct Printed {
    AnsiString Text;
    TColor Fill, Font;
  };
  std::vector<Printed> printed;
  testing::VisitPrintedObjects(*report->EMFPages, [&](int, TvrView& v) {
    if (auto* m = dynamic_cast<TvrMemoView*>(&v)) printed.push_back({testing::PrintedText(v), m->FillColor, m->Font.Color});
  });
  auto find = [&](const AnsiString& text) -> const Printed* {
    for (const Printed& p : printed)
      if (p.Text == text) return &p;
    return nullptr;
  };
  // North: 2 in month 1, 7 in month 2; South: 9 and a hidden 0.
  for (const char* high : {"7.0", "9.0"}) {
    const Printed* p = find(high);
    ASSERT_TRUE(p) << high;
    EXPECT_EQ(p->Fill, clYellow) << high;
    EXPECT_EQ(p->Font, clRed) << high;
  }
  const Printed* low = find("2.0");
  ASSERT_TRUE(low);
  EXPECT_NE(low->Fill, clYellow);
  EXPECT_EQ(find("0.0"), nullptr);
  // The row totals (9 and 9) and the grand total (18) in the totals' style.
  const Printed* total = find("18");
  ASSERT_TRUE(total);
  EXPECT_NE(total->Fill, clYellow);
  ASSERT_EQ(Rows(Build(), 0).back(), LoadLocaleStr(kTextCrossGrandTotal) + "|11|7|18");

  static int argc = 1;
  static char arg0[] = "vessa_objects_tests";
  static char* argv[] = {arg0, nullptr};
  if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);  // kept until the process ends
  QImage image(794, 1123, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    TQtCanvas qt(&painter);
    report->EMFPages->Pages(0).Visible = 1;  // as shown in a preview
    report->EMFPages->Draw(0, qt, Rect(0, 0, 794, 1123));
  }
  const std::filesystem::path dir = std::filesystem::path(VESSA_BINARY_DIR) / "objects" / "cross-tab";
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(image.copy(0, 0, 400, 240).save(QString::fromStdString((dir / "highlight.png").string()), "PNG"));
}

// The host's before-print handler (installed before the object) runs while
// the widths are measured as well as when the memos print, so a text it
// lengthens fits the column measured for it.
TEST_F(CrossViewPrint, MeasuringRunsTheHostsBeforePrintHandler) {
  Insert("('North','Alder',1,2,10),('South','Cedar',2,5,20)");
  Source("Sales", "SELECT * FROM sales");
  int whileSizing = 0;
  TvrCrossView* view = nullptr;
  report->OnBeforePrint = [&](TStringList& text, TvrView* v) {
    if (!v || v->Name != "CrossMemo@0Cross1" || text.Count() == 0 || text[0].empty()) return;
    if (view && view->Sizing) ++whileSizing;
    text.SetText(text[0] + " pieces in all");
  };
  view = Cross("Cross1", "Sales\nregion;\nmonth;\nqty+;");
  const std::vector<Cell> cells = Build();
  EXPECT_GT(whileSizing, 0);
  int lengthened = 0;
  testing::VisitPrintedObjects(*report->EMFPages, [&](int, TvrView& v) {
    auto* m = dynamic_cast<TvrMemoView*>(&v);
    const AnsiString text = testing::PrintedText(v);
    if (!m || text.size() < 14 || text.compare(text.size() - 14, 14, " pieces in all") != 0) return;
    ++lengthened;
    EXPECT_LE(m->CalcTextWidth(m->Memo), m->Width - 2 * m->GapX) << text;
  });
  // North's 2 and its total, South's 5 and its total, the grand-total row's
  // 2, 5 and 7.
  EXPECT_EQ(lengthened, 7);
}

// Settings as the editor writes them under the data dictionary's aliases
// (the data set and a cell field by their aliases) build the same table.
TEST_F(CrossViewPrint, SettingsUnderDictionaryAliasesBuild) {
  Insert("('North','Alder',1,2,10.5),('South','Cedar',2,5,20)");
  Source("Sales", "SELECT * FROM sales");
  report->Dictionary.FieldAliases.SetVariable("Sales", Variant(Utf8ToCp936("销售")));
  report->Dictionary.FieldAliases.SetVariable("Sales.amount", Variant(Utf8ToCp936("金额")));
  Cross("Cross1", Utf8ToCp936("销售\nregion;\nmonth;\n金额+;"));
  const std::vector<Cell> cells = Build();
  const AnsiString all = LoadLocaleStr(kTextCrossGrandTotal);
  EXPECT_EQ(Rows(cells, 0), (std::vector<AnsiString>{Utf8ToCp936("金额+  |     month"), "region|1|2|" + all,
                                                     "North|10.5||10.5", "South||20|20", all + "|10.5|20|30.5"}));
}

// An object read from a template was never drawn or built: deleting it still
// takes its seven templates off its page, and nothing else; a copy of it
// that stands on no page takes none; loading another template over the
// report and freeing it, with cross-tabs on two pages, go cleanly.
TEST_F(CrossViewPrint, DeletingAnObjectNeverDrawnTakesItsTemplates) {
  Cross("Cross1", "Sales\nregion;\nmonth;\nqty+;");
  auto text = std::make_unique<TvrMemoView>();
  text->Name = "Memo1";
  report->Pages[0].AddObject(std::move(text));
  report->Pages.Add();
  Engine().CurReport = report;
  auto second = std::make_unique<TvrCrossView>();
  second->Name = "Cross2";
  report->Pages[1].AddObject(std::move(second))->CreateStyleTemplates();
  TMemoryStream stream;
  report->SaveToStream(stream);

  auto* loaded = new TvrReport(&owner);
  stream.SetPosition(0);
  ASSERT_TRUE(loaded->LoadFromStream(stream));
  ASSERT_EQ(loaded->Pages.Count(), 2);
  TvrPage& page = loaded->Pages[0];
  EXPECT_EQ(page.ObjectList.Count(), 9);
  auto* cross = dynamic_cast<TvrCrossView*>(page.FindObject("Cross1"));
  ASSERT_TRUE(cross);
  EXPECT_EQ(cross->Report, loaded);
  {
    Engine().CurReport = loaded;
    TvrCrossView copy;
    copy.Name = "Cross1";
  }
  EXPECT_EQ(page.ObjectList.Count(), 9);
  page.DeleteObject(page.ObjectList.IndexOf(cross));
  ASSERT_EQ(page.ObjectList.Count(), 1);
  EXPECT_EQ(page.ObjectList[0]->Name, "Memo1");
  EXPECT_EQ(loaded->Pages[1].ObjectList.Count(), 8);

  stream.SetPosition(0);
  ASSERT_TRUE(loaded->LoadFromStream(stream));
  EXPECT_EQ(loaded->Pages[0].ObjectList.Count(), 9);
  EXPECT_EQ(loaded->Pages[1].ObjectList.Count(), 8);
  loaded->Pages.Delete(0);
  EXPECT_EQ(loaded->Pages[0].ObjectList.Count(), 8);
  delete loaded;
  EXPECT_TRUE(CrossViewsOf(loaded).empty());
}

TEST_F(CrossViewPrint, PopupTogglesChangeNothingUnderNoModify) {
  struct TMenu : TvrPopupMenu {
    std::vector<std::function<void(bool)>> Toggles;
    std::vector<bool> Enabled;
    void AddSeparator() override {}
    void AddCommand(const AnsiString&, std::function<void()>) override {}
    void AddCheck(const AnsiString&, bool, bool enabled, std::function<void(bool)> onClick) override {
      Toggles.push_back(std::move(onClick));
      Enabled.push_back(enabled);
    }
  };
  TvrCrossView* view = Cross("Cross1", "");
  for (const bool locked : {true, false}) {
    view->Restrictions = locked ? vrNoModify : 0;
    TMenu menu;
    view->FillPopupMenu(menu);
    ASSERT_EQ(menu.Toggles.size(), 3u);
    EXPECT_EQ(menu.Enabled[0], !locked);
    for (auto& t : menu.Toggles) t(true);
    EXPECT_EQ(view->RepeatCaptions, !locked);
    EXPECT_EQ(view->InternalFrame, !locked);
  }
}

// Two cross-tabs whose names are one the other's start, on two pages of
// one report: each fills only its own memos and sets only its own widths.
TEST_F(CrossViewPrint, EachCrossTabFillsOnlyItsOwnMemos) {
  Insert("('North','Alder',1,2,10),('South','Cedar',2,5,20)");
  Source("Sales", "SELECT * FROM sales");
  Cross("Cross1", "Sales\nregion;\nmonth;\nqty+;");
  report->Pages.Add();
  Engine().CurReport = report;
  auto second = std::make_unique<TvrCrossView>();
  second->Name = "Cross10";
  second->Memo.SetText("Sales\ncustomer;\nregion;\namount+;");
  second->DataWidth = 77;
  report->Pages[1].AddObject(std::move(second))->CreateStyleTemplates();
  const std::vector<Cell> cells = Build();
  ASSERT_EQ(report->EMFPages->Count(), 2);
  EXPECT_EQ(Rows(cells, 0), (std::vector<AnsiString>{"qty+  |     month", "region|1|2|" + LoadLocaleStr(kTextCrossGrandTotal),
                                                     "North|2||2", "South||5|5",
                                                     LoadLocaleStr(kTextCrossGrandTotal) + "|2|5|7"}));
  const std::vector<AnsiString> page2 = Rows(cells, 1);
  ASSERT_EQ(page2.size(), 5u);
  EXPECT_EQ(page2[1], "customer|North|South|" + LoadLocaleStr(kTextCrossGrandTotal));
  EXPECT_EQ(page2[2], "Alder|10||10");
  for (const Cell& c : cells) {
    if (c.Page == 1 && c.Text == "10") {
      EXPECT_EQ(c.Width, 77);
    } else if (c.Page == 0 && c.Text == "2") {
      EXPECT_NE(c.Width, 77);
    }
  }
}

// No data set of that name, no records, or more row fields than the grid
// keeps: no bands are added, the object prints nothing and the rest of the
// page prints as usual; the field limit is reported.
TEST_F(CrossViewPrint, NothingToPrintLeavesTheRestOfThePage) {
  Source("Sales", "SELECT * FROM sales");
  AnsiString many;
  for (int i = 0; i <= kMaxCrossFields; ++i) many += "region;";
  auto* scripted = new TScriptedUiService;
  std::unique_ptr<TUiService> saved = InstallUiService(std::unique_ptr<TUiService>(scripted));
  for (const AnsiString& settings : {AnsiString("Nowhere\nregion;\nmonth;\nqty+;"),
                                     AnsiString("Sales\nregion;\nmonth;\nqty+;"),
                                     AnsiString("Sales\nregion;\n\nqty+;"),
                                     "Sales\n" + many + "\nmonth;\nqty+;"}) {
    report->Pages[0].ClearObjects();
    Cross("Cross1", settings, 200);
    auto title = std::make_unique<TvrBandView>();
    title->SetBandType(btReportTitle);
    title->SetBounds(0, 0, 700, 30);
    title->Name = "Title";
    report->Pages[0].AddObject(std::move(title));
    auto text = std::make_unique<TvrMemoView>();
    text->SetBounds(20, 5, 200, 18);
    text->Memo.Add("the page itself");
    text->Name = "Memo1";
    report->Pages[0].AddObject(std::move(text));
    const std::vector<Cell> cells = Build();
    ASSERT_EQ(cells.size(), 1u) << settings;
    EXPECT_EQ(cells[0].Text, "the page itself");
  }
  // The scripted service is handed back, so it lives on for the checks.
  const std::unique_ptr<TUiService> used = InstallUiService(std::move(saved));
  ASSERT_EQ(used.get(), scripted);
  ASSERT_EQ(scripted->Asked.size(), 1u);
  EXPECT_NE(scripted->Asked[0].Text.find("Cross1"), AnsiString::npos);
}

// The data sources of a build belong to the report's owner; an owner that
// goes first takes them along, and the object then leaves them alone.
TEST_F(CrossViewPrint, DataSourcesGoWithTheOwnerOnce) {
  Insert("('North','Alder',1,2,10)");
  Source("Sales", "SELECT * FROM sales");
  TvrCrossView* view = Cross("Cross1", "Sales\nregion;\nmonth;\nqty+;");
  view->BeforeCrossBuild();
  ASSERT_NE(view->RowSource, nullptr);
  EXPECT_EQ(owner.FindComponent("RowDSCross1"), view->RowSource);
  EXPECT_EQ(owner.FindComponent("ColumnDSCross1"), view->ColumnSource);
  view->BeforeCrossBuild();  // a second build start makes them anew
  EXPECT_EQ(owner.FindComponent("RowDSCross1"), view->RowSource);
  owner.DestroyComponents();  // the sources (made last) go first, then the report with the object
  report = nullptr;
}

// A cross-tab whose handlers record when they run.
class TRecordingCross : public TvrCrossView {
 public:
  explicit TRecordingCross(std::vector<AnsiString>& log) : log_(log) {}
  void BeforeCrossBuild() override { log_.push_back(Name + ".build"); }
  void PrintColumn(int, int&) override { log_.push_back(Name + ".column"); }
  void BeforePrint(TStringList&, TvrView*) override { log_.push_back(Name + ".print"); }
  void EndDoc() override { log_.push_back(Name + ".end"); }

 private:
  std::vector<AnsiString>& log_;
};

TEST(CrossViewEvents, NewestObjectFirstThenTheHostAndEachLeavesOnlyItself) {
  InstallObjectKinds();
  StartEngine();
  std::vector<AnsiString> log;
  TvrReport first, second;
  auto host = [&log](TvrReport& r, const AnsiString& who) {
    r.OnBeforeCrossBuild = [&log, who] { log.push_back(who + ".build"); };
    r.OnPrintColumn = [&log, who](int, int&) { log.push_back(who + ".column"); };
    r.OnBeforePrint = [&log, who](TStringList&, TvrView*) { log.push_back(who + ".print"); };
    r.OnEndDoc = [&log, who] { log.push_back(who + ".end"); };
  };
  host(first, "host1");
  host(second, "host2");
  auto make = [&log](TvrReport& r, const AnsiString& name) {
    Engine().CurReport = &r;
    auto v = std::make_unique<TRecordingCross>(log);
    v->Name = name;
    return v;
  };
  auto a = make(first, "A");
  auto b = make(second, "B");  // another report: a viewer's second tab
  auto c = make(first, "C");
  Engine().CurReport = nullptr;
  auto fire = [&](TvrReport& r) {
    log.clear();
    int width = 0;
    TStringList text;
    r.OnBeforeCrossBuild();
    r.OnPrintColumn(1, width);
    r.OnBeforePrint(text, nullptr);
    r.OnEndDoc();
    return log;
  };
  using Log = std::vector<AnsiString>;
  EXPECT_EQ(fire(first), (Log{"C.build", "A.build", "host1.build", "C.column", "A.column", "host1.column",
                              "C.print", "A.print", "host1.print", "C.end", "A.end", "host1.end"}));
  EXPECT_EQ(fire(second), (Log{"B.build", "host2.build", "B.column", "host2.column", "B.print", "host2.print",
                               "B.end", "host2.end"}));
  EXPECT_EQ(CrossViewsOf(&first), (std::vector<TvrCrossView*>{c.get(), a.get()}));
  a.reset();  // the older one goes first
  EXPECT_EQ(fire(first), (Log{"C.build", "host1.build", "C.column", "host1.column", "C.print", "host1.print",
                              "C.end", "host1.end"}));
  c.reset();
  EXPECT_EQ(fire(first), (Log{"host1.build", "host1.column", "host1.print", "host1.end"}));
  EXPECT_TRUE(CrossViewsOf(&first).empty());
  // A report that goes before its object: the object is left unhooked.
  {
    auto report = std::make_unique<TvrReport>();
    auto orphan = make(*report, "D");
    report.reset();
    EXPECT_EQ(orphan->Report, nullptr);
  }
  EXPECT_EQ(fire(second).front(), "B.build");
}

TEST(CrossViewRecord, RoundTripAndOlderRecordsTakeTheDefaults) {
  InstallObjectKinds();
  StartEngine();
  TvrCrossView v;
  v.Name = "Cross1";
  v.InternalFrame = true;
  v.RepeatCaptions = true;
  v.ShowHeader = false;
  v.ShowRowGrandTotal = false;
  v.ShowColGrandTotal = false;
  v.DataWidth = 50;
  v.HeaderWidth = 70;
  v.HeaderHeight = 30;
  v.Dictionary.SetText("region=Region\r\namount+=Amount");
  v.MaxNameLen = 8;
  v.DataCaption = "Values";
  TMemoryStream s;
  v.SaveToStream(s);
  EXPECT_EQ(v.RecordSubFormat, kCrossRecordVersion);
  s.SetPosition(0);
  TvrCrossView r;
  r.LoadFromStream(s);
  EXPECT_EQ(s.Position(), s.GetSize());
  EXPECT_TRUE(r.InternalFrame && r.RepeatCaptions && !r.ShowHeader && !r.ShowRowGrandTotal && !r.ShowColGrandTotal);
  EXPECT_EQ(std::vector<int>({r.DataWidth, r.HeaderWidth, r.HeaderHeight, r.MaxNameLen}),
            std::vector<int>({50, 70, 30, 8}));
  EXPECT_EQ(r.Dictionary.Text(), v.Dictionary.Text());
  EXPECT_EQ(r.DataCaption, "Values");
  EXPECT_EQ(r.GetPropertyValue("DataWidth").AsInteger(), 50);
  r.SetPropertyValue("showheader", Variant(true));
  EXPECT_TRUE(r.ShowHeader);

  // Version 0: three Booleans after the common record.
  TvrCrossView old;
  old.RecordSubFormat = 0;
  TMemoryStream s0;
  old.TvrView::SaveToStream(s0);
  for (uint8_t b : {1, 0, 1}) s0.WriteBuffer(&b, 1);
  s0.SetPosition(0);
  TvrCrossView loaded;
  loaded.Dictionary.Add("stale=1");
  loaded.LoadFromStream(s0);
  EXPECT_EQ(s0.Position(), s0.GetSize());
  EXPECT_TRUE(loaded.InternalFrame && !loaded.RepeatCaptions && loaded.ShowHeader);
  EXPECT_TRUE(loaded.ShowRowGrandTotal && loaded.ShowColGrandTotal);
  EXPECT_EQ(loaded.DataWidth, -1);
  EXPECT_EQ(loaded.HeaderWidth, -1);
  EXPECT_EQ(loaded.MaxNameLen, 100);
  EXPECT_EQ(loaded.DataCaption, "Data");
  EXPECT_EQ(loaded.Dictionary.Count(), 0);
}

// The seven templates come with the first drawing, hidden, named by their
// prefix and the object's name; a second drawing adds none.
TEST_F(CrossViewPrint, FirstDrawingMakesTheStyleTemplatesOnce) {
  Engine().CurReport = report;
  auto v = std::make_unique<TvrCrossView>();
  v->Name = "Cross1";
  TvrCrossView* view = report->Pages[0].AddObject(std::move(v));
  testing::TRecordingCanvas canvas;
  view->Draw(canvas);
  // The second drawing, on a picture for a person to look at
  // (<build>/objects/cross-tab/designer.png).
  {
    static int argc = 1;
    static char arg0[] = "vessa_objects_tests";
    static char* argv[] = {arg0, nullptr};
    if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);  // kept until the process ends
    QImage image(400, 140, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      QPainter painter(&image);
      TQtCanvas qt(&painter);
      const uint8_t mode = Engine().DocMode;
      Engine().DocMode = dmDesigning;
      view->Draw(qt);
      Engine().DocMode = mode;
    }
    const std::filesystem::path dir = std::filesystem::path(VESSA_BINARY_DIR) / "objects" / "cross-tab";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(image.save(QString::fromStdString((dir / "designer.png").string()), "PNG"));
  }
  std::vector<AnsiString> names;
  for (int i = 0; i < report->Pages[0].ObjectList.Count(); ++i) {
    TvrView* o = report->Pages[0].ObjectList[i];
    if (o == view) continue;
    names.push_back(o->Name);
    EXPECT_FALSE(o->IsVisible());
    EXPECT_EQ(o->Restrictions, vrNoResize | vrNoMove | vrNoDelete);
  }
  EXPECT_EQ(names, (std::vector<AnsiString>{"ColumnHeaderMemoCross1", "ColumnTotalMemoCross1",
                                            "GrandColumnTotalMemoCross1", "RowHeaderMemoCross1", "CellMemoCross1",
                                            "RowTotalMemoCross1", "GrandRowTotalMemoCross1"}));
  // Deleting the object takes its templates with it.
  report->Pages[0].DeleteObject(report->Pages[0].ObjectList.IndexOf(view));
  EXPECT_EQ(report->Pages[0].ObjectList.Count(), 0);
}

}  // namespace
}  // namespace vr
