// The workbook export run by the engine's export over real text and picture
// objects, and the workbook read back with openpyxl (merged ranges, texts,
// numbers as numbers, row heights, fonts and fills) and converted by
// LibreOffice when it is installed; a workbook that cannot
// be put in place is reported, and a cancelled one is never written.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "engine/TvrBandView.h"
#include "engine/TvrDBDataSet.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrPictureView.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrProgress.h"
#include "engine/TvrReport.h"
#include "engine/tests/BuildTestSupport.h"
#include "engine/tests/ObjectTestSupport.h"
#include "objects/TOstraMoneyView.h"
#include "output/tests/TableExportSupport.h"
#include "output/TvrOLEExcelExport.h"
#include "output/tests/TextExportSupport.h"
#include "platform/data/TClientDataSet.h"
#include "platform/graphics/TBitmap.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/DateTime.h"

namespace vr {
namespace {

namespace fs = std::filesystem;
using testing::RunTool;

// The export filters' small progress windows of one export, as a log:
// every phase a window is started with (its steps, text, cancel button and
// bar) and the steps it took. A window with a cancel button can be made to
// cancel at its n-th step, or to do something when the writer frees it.
struct TProgressLog {
  struct Phase {
    int Window, Steps;
    AnsiString Text;
    bool Cancel, Bar;
    int Taken = 0;
  };
  std::vector<Phase> Phases;
  int CancelAtStep = -1;             // counted over all phases of a cancellable window
  std::function<void()> WhenFreed;   // run as a cancellable window is freed
  int Windows = 0;
};

class TLoggedProgress : public TvrProgress {
 public:
  explicit TLoggedProgress(TProgressLog& log) : log_(log), id_(log.Windows++) {}
  ~TLoggedProgress() override {
    if (cancellable_ && log_.WhenFreed) log_.WhenFreed();
  }
  void SetPosition(int value) override {
    const bool step = value > position_;
    TvrProgress::SetPosition(value);
    if (!step || current_ < 0) return;
    ++log_.Phases[static_cast<size_t>(current_)].Taken;
    if (cancellable_ && ++steps_ == log_.CancelAtStep) SetTerminated(true);
  }

 protected:
  void ShowWindow(bool showCancel, bool showBar) override {
    cancellable_ = showCancel;
    current_ = static_cast<int>(log_.Phases.size());
    log_.Phases.push_back({id_, Maximum(), Message(), showCancel, showBar});
  }

 private:
  TProgressLog& log_;
  int id_;
  int current_ = -1;
  int steps_ = 0;
  bool cancellable_ = false;
};

struct ExcelExportTest : testing::TExportFixture {
  ExcelExportTest() : TExportFixture("xlsx-samples") { filter.ShowDialog = false; }
  // A heading over three columns and two rows, a row of a text, a number
  // and a code, a picture, and a tall gap to a second page.
  void Pages() {
    TvrMemoView& head = Memo(0, 0, 300, 40, "Orders\nQ1", frAll);
    head.Font.Style = fsBold;
    head.Font.Name = "Arial";
    head.FillColor = 0x00FFFF;  // yellow
    TvrMemoView& a = Memo(0, 40, 100, 20, "张三");
    TvrMemoView& b = Memo(100, 40, 100, 20, "-12.50");
    TvrMemoView& c = Memo(200, 40, 100, 20, "007");
    auto pic = std::make_unique<TvrPictureView>();
    pic->SetBounds(0, 70, 30, 30);
    TBitmap bm(4, 4, 0x0000FF);
    pic->Picture.Assign(bm);
    TvrView* p = pic.get();
    views.push_back(std::move(pic));
    TvrMemoView& foot = Memo(0, 700, 100, 20, "end");
    source.Pages = {{&head, &a, &b, &c, p, &foot}, {&Memo(0, 0, 100, 20, "page 2")}};
  }
  std::pair<std::string, int> ReadBack(const fs::path& file) {
    const std::string script =
        "import openpyxl,sys\n"
        "wb=openpyxl.load_workbook(sys.argv[1]); ws=wb.active\n"
        "print(sorted(str(r) for r in ws.merged_cells.ranges))\n"
        "for row in ws.iter_rows():\n"
        "  for c in row:\n"
        "    if c.value is not None: print(c.coordinate, type(c.value).__name__, repr(c.value))\n"
        "print('A1', ws['A1'].font.b, ws['A1'].fill.fgColor.rgb, ws['A1'].border.left.style, ws['A1'].alignment.wrap_text)\n"
        "print('heights', [round(ws.row_dimensions[i].height or 0, 2) for i in range(1, ws.max_row + 1)])\n"
        "import zipfile; print('images', sum(n.startswith('xl/media/') for n in zipfile.ZipFile(sys.argv[1]).namelist()))\n";
    return testing::RunPythonScript(dir, "read.py", script, file);
  }
  // Exports the pages to `file` with every progress window logged into `log`.
  bool ExportLogged(TProgressLog& log, const fs::path& file) {
    SetProgressFactory([&log] { return std::make_unique<TLoggedProgress>(log); });
    AnsiString name = file.string();
    const bool ok = filter.Export(name, source);
    SetProgressFactory(nullptr);
    return ok;
  }

  TvrOLEExcelExport filter;
};

TEST_F(ExcelExportTest, WorkbookReadsBackWithMergesNumbersHeightsAndStyles) {
  Pages();
  filter.HighQuality = true;
  filter.CellsBorders = true;
  AnsiString name = (dir / "r.xlsx").string();
  ASSERT_TRUE(filter.Export(name, source)) << filter.SaveError();
  auto [out, rc] = ReadBack(dir / "r.xlsx");
  ASSERT_EQ(rc, 0) << out;
  // Columns 0, 30 (the picture's right edge), 100, 200, 300. Rows 0-40
  // (heading), 40-60, 60-70, 70-100, 100-635.79 (split at the highest
  // row), 635.79-700, 700-720, then page 2 at 720-740; heights are pixels
  // / 1.31, at most 409 points.
  EXPECT_EQ(out,
            "['A1:D1', 'A2:B2', 'A7:B7', 'A8:B8']\n"
            "A1 str 'Orders\\nQ1'\n"
            "A2 str '张三'\n"
            "C2 float -12.5\n"
            "D2 str '007'\n"
            "A7 str 'end'\n"
            "A8 str 'page 2'\n"
            "A1 True FFFFFF00 thin True\n"
            "heights [30.53, 15.27, 7.63, 22.9, 409.0, 49.02, 15.27, 15.27]\n"
            "images 1\n");
  // LibreOffice opens the workbook and gives its sheet as UTF-8 CSV: the
  // same texts and numbers in the same places.
  if (!testing::HaveOffice()) {
    std::printf("LibreOffice is not installed: r.xlsx is not converted\n");
    return;
  }
  auto [lo, lrc] = testing::ConvertWithOffice(dir / "r.xlsx", "csv:Text - txt - csv (StarCalc):44,34,76");
  ASSERT_EQ(lrc, 0) << lo;
  EXPECT_EQ(lo.find("Error"), std::string::npos) << lo;
  ASSERT_TRUE(fs::exists(dir / "r.csv")) << lo;
  const std::string csv = testing::ReadFileBytes((dir / "r.csv").string());
  EXPECT_EQ(csv.substr(0, csv.find("\n,,,\n")),
            "\"Orders\nQ1\",,,\n"
            "张三,,-12.5,007");
  EXPECT_NE(csv.find("\nend,,,\npage 2,,,\n"), std::string::npos) << csv;
}

// A text over two grid rows writes into the row below its own before that
// row's other cells: the sheet is then kept whole until it is saved, while
// the other workbooks hand their rows on as they go. Both read back alike.
TEST_F(ExcelExportTest, TextOverSeveralRowsBesideRowsOfOne) {
  struct Case {
    bool merged;
    const char* merges;
  };
  for (const Case& c : {Case{true, "['A1:A2']"}, Case{false, "[]"}}) {
    SCOPED_TRACE(c.merged ? "merged" : "not merged");
    views.clear();
    TvrMemoView& tall = Memo(0, 0, 100, 40, "tall");
    TvrMemoView& top = Memo(100, 0, 100, 20, "top");
    TvrMemoView& below = Memo(100, 20, 100, 20, "42");
    source.Pages = {{&tall, &top, &below}};
    filter.CellsMerged = c.merged;
    AnsiString name = (dir / "tall.xlsx").string();
    ASSERT_TRUE(filter.Export(name, source)) << filter.SaveError();
    auto [out, rc] = ReadBack(dir / "tall.xlsx");
    ASSERT_EQ(rc, 0) << out;
    EXPECT_EQ(out, std::string(c.merges) +
                       "\nA1 str 'tall'\nB1 str 'top'\nB2 int 42\nA1 False 00000000 None True\n"
                       "heights [15.27, 15.27]\nimages 0\n");
  }
}

TEST_F(ExcelExportTest, PageRangeAndPlainCells) {
  Pages();
  filter.CellsMerged = false;
  filter.PageRange = "2";
  AnsiString name = (dir / "r.xlsx").string();
  ASSERT_TRUE(filter.Export(name, source));
  auto [out, rc] = ReadBack(dir / "r.xlsx");
  ASSERT_EQ(rc, 0) << out;
  // Only page 2 is written; without the high-quality option its cell has
  // no style, but every cell wraps.
  EXPECT_EQ(out, "[]\nA1 str 'page 2'\nA1 False 00000000 None True\nheights [15.27]\nimages 0\n");
}

// The cells' look may be switched off part by part (the designer's
// registrar switches it all off): the heading then keeps its text, merge and
// frame but none of its font, fill or alignment.
TEST_F(ExcelExportTest, CellLookSwitchedOffLeavesPlainCells) {
  Pages();
  filter.HighQuality = true;
  filter.CellsBorders = true;
  const std::string script =
      "import openpyxl,sys\n"
      "ws=openpyxl.load_workbook(sys.argv[1]).active; c=ws['A1']\n"
      "print(c.value.replace(chr(10),'|'), c.font.name, c.font.sz, c.font.b, c.fill.fill_type, c.alignment.horizontal, "
      "c.alignment.vertical, c.border.left.style)\n";
  auto read = [&](const char* file) { return testing::RunPythonScript(dir, "look.py", script, dir / file); };
  AnsiString styled = (dir / "styled.xlsx").string();
  ASSERT_TRUE(filter.Export(styled, source)) << filter.SaveError();
  auto [on, rc] = read("styled.xlsx");
  ASSERT_EQ(rc, 0) << on;
  EXPECT_EQ(on, "Orders|Q1 Arial 9.0 True solid left top thin\n");
  filter.CellsLook = {.Align = false, .FillColor = false, .FontColor = false, .FontName = false, .FontSize = false,
                      .FontStyle = false};
  AnsiString plain = (dir / "plain.xlsx").string();
  ASSERT_TRUE(filter.Export(plain, source)) << filter.SaveError();
  auto [off, rc2] = read("plain.xlsx");
  ASSERT_EQ(rc2, 0) << off;
  EXPECT_EQ(off, "Orders|Q1 Calibri 11.0 False None None None thin\n");
}

TEST_F(ExcelExportTest, WorkbookThatCannotBePutInPlaceIsReported) {
  Pages();
  const fs::path target = dir / "r.xlsx";
  // Once written, the target's name is taken by a folder that holds a file.
  TProgressLog log;
  log.WhenFreed = [target] {
    fs::remove(target);
    fs::create_directories(target / "busy");
  };
  EXPECT_FALSE(ExportLogged(log, target));
  EXPECT_NE(filter.SaveError().find("could not be put in place"), AnsiString::npos) << filter.SaveError();
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".vessa-xlsx-"), std::string::npos) << "left behind: " << e.path();
}

// A framed text over several cells draws the frame around its range only:
// each cell takes the sides that lie on the range's outer edges, so no line
// runs inside the text. A merged range's top-left cell holds the whole
// frame as well, as the readers that draw a merged area from its first cell
// want. Read from the sheet's own XML, cell by cell.
TEST_F(ExcelExportTest, FrameOfARangeHasOnlyItsOuterEdges) {
  struct Case {
    bool merged;
    const char* topLeft;
  };
  for (const Case& k : {Case{true, "ltrb"}, Case{false, "lt"}}) {
    SCOPED_TRACE(k.merged ? "merged" : "not merged");
    views.clear();
    // The framed text spans three columns (from the texts below it) and two
    // rows (from the texts beside it).
    TvrMemoView& framed = Memo(0, 0, 300, 40, "framed", frAll);
    TvrMemoView& r1 = Memo(300, 0, 100, 20, "r1");
    TvrMemoView& r2 = Memo(300, 20, 100, 20, "r2");
    TvrMemoView& a = Memo(0, 40, 100, 20, "a", frAll);
    TvrMemoView& b = Memo(100, 40, 100, 20, "b");
    TvrMemoView& c = Memo(200, 40, 100, 20, "c");
    TvrMemoView& wide = Memo(100, 60, 200, 20, "wide", frLeft | frBottom);
    source.Pages = {{&framed, &r1, &r2, &a, &b, &c, &wide}};
    filter.CellsBorders = true;
    filter.CellsMerged = k.merged;
    AnsiString name = (dir / "frame.xlsx").string();
    ASSERT_TRUE(filter.Export(name, source)) << filter.SaveError();
    auto [out, rc] = testing::RunPythonScript(
        dir, "borders.py",
        "import sys,zipfile,xml.etree.ElementTree as E\n"
        "n='{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'\n"
        "z=zipfile.ZipFile(sys.argv[1])\n"
        "st=E.fromstring(z.read('xl/styles.xml'))\n"
        "borders=[''.join(k[0] for k in ('left','top','right','bottom') if (e.find(n+k) is not None and e.find(n+k).get('style')))"
        " for e in st.find(n+'borders')]\n"
        "xfs=[int(x.get('borderId','0')) for x in st.find(n+'cellXfs')]\n"
        "sh=E.fromstring(z.read('xl/worksheets/sheet1.xml'))\n"
        "print(sorted(m.get('ref') for m in sh.iter(n+'mergeCell')))\n"
        "for c in sh.iter(n+'c'):\n"
        "  s=borders[xfs[int(c.get('s','0'))]]\n"
        "  if s: print(c.get('r'), s)\n",
        name);
    ASSERT_EQ(rc, 0) << out;
    EXPECT_EQ(out, std::string(k.merged ? "['A1:C2', 'B4:C4']\n" : "[]\n") + "A1 " + k.topLeft +
                       "\nB1 t\nC1 tr\nA2 lb\nB2 b\nC2 rb\nA3 ltrb\nB4 lb\nC4 b\n");
    if (!k.merged || !testing::HaveOffice()) continue;
    // LibreOffice draws the sheet: looked at as frame.png.
    auto [lo, lrc] = testing::ConvertWithOffice(dir / "frame.xlsx", "pdf");
    ASSERT_EQ(lrc, 0) << lo;
    RunTool("pdftoppm -r 60 -png -singlefile " + testing::Quoted(dir / "frame.pdf") + " " + testing::Quoted(dir / "frame"));
  }
}

// A money grid goes into the workbook as its picture at its cell, not as
// the number of its value; LibreOffice draws it (money.png, for a look).
TEST_F(ExcelExportTest, MoneyGridIsAPictureAtItsCell) {
  TOstraMoneyView money;
  money.SetBounds(100, 0, 150, 22);
  money.Memo.SetText("1280.5");
  money.FrameTyp = frAll;
  source.Pages = {{&Memo(0, 0, 100, 22, "amount"), &money}};
  AnsiString name = (dir / "money.xlsx").string();
  ASSERT_TRUE(filter.Export(name, source)) << filter.SaveError();
  auto [out, rc] = testing::RunPythonScript(dir, "money.py",
                                            "import openpyxl,sys,zipfile\n"
                                            "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                                            "print([c.value for row in ws.iter_rows() for c in row if c.value is not None])\n"
                                            "z=zipfile.ZipFile(sys.argv[1])\n"
                                            "d=[z.read(n).decode() for n in z.namelist() if n.startswith('xl/drawings/drawing')]\n"
                                            "import re; print(sum(x.count('<xdr:pic>') for x in d), re.findall(r'<xdr:from><xdr:col>(\\d+)</xdr:col>', ''.join(d)))\n",
                                            name);
  ASSERT_EQ(rc, 0) << out;
  EXPECT_EQ(out, "['amount']\n1 ['1']\n");
  if (!testing::HaveOffice()) {
    std::printf("LibreOffice is not installed: money.xlsx is not drawn\n");
    return;
  }
  auto [lo, lrc] = testing::ConvertWithOffice(dir / "money.xlsx", "pdf");
  ASSERT_EQ(lrc, 0) << lo;
  RunTool("pdftoppm -r 60 -png -singlefile " + testing::Quoted(dir / "money.pdf") + " " + testing::Quoted(dir / "money"));
  EXPECT_TRUE(fs::exists(dir / "money.png"));
}

// The writer's window goes through its four phases, each started again with
// its own steps and text, a bar and a cancel button, one step per turn of
// its loop; the grid's own window (no cancelling) comes before it.
TEST_F(ExcelExportTest, WriterProgressHasABarAndOnePhasePerStep) {
  Pages();
  TProgressLog log;
  ASSERT_TRUE(ExportLogged(log, dir / "r.xlsx")) << filter.SaveError();
  // The grid: 5 column boundaries (0, 30, 100, 200, 300), 9 row boundaries
  // (0, 40, 60, 70, 100, 635.79, 700, 720, 740) and its styles.
  ASSERT_EQ(log.Phases.size(), 5u);
  const TProgressLog::Phase& grid = log.Phases[0];
  EXPECT_EQ(grid.Steps, kIEPrepareSteps);
  EXPECT_FALSE(grid.Cancel);
  EXPECT_TRUE(grid.Bar);
  struct Want {
    int Steps, Taken, Text;
  };
  const int rows = 9, columns = 5;
  ASSERT_GE(log.Phases[3].Steps, 1);
  const int styles = log.Phases[3].Steps + 1;
  const Want want[] = {{rows - 1, rows - 1, kIEWaitText},
                       {columns - 1, columns - 1, kExcelColumnsText},
                       {styles - 1, styles, kExcelStylesText},
                       {rows, rows, kExcelObjectsText}};
  for (int i = 0; i < 4; ++i) {
    const TProgressLog::Phase& p = log.Phases[static_cast<size_t>(i + 1)];
    SCOPED_TRACE(i);
    EXPECT_EQ(p.Window, log.Phases[1].Window);  // one window, started again
    EXPECT_NE(p.Window, grid.Window);
    EXPECT_EQ(p.Steps, want[i].Steps);
    EXPECT_EQ(p.Taken, want[i].Taken);
    EXPECT_EQ(p.Text, LoadLocaleStr(want[i].Text));
    EXPECT_TRUE(p.Cancel);
    EXPECT_TRUE(p.Bar);
  }
}

// Cancelled in any phase, the writer stops at the next turn, starts no
// later phase and writes no workbook.
TEST_F(ExcelExportTest, CancelledWorkbookIsNotWritten) {
  Pages();
  for (const int at : {1, 9, 12, 100}) {
    SCOPED_TRACE(at);
    TProgressLog log;
    log.CancelAtStep = at;
    const bool ok = ExportLogged(log, dir / "r.xlsx");
    int taken = 0;
    for (const TProgressLog::Phase& p : log.Phases) taken += p.Cancel ? p.Taken : 0;
    if (taken < at) {  // the writer never got that far: the test's own limit
      EXPECT_TRUE(ok);
      fs::remove(dir / "r.xlsx");
      continue;
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(taken, at);  // no step after the cancel
    EXPECT_FALSE(fs::exists(dir / "r.xlsx"));
    EXPECT_TRUE(filter.SaveError().empty());
  }
}

// A text object of a built report's band: its text, format word and text,
// and flags.
struct TCellColumn {
  const char* text;
  int32_t formatCode;
  const char* formatText;
  uint16_t flags;
};

// The cells of the workbook of a report built over a data set of those
// fields and records, one text object of each column side by side on its
// master band (so record n is row n): each cell's type, value and number
// format as openpyxl reads them, by coordinate, and what the reader printed.
std::pair<std::map<std::string, std::string>, std::string> BuiltWorkbookCells(
    const std::vector<TFieldDef>& fields, const std::vector<std::vector<Variant>>& records,
    const std::vector<TCellColumn>& columns, const std::string& name, int width = 60) {
  TComponent owner;
  auto* table = new TClientDataSet(&owner);
  table->SetName("Data");
  table->FieldDefs() = fields;
  table->CreateDataSet();
  for (const auto& r : records) table->AppendRecord(r);
  table->First();
  auto* rows = new TvrDBDataSet(&owner);
  rows->SetName("Rows");
  rows->SetDataSet(table);

  TvrReport report(&owner);
  report.ShowProgress = false;
  TvrPage& page = report.Pages.Add();
  testing::TemplateBand(page, btMasterData, Bounds(0, 40, 718, 20), "Band1", "Rows");
  int left = 0;
  for (const TCellColumn& c : columns) {
    TvrMemoView* m = testing::TemplateText(page, Bounds(left, 40, width, 20), c.text, "Memo" + IntToStr(left / width + 1));
    m->FormatCode = c.formatCode;
    m->FormatText = c.formatText;
    m->Flags = static_cast<uint16_t>(m->Flags | c.flags);
    left += width;
  }
  EXPECT_TRUE(report.PrepareReport()) << Engine().LoadErrorText;

  const fs::path dir = fs::path(VESSA_BINARY_DIR) / "output" / "xlsx-samples" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  TvrOLEExcelExport filter;
  filter.ShowDialog = false;
  AnsiString file = (dir / (name + ".xlsx")).string();
  EXPECT_TRUE(report.ExportTo(filter, file)) << filter.SaveError();

  auto [out, rc] = testing::RunPythonScript(dir, "read.py",
                                            "import openpyxl,sys\n"
                                            "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                                            "for row in ws.iter_rows():\n"
                                            "  for c in row:\n"
                                            "    if c.value is not None:\n"
                                            "      print(c.coordinate, type(c.value).__name__, repr(c.value), c.number_format)\n",
                                            file);
  EXPECT_EQ(rc, 0) << out;
  std::istringstream lines(out);
  std::map<std::string, std::string> cells;
  for (std::string line; std::getline(lines, line);) cells[line.substr(0, line.find(' '))] = line.substr(line.find(' ') + 1);
  return {cells, out};
}

// A report built over a data set of numbers, dates and texts that look
// like numbers: each text object that is one expression giving a number or
// a date becomes a number cell in the format of its text; texts stay texts,
// however much they look like numbers.
TEST(ExcelTypedCells, ABuiltReportWritesItsNumbersAndDatesAsNumberCells) {
  testing::TEngineGuard guard;
  StartEngine();
  testing::UseGlobalServices();
  const std::vector<TCellColumn> columns = {
      {"[Data.\"id\"]", 0, "", 0},                                      // A: a number, the general format
      {"[Data.\"code\"]", 0, "", 0},                                    // B: a text that looks like a number
      {"[Data.\"amount\" #N#,##0.00]", 0, "", 0},                        // C: the pattern of the expression
      {"[Data.\"amount\"]", MakeFormatCode(kFormatCategoryNumber, kNumberFixed, 3, '.'), "", 0},  // D
      {"[Data.\"amount\"]", MakeFormatCode(kFormatCategoryNumber, kFormatIndexCustom, 0, '.'),
       "'$'#,##0.00;('$'#,##0.00)", 0},                                  // E: two sections with literals
      {"[Data.\"day\" #Dyyyy-mm-dd]", 0, "", 0},                          // F: a date
      {"Total [Data.\"amount\"]", 0, "", 0},                             // G: a label and a number: text
      {"[Data.\"amount\"]", 0, "", mfTextOnly},                          // H: not expanded: the text as written
      {"[Data.\"zero\"]", 0, "", mfHideZeros},                           // I: a hidden zero: empty
      {"[Data.\"amount\"]", MakeFormatCode(kFormatCategoryNumber, kNumberMoneyText, 0, '.'), "", 0},  // J: words
      {"[Data.\"code\" #N0.00]", 0, "", 0},                              // K: a text under a number format
  };
  auto [cells, out] = BuiltWorkbookCells(
      {{"id", ftInteger}, {"code", ftString, 10}, {"amount", ftFloat}, {"day", ftDateTime}, {"zero", ftFloat}},
      {{Variant(7), Variant("007"), Variant(1639.0), Variant(EncodeDate(2026, 3, 9)), Variant(0.0)},
       {Variant(8), Variant("5551234"), Variant(-24.5), Variant(EncodeDate(2025, 12, 31)), Variant(0.0)}},
      columns, "typed-cells");
  const fs::path dir = fs::path(VESSA_BINARY_DIR) / "output" / "xlsx-samples" / "typed-cells";
  // The records are rows 1 and 2 (nothing lies above the band).
  const std::map<std::string, std::string> want = {
      {"A", "int 7 General"},
      {"B", "str '007' General"},
      {"C", "int 1639 #,##0.00"},
      {"D", "int 1639 0.000"},
      {"E", "int 1639 $#,##0.00;($#,##0.00)"},
      {"F", "datetime datetime.datetime(2026, 3, 9, 0, 0) yyyy-mm-dd"},
      {"G", "str 'Total 1639' General"},
      {"H", "str '[Data.\"amount\"]' General"},
  };
  for (const auto& [column, cell] : want) EXPECT_EQ(cells[column + "1"], cell) << column << "\n" << out;
  EXPECT_EQ(cells["B2"], "str '5551234' General") << out;
  EXPECT_EQ(cells["C2"], "float -24.5 #,##0.00") << out;
  EXPECT_EQ(cells["E2"], "float -24.5 $#,##0.00;($#,##0.00)") << out;
  EXPECT_EQ(cells["F2"], "datetime datetime.datetime(2025, 12, 31, 0, 0) yyyy-mm-dd") << out;
  EXPECT_EQ(cells.count("I1"), 0u) << out;  // the hidden zero has no text and no number
  EXPECT_EQ(cells["J1"].substr(0, 4), "str ") << out;  // the amount in words stays its text
  // A text field under a number format (fixed, no decimals) stays text.
  EXPECT_EQ(cells["K2"], "str '5551234' General") << out;

  // LibreOffice shows the numbers as the report shows its texts, and a
  // sum over the amounts is the sum of the amounts.
  if (!testing::HaveOffice()) {
    std::printf("LibreOffice is not installed: typed.xlsx is not converted\n");
    return;
  }
  auto [lo, lrc] = testing::ConvertWithOffice(dir / "typed-cells.xlsx", "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true");
  ASSERT_EQ(lrc, 0) << lo;
  const std::string csv = testing::ReadFileBytes((dir / "typed-cells.csv").string());
  EXPECT_NE(csv.find("7,007,\"1,639.00\",1639.000,\"$1,639.00\",2026-03-09,Total 1639"), std::string::npos) << csv;
  EXPECT_NE(csv.find("8,5551234,-24.50,-24.500,($24.50),2025-12-31,Total -24.5"), std::string::npos) << csv;
}

// Dates as the database and the engine give them: a date field shown
// without a format is a date cell in the form its text has (with the time
// when the value has one), and a text that a date format reads as a date
// (a date column handed over as text) is a date cell in that format; a
// text that only looks like a date, shown without a format, stays text.
TEST(ExcelTypedCells, DatesWithoutAFormatAndDatesGivenAsTextBecomeDateCells) {
  testing::TEngineGuard guard;
  StartEngine();
  testing::UseGlobalServices();
  const TDateTime day = EncodeDate(2026, 12, 16);
  const std::vector<TCellColumn> columns = {
      {"[Data.\"day\"]", 0, "", 0},                     // A: a date field
      {"[Data.\"at\"]", 0, "", 0},                      // B: a date-time field with its time
      {"[Data.\"text\" #Dyyyy-mm-dd]", 0, "", 0},       // C: a date given as text, under a date format
      {"[Data.\"text\"]", 0, "", 0},                    // D: the same text without a format
      {"[Data.\"text\"]", MakeFormatCode(kFormatCategoryDate, kDateLong, 0, 0), "", 0},  // E: the long form
      {"[Date]", 0, "", 0},                             // F: the engine's own date
  };
  auto [cells, out] = BuiltWorkbookCells(
      {{"day", ftDate}, {"at", ftDateTime}, {"text", ftString, 20}},
      {{Variant::FromDateTime(day), Variant::FromDateTime(day + EncodeTime(14, 30, 5, 0)), Variant("2026-12-16")}},
      columns, "date-cells", 100);
  EXPECT_EQ(cells.at("A1"), "datetime datetime.datetime(2026, 12, 16, 0, 0) yyyy-mm-dd") << out;
  EXPECT_EQ(cells.at("B1"), "datetime datetime.datetime(2026, 12, 16, 14, 30, 5) yyyy-mm-dd hh:mm:ss") << out;
  EXPECT_EQ(cells.at("C1"), "datetime datetime.datetime(2026, 12, 16, 0, 0) yyyy-mm-dd") << out;
  EXPECT_EQ(cells.at("D1"), "str '2026-12-16' General") << out;
  EXPECT_EQ(cells.at("E1"), "datetime datetime.datetime(2026, 12, 16, 0, 0) yyyy\"年\"m\"月\"d\"日\"") << out;
  EXPECT_EQ(cells.at("F1").rfind("datetime datetime.datetime(", 0), 0u) << out;
  EXPECT_NE(cells.at("F1").find(") yyyy-mm-dd"), std::string::npos) << out;
}

// The workbook forms of the report's format words and patterns.
TEST(ExcelTypedCells, FormatWordsBecomeWorkbookNumberFormats) {
  struct Case {
    int32_t code;
    const char* text;
    bool ok;
    const char* workbook;
  };
  const Case cases[] = {
      {MakeFormatCode(kFormatCategoryText, 0, 0, 0), "", true, ""},
      {MakeFormatCode(kFormatCategoryNumber, kNumberPattern, 2, '.'), "", true, "0.##"},
      {MakeFormatCode(kFormatCategoryNumber, kNumberPattern, 0, '.'), "", true, "0"},
      {MakeFormatCode(kFormatCategoryNumber, kNumberFixed, 2, ','), "", true, "0.00"},
      {MakeFormatCode(kFormatCategoryNumber, kNumberPatternSep, 1, '.'), "", true, "#,##0.#"},
      {MakeFormatCode(kFormatCategoryNumber, kNumberSeparated, 2, '.'), "", true, "#,##0.00"},
      {MakeFormatCode(kFormatCategoryNumber, kNumberSeparated, 0, '.'), "", true, "#,##0"},
      {MakeFormatCode(kFormatCategoryNumber, kFormatIndexCustom, 0, '.'), "#,##0.00", true, "#,##0.00"},
      // A thousands separator anywhere in the pattern; the workbook's goes
      // between the integer places (after them it would divide by 1000).
      {MakeFormatCode(kFormatCategoryNumber, kFormatIndexCustom, 0, '.'), "0,.00", true, "#,##0.00"},
      {MakeFormatCode(kFormatCategoryNumber, kFormatIndexCustom, 0, '.'), "0.00E+00", true, "0.00E+00"},
      {MakeFormatCode(kFormatCategoryNumber, kFormatIndexCustom, 0, '.'), "0.0 \"kg\";-0.0 \"kg\";\"none\"", true,
       "0.0 \"kg\";-0.0 \"kg\";\"none\""},
      {MakeFormatCode(kFormatCategoryNumber, kFormatIndexCustom, 0, '.'), "", true, ""},
      {MakeFormatCode(kFormatCategoryNumber, kNumberChineseDigits, 0, '.'), "", false, ""},
      {MakeFormatCode(kFormatCategoryNumber, kNumberMoneyText, 0, '.'), "", false, ""},
      {MakeFormatCode(kFormatCategoryDate, 1, 0, 0), "", true, "yyyy\".\"mm\".\"dd"},
      {MakeFormatCode(kFormatCategoryDate, kFormatIndexCustom, 0, 0), "dd/mm/yyyy", true, "dd-mm-yyyy"},
      {MakeFormatCode(kFormatCategoryDate, kDateLong, 0, 0), "", true, "yyyy\"\xE5\xB9\xB4\"m\"\xE6\x9C\x88\"d\"\xE6\x97\xA5\""},
      {MakeFormatCode(kFormatCategoryTime, 0, 0, 0), "", true, "hh:mm:ss"},
      {MakeFormatCode(kFormatCategoryTime, kFormatIndexCustom, 0, 0), "h:nn am/pm", true, "h:mm AM/PM"},
      {MakeFormatCode(kFormatCategoryDate, kFormatIndexCustom, 0, 0), "c", false, ""},
      {MakeFormatCode(kFormatCategoryBoolean, 0, 0, 0), "", false, ""},
  };
  for (const Case& c : cases) {
    std::string code = "unset";
    EXPECT_EQ(WorkbookNumberFormat(c.code, c.text, code), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(code, c.workbook) << std::hex << c.code << " " << c.text;
    }
  }
}

}  // namespace
}  // namespace vr
