// The preview window over real prepared pages: the layout of every zoom
// mode, the pages drawn wherever they show in the painter, bounded memory
// while paging through a long report, the keys, saving through the report's
// export events, the text search and the in-place editors.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>

#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "engine/Registries.h"
#include "engine/TPrinterParam.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrBandView.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrPrinter.h"
#include "engine/TvrReport.h"
#include "output/TvrTextExport.h"
#include "output/forms/TQtPreviewForm.h"
#include "output/forms/TvrPreviewSearchForm.h"
#include "output/forms/TvrSpeedButton.h"
#include "engine/TOstraLocalize.h"
#include "engine/tests/BuildTestSupport.h"
#include "platform/graphics/TMetafile.h"
#include "platform/graphics/TPrinterDevice.h"
#include "output/forms/tests/FormsTestApp.h"
#include "output/forms/tests/PreviewTestPages.h"
#include "platform/graphics/tests/TestPrinterDevice.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/tests/LeftOpenGuard.h"

namespace vr {
namespace {

using testing::AddTextPage;
using testing::TCell;

void AddPage(TvrEMFPages& pages, const std::vector<TCell>& cells) { AddTextPage(pages, cells); }

class PreviewWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::StartPreviewTests(); }
  void SetUp() override {
    RememberedZoom() = TvrRememberedZoom{};
    report.ShowProgress = false;
    auto scripted = std::make_unique<TScriptedUiService>();
    ui = scripted.get();
    oldUi_ = InstallUiService(std::move(scripted));
  }
  void TearDown() override {
    form.reset();
    InstallUiService(std::move(oldUi_));
  }
  // Opens a window of that size over the report's pages.
  TQtPreviewForm& Open(int width = 1000, int height = 800) {
    form = std::make_unique<TQtPreviewForm>();
    form->resize(width, height);
    form->ShowEmbedded(&report);
    QApplication::processEvents();
    return *form;
  }
  void Pages(int n, const AnsiString& text = "Page") {
    for (int i = 0; i < n; ++i) AddPage(*report.EMFPages, {{text + " " + IntToStr(i + 1)}});
  }
  int RebuiltPages() const {
    int n = 0;
    for (int i = 0; i < form->PageCount(); ++i) n += form->Pages()->Pages(i).Page != nullptr;
    return n;
  }

  TvrReport report;
  std::unique_ptr<TQtPreviewForm> form;
  TScriptedUiService* ui = nullptr;
  std::unique_ptr<TUiService> oldUi_;
};

TEST_F(PreviewWindow, TakesThePagesAndGivesThemBack) {
  Pages(3);
  TQtPreviewForm& f = Open();
  EXPECT_EQ(report.EMFPages->Count(), 0);
  EXPECT_EQ(f.PageCount(), 3);
  EXPECT_EQ(f.Label1->text(), QString::fromUtf8("页 1/3"));
  f.ReturnPages();
  EXPECT_EQ(report.EMFPages->Count(), 3);
  EXPECT_EQ(f.PageCount(), 0);
}

// The layout per zoom mode, on a painter 984 × 749 pixels (the window less
// the tool bar, the bottom panel and the right panel) over three A4 pages.
TEST_F(PreviewWindow, LaysPagesOutPerZoomMode) {
  Pages(3);
  TQtPreviewForm& f = Open(1000, 800);
  ASSERT_EQ(f.PBox->width(), 984);
  ASSERT_EQ(f.PBox->height(), 749);
  const TvrPrnInfo info = f.Pages()->Pages(0).PrnInfo;
  struct Case {
    int tag;               // zoom item
    int perRow;            // pages in the first row
    const char* caption;   // the zoom button
  };
  const Case cases[] = {{100, 1, "100%"}, {50, 2, "50%"}, {25, 3, "25%"}, {1, 1, nullptr}, {2, 1, nullptr}, {3, 2, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    f.ZoomItemClick(c.tag);
    int perRow = 1;
    while (perRow < 3 && f.PageRect(perRow).Top == f.PageRect(0).Top) ++perRow;
    EXPECT_EQ(perRow, c.perRow);
    const TRect r0 = f.PageRect(0);
    if (c.caption) {
      EXPECT_EQ(f.ZoomBtn->Caption(), c.caption);
    }
    const int left = c.perRow == 1 ? (984 - r0.Width()) / 2 : kPageGap;  // one per row: centred
    EXPECT_EQ(r0.Left, left);
    if (c.perRow > 1) {
      EXPECT_EQ(f.PageRect(1).Left, r0.Right + kPageGap);
    }
    EXPECT_EQ(r0.Top, kPageGap);
    switch (c.tag) {
      case 1: EXPECT_EQ(r0.Width(), 984 - 20); break;                        // page width
      case 2: EXPECT_EQ(r0.Height(), 749 - 20); break;                       // whole page
      case 3: EXPECT_NEAR(r0.Width(), (984 - 30) / 2.0, 1); break;          // two pages
      default: EXPECT_EQ(r0.Width(), RoundToEven(info.PageWidth * c.tag / 100.0));
    }
    // The zoom is remembered for the next window.
    EXPECT_EQ(RememberedZoom().Mode, c.tag <= 3 ? c.tag : 0);
  }
  // A free zoom that matches no item keeps the check marks and shows its percent.
  f.ZoomItemClick(50);
  f.SetZoom(1.33, kZoomFree);
  EXPECT_EQ(f.ZoomBtn->Caption(), "133%");
  EXPECT_TRUE(f.ZoomItems[4]->isChecked());  // 50% stays checked
  TQtPreviewForm next;
  next.resize(1000, 800);
  next.ShowEmbedded(&report);  // no pages left with the report: nothing to lay out
  EXPECT_DOUBLE_EQ(next.Zoom(), 1.33);
}

// Pages anywhere in the painter are drawn, also those more than 2000 pixels
// below its top; and only pages that show stay rebuilt.
TEST_F(PreviewWindow, DrawsEveryPageThatShowsInATallPainter) {
  Pages(4);
  TQtPreviewForm& f = Open(900, 2600);
  f.ZoomItemClick(100);
  const TRect third = f.PageRect(2);
  ASSERT_GT(third.Top, 2000);
  ASSERT_LT(third.Top + 200, f.PBox->height());
  const QImage shot = f.PBox->grab().toImage();
  // Inside the third page: white paper, and the page's text drawn in black.
  EXPECT_EQ(shot.pixelColor(third.Left + 5, third.Top + 5), QColor(Qt::white));
  bool ink = false;
  for (int y = third.Top + 40; y < third.Top + 64 && !ink; ++y)
    for (int x = third.Left + 40; x < third.Left + 140 && !ink; ++x) ink = shot.pixelColor(x, y).value() < 80;
  EXPECT_TRUE(ink) << "the third page's text is not drawn";
  // Between the pages: the gray of the page area.
  EXPECT_EQ(shot.pixelColor(third.Left + 5, third.Top - 5), QColor(0x80, 0x80, 0x80));
}

TEST_F(PreviewWindow, PagingThroughALongReportKeepsOnlyTheShownPagesRebuilt) {
  Pages(60);
  TQtPreviewForm& f = Open(900, 700);
  f.ZoomItemClick(100);
  for (int i = 0; i < 59; ++i) {
    f.PgDownClick();
    f.PBox->repaint();
    ASSERT_LE(RebuiltPages(), 2) << "after page " << i + 2;
  }
  EXPECT_EQ(f.CurPage(), 60);
  EXPECT_EQ(f.Label1->text(), QString::fromUtf8("页 60/60"));
}

TEST_F(PreviewWindow, KeysScrollPageAndSwallowOtherControlKeys) {
  Pages(3);
  TQtPreviewForm& f = Open(900, 700);
  f.ZoomItemClick(100);
  struct Case {
    int key;
    Qt::KeyboardModifiers mods;
    bool handled;
    int page;  // the current page after the key
  };
  const Case cases[] = {
      {Qt::Key_End, Qt::ControlModifier, true, 3},      {Qt::Key_PageUp, Qt::ControlModifier, true, 2},
      {Qt::Key_Home, Qt::ControlModifier, true, 1},     {Qt::Key_PageDown, Qt::ControlModifier, true, 2},
      {Qt::Key_End, Qt::NoModifier, false, 2},          {Qt::Key_Home, Qt::NoModifier, false, 2},
      {Qt::Key_X, Qt::ControlModifier, true, 2},        {Qt::Key_X, Qt::NoModifier, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(f.FormKeyDown(c.key, c.mods), c.handled);
    EXPECT_EQ(f.CurPage(), c.page);
  }
  const int v = f.VScrollBar->value();
  EXPECT_TRUE(f.FormKeyDown(Qt::Key_Down, Qt::NoModifier));
  EXPECT_EQ(f.VScrollBar->value(), v + 10);
  EXPECT_TRUE(f.FormKeyDown(Qt::Key_PageDown, Qt::NoModifier));
  EXPECT_EQ(f.VScrollBar->value(), v + 210);
}

TEST_F(PreviewWindow, CtrlEndOnOnePageKeepsItAtTheTop) {
  Pages(1);
  TQtPreviewForm& f = Open();
  EXPECT_TRUE(f.FormKeyDown(Qt::Key_End, Qt::ControlModifier));
  EXPECT_EQ(f.CurPage(), 1);
  EXPECT_EQ(f.VScrollBar->value(), 0);
}

TEST_F(PreviewWindow, PressBetweenPagesStartsHandScrollingAndKeepsThePage) {
  Pages(3);
  TQtPreviewForm& f = Open(900, 700);
  f.ZoomItemClick(25);
  f.MouseDown(f.PageRect(1).Left + 5, f.PageRect(1).Top + 5, true);
  EXPECT_EQ(f.CurPage(), 2);
  f.MouseUp();
  f.MouseDown(f.PageRect(1).Right + 3, 5, true);  // the gray gap
  EXPECT_TRUE(f.PBox->HandScrolling);
  EXPECT_EQ(f.CurPage(), 2);
  f.MouseUp();
  EXPECT_FALSE(f.PBox->HandScrolling);
}

// Save asks the report's before-export event and reports to the after-export
// event; without a handler nothing is exported.
TEST_F(PreviewWindow, SaveExportsThroughTheReportsExportEvents) {
  Pages(2, "Saved");
  TvrTextExport text;
  text.ShowDialog = false;
  int index = -1;
  for (size_t i = 0; i < Registries().ExportFilters.size(); ++i)
    if (Registries().ExportFilters[i].Filter == &text) index = static_cast<int>(i);
  ASSERT_GE(index, 0);
  TQtPreviewForm& f = Open();
  std::vector<std::pair<AnsiString, bool>> after;
  report.OnAfterExportPreparedReport = [&](const AnsiString& name, bool ok) { after.push_back({name, ok}); };
  f.SaveBtnClick();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0], std::make_pair(AnsiString(), false));

  const AnsiString file = AnsiString("/tmp/") + "preview-save-" + IntToStr(getpid()) + ".txt";
  report.OnBeforeExportPreparedReport = [&](const AnsiString&, bool& can, AnsiString& name, int& i, bool& show,
                                            AnsiString&) {
    name = file;
    i = index;
    show = false;
  };
  f.SaveBtnClick();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[1], std::make_pair(file, true));
  EXPECT_EQ(f.PageCount(), 2);  // the window holds the pages again
  std::ifstream in(DiskPath(file));
  std::stringstream all;
  all << in.rdbuf();
  EXPECT_NE(all.str().find("Saved 2"), std::string::npos);
  DeleteFile(file);
}

// A report built after the window's own (the engine's current report) does
// not answer the window's save: the window's report names its export.
TEST_F(PreviewWindow, SaveAsksTheWindowsOwnReportNotTheLastBuilt) {
  Pages(1, "Own");
  TQtPreviewForm& f = Open();
  TvrReport other;
  other.ReportName = "Other";
  report.ReportName = "Own";
  std::vector<AnsiString> asked;
  auto ask = [&](const AnsiString& name, bool&, AnsiString&, int&, bool&, AnsiString&) { asked.push_back(name); };
  report.OnBeforeExportPreparedReport = ask;
  other.OnBeforeExportPreparedReport = ask;
  TvrReport* const saved = Engine().CurReport;
  Engine().CurReport = &other;
  f.SaveBtnClick();
  Engine().CurReport = saved;
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "Own");
}

// The search finds each occurrence in turn with F3, across pages, in Latin
// and Chinese text, with case on and off.
TEST_F(PreviewWindow, FindsTextAcrossPagesWithF3) {
  AddPage(*report.EMFPages, {{"Alpha and alpha", 40, 40}, {"nothing", 40, 100}, {"ALPHA", 40, 160}});
  AddPage(*report.EMFPages, {{"no hit here", 40, 40}});
  AddPage(*report.EMFPages, {{Utf8ToCp936("合计 alpha 金额"), 40, 700}});
  TQtPreviewForm& f = Open(900, 500);
  f.ZoomItemClick(100);
  struct Case {
    const char* text;
    bool caseSensitive;
    std::vector<std::pair<int, int>> hits;  // (page, text top) of each hit in turn
  };
  const Case cases[] = {
      {"alpha", false, {{1, 40}, {1, 160}, {3, 700}}},
      {"alpha", true, {{1, 40}, {3, 700}}},
      {"ALPHA", true, {{1, 160}}},
      {"金额", false, {{3, 700}}},
      {"missing", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    f.SetCurPage(1);
    f.StartSearch(Utf8ToCp936(c.text), c.caseSensitive, true);
    for (size_t i = 0; i < c.hits.size(); ++i) {
      if (i > 0) f.FormKeyDown(Qt::Key_F3, Qt::NoModifier);
      ASSERT_TRUE(f.Found()) << "hit " << i;
      EXPECT_EQ(f.CurPage(), c.hits[i].first);
      // The hit is the text of the cell at that top (drawn inside its frame).
      EXPECT_GE(f.FoundRect().Top, c.hits[i].second);
      EXPECT_LT(f.FoundRect().Top, c.hits[i].second + 24);
      // The hit is scrolled into the view.
      const int top = f.PageRect(f.CurPage() - 1).Top + f.OffsetY() + f.FoundRect().Bottom;
      EXPECT_GE(top, 0);
      EXPECT_LE(top, f.PBox->height());
    }
    f.FormKeyDown(Qt::Key_F3, Qt::NoModifier);
    EXPECT_FALSE(f.Found());
  }
  // A Chinese search text never matches across two characters' bytes:
  // "计金" does not occur in "合计 alpha 金额", nor does a half character.
  f.StartSearch(Utf8ToCp936("计金"), false, true);
  EXPECT_FALSE(f.Found());
  // Only the page with the last hit (none now) stays rebuilt.
  EXPECT_LE(RebuiltPages(), 2);
}

// The search dialog: its texts, and OK with a text and "from the current
// page" searches from the page shown.
TEST_F(PreviewWindow, TheSearchDialogStartsASearchFromTheCurrentPage) {
  AddPage(*report.EMFPages, {{"target one"}});
  AddPage(*report.EMFPages, {{"nothing"}});
  AddPage(*report.EMFPages, {{"target three"}});
  TQtPreviewForm& f = Open(900, 500);
  f.SetCurPage(2);
  QString caption;
  // Closed should it still be open later (only this showing of it).
  QTimer::singleShot(0, [&caption] {
    auto* d = dynamic_cast<TvrPreviewSearchForm*>(QApplication::activeModalWidget());
    if (!d) return;
    testing::RejectIfLeftOpen(d, 5000);
    caption = d->windowTitle();
    d->Edit1->setText("TARGET");
    d->RB2->setChecked(true);
    d->Button1->click();
  });
  f.FindBtnClick();
  EXPECT_EQ(caption, QString::fromUtf8("查找文本"));
  ASSERT_TRUE(f.Found());
  EXPECT_EQ(f.CurPage(), 3);
}

// The editor lies over the cell as drawn at any zoom and horizontal scroll:
// a click at the editor's middle hits that very cell.
TEST_F(PreviewWindow, EditorSitsOverTheCellAtEveryZoomAndScroll) {
  AddPage(*report.EMFPages, {{"first", 500, 300, 200, 24, 1, 0}, {"second", 500, 400, 200, 24, 1, 1}});
  report.CanWriteReport = true;
  report.EMFPages->CanWriteReport = true;
  TQtPreviewForm& f = Open(600, 500);
  for (int zoom : {100, 150, 200}) {
    SCOPED_TRACE(zoom);
    f.ZoomItemClick(zoom);
    f.HScrollBar->setValue(f.HScrollBar->maximum() / 2);
    f.VScrollBar->setValue(f.PageRect(0).Top + RoundToEven(300 * zoom / 100.0) - 100);
    f.HideCellEditors();
    const TRect page = f.PageRect(0);
    const int x = page.Left + f.OffsetX() + RoundToEven(600 * zoom / 100.0);
    const int y = page.Top + f.OffsetY() + RoundToEven(310 * zoom / 100.0);
    f.MouseDown(x, y, true);
    f.MouseUp();
    ASSERT_TRUE(f.Editing());
    EXPECT_EQ(f.EditObjectIndex(), 0);
    const QRect g = f.EdtEnter->geometry();
    EXPECT_TRUE(f.EdtEnter->isVisible());
    EXPECT_NEAR(g.left(), page.Left + f.OffsetX() + 500 * zoom / 100.0, 1);
    EXPECT_NEAR(g.top(), page.Top + f.OffsetY() + 300 * zoom / 100.0, 1);
    EXPECT_NEAR(g.width(), 200 * zoom / 100.0 + 1, 1);
  }
}

TEST_F(PreviewWindow, EditedCellShowsInATextExportOfTheEditedPages) {
  AddPage(*report.EMFPages, {{"old text", 40, 40, 200, 24, 1, 0}, {"12", 40, 100, 200, 24, 1, 1}});
  AddPage(*report.EMFPages, {{"page two", 40, 40, 200, 24, 1, 0}});
  report.EMFPages->CanWriteReport = true;
  TQtPreviewForm& f = Open();
  f.BeginCellEdit(0, 0);
  ASSERT_EQ(f.ActiveEditor(), f.EdtEnter);
  EXPECT_EQ(f.GetCellEditText(), "old text");
  f.EdtEnter->setText("new text");
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(f.EdtEnter, &enter);
  // Enter moved on to the number cell; letters are refused there.
  EXPECT_EQ(f.EditObjectIndex(), 1);
  f.EdtEnter->setText("twelve");
  EXPECT_FALSE(f.CommitEdit());
  ASSERT_FALSE(ui->Asked.empty());
  EXPECT_NE(ui->Asked.back().Text.find(Utf8ToCp936("数字")), std::string::npos);
  f.EdtEnter->setText("12.5");
  QApplication::sendEvent(f.EdtEnter, &enter);
  EXPECT_EQ(f.EditPage(), 1);  // across to the next page's cell
  f.HideCellEditors();

  TvrTextExport text;
  text.ShowDialog = false;
  f.ReturnPages();
  AnsiString file = AnsiString("/tmp/") + "preview-edit-" + IntToStr(getpid()) + ".txt";
  ASSERT_TRUE(report.ExportTo(text, file));
  std::ifstream in(DiskPath(file));
  std::stringstream all;
  all << in.rdbuf();
  EXPECT_NE(all.str().find("new text"), std::string::npos);
  EXPECT_NE(all.str().find("12.5"), std::string::npos);
  EXPECT_EQ(all.str().find("old text"), std::string::npos);
  DeleteFile(file);
}

// Two system printers whose jobs record the texts of each sheet.
class TTwoPrinters : public testing::TTestPrinterDevice {
 public:
  struct TJob : TPrintJob {
    explicit TJob(std::vector<std::vector<AnsiString>>& sheets) : sheets_(sheets), canvas_(meta_) {
      sheets_.emplace_back();
    }
    TCanvas& Canvas() override { return canvas_; }
    void NewPage() override { Flush(); }
    bool EndDoc() override {
      Flush();
      sheets_.pop_back();
      return true;
    }
    void Abort() override {}
    void Flush() {
      for (const TMetaRecord& r : meta_.Records)
        if (r.Kind == TMetaRecordKind::mrText) sheets_.back().push_back(r.Text);
      meta_.Clear();
      sheets_.emplace_back();
    }
    std::vector<std::vector<AnsiString>>& sheets_;
    TMetafile meta_;
    TMetafileCanvas canvas_;
  };
  TTwoPrinters() {
    PaperList = {{kPaperA4, "A4", 2100, 2970}};
    Geometry = {96, 96, 794, 1123, 10, 10, 774, 1103};
    TurnsWithLandscape = false;
  }
  std::vector<std::vector<AnsiString>> Sheets;
  std::unique_ptr<TPrintJob> BeginDoc(const AnsiString&) override { return std::make_unique<TJob>(Sheets); }
};

// A print dialog that answers as the test says, installed as the engine's.
class TAnsweringPrintDialog : public TvrPrintDialog {
 public:
  explicit TAnsweringPrintDialog(std::function<bool(TvrPrintJob&)> answer) : answer_(std::move(answer)) {}
  bool Execute(TvrPrintJob& job) override { return answer_(job); }

 private:
  std::function<bool(TvrPrintJob&)> answer_;
};

class PreviewPrinting : public PreviewWindow {
 protected:
  void Answer(std::function<bool(TvrPrintJob&)> answer) {
    SetPrintDialogFactory([answer] { return std::make_unique<TAnsweringPrintDialog>(answer); });
  }
  void SetUp() override {
    PreviewWindow::SetUp();
    auto device = std::make_unique<TTwoPrinters>();
    printers = device.get();
    InitEnginePrinter(std::move(device));
    EnginePrinter().SetPrinterIndex(0);
    Pages(3, "Printed");
  }
  void TearDown() override {
    PreviewWindow::TearDown();
    SetPrintDialogFactory(nullptr);
    InitEnginePrinter(nullptr);
  }
  // Builds the report from a template of its own in place of the stored
  // pages (one text in the page header), so that it can be built again.
  bool BuildFromTemplate(const AnsiString& text) {
    report.EMFPages->Clear();
    TvrPage& page = report.Pages.Add();
    testing::TemplateBand(page, btPageHeader, Bounds(0, 20, 700, 40), "Band1");
    testing::TemplateText(page, Bounds(20, 20, 200, 20), text, "Memo1");
    return report.PrepareReport();
  }
  TTwoPrinters* printers = nullptr;
};

TEST_F(PreviewPrinting, PrintsTheStoredJobWithoutTheDialog) {
  report.ShowPrintDialog = false;
  TQtPreviewForm& f = Open();
  ASSERT_TRUE(f.PrintBtn->isEnabled());
  bool asked = false;
  Answer([&](TvrPrintJob&) { return asked = true; });
  f.PrintJob.RangeKind = prPageList;
  f.PrintJob.PageList = "2-3";
  f.PrintBtnClick();
  EXPECT_FALSE(asked);
  ASSERT_EQ(printers->Sheets.size(), 2u);
  EXPECT_EQ(printers->Sheets[0], std::vector<AnsiString>{"Printed 2"});
  EXPECT_EQ(f.PageCount(), 3);  // the window holds the pages again
  EXPECT_EQ(f.PrintJob.PrinterName, "Office");
}

// Another printer chosen for pages that cannot be made again for its paper:
// nothing prints, and the user is told so.
TEST_F(PreviewPrinting, AnotherPrinterForPagesThatCannotBeRebuiltIsToldToTheUser) {
  struct Case {
    bool canRebuild, rebuildPrinter;
  };
  for (const Case c : {Case{false, true}, Case{true, false}}) {
    SCOPED_TRACE(c.canRebuild);
    report.CanRebuild = c.canRebuild;
    report.RebuildPrinter = c.rebuildPrinter;
    TQtPreviewForm& f = Open();
    Answer([](TvrPrintJob&) {
      EnginePrinter().SetPrinterIndex(1);
      return true;
    });
    ui->Asked.clear();
    f.PrintBtnClick();
    EXPECT_TRUE(printers->Sheets.empty());
    ASSERT_EQ(ui->Asked.size(), 1u);
    EXPECT_EQ(ui->Asked[0].Text, LoadLocaleStr(kTextNotRebuiltForPrinter));
    EnginePrinter().SetPrinterIndex(0);
    f.ReturnPages();
  }
}

// A saved print setting selects its printer and becomes the job; the next
// print follows it without the dialog.
TEST_F(PreviewPrinting, ASavedSettingSelectsItsPrinterAndBecomesTheJob) {
  // A report built from its template, so that it can be built again for
  // another printer.
  ASSERT_TRUE(BuildFromTemplate("Saved"));
  report.ShowPrintDialog = false;
  TQtPreviewForm& f = Open();
  TPrinterParam param;
  param.PrinterName = "Label";
  param.PagesType = prPageList;
  param.PagesNumbers = "1,3";
  param.Copys = 0;  // as the table's default entry holds
  param.Collate = false;
  param.PrintPage = 1;
  TvrPreview& panel = f;  // through the preview's own entry
  panel.ApplyPrinterParam(param);
  EXPECT_EQ(EnginePrinter().PrinterIndex, 1);
  EXPECT_EQ(f.PrintJob.PrinterName, "Label");
  EXPECT_EQ(f.PrintJob.RangeKind, prPageList);
  EXPECT_EQ(f.PrintJob.PageList, "1,3");
  EXPECT_EQ(f.PrintJob.Copies, 1);
  EXPECT_FALSE(f.PrintJob.Collate);
  EXPECT_EQ(f.PrintJob.PageChoice, 1);
  f.PrintBtnClick();  // the odd pages of 1 and 3: the one page there is
  ASSERT_EQ(printers->Sheets.size(), 1u);
  EXPECT_EQ(printers->Sheets[0], std::vector<AnsiString>{"Saved"});

  // Pages that cannot be made again for another printer: the user is told,
  // the printer before is selected again and the job stays.
  report.CanRebuild = false;
  param.PrinterName = "Office";
  param.PagesType = 7;  // out of range
  ui->Asked.clear();
  f.ApplyPrinterParam(param);
  EXPECT_EQ(EnginePrinter().PrinterIndex, 1);
  EXPECT_EQ(f.PrintJob.PrinterName, "Label");
  ASSERT_EQ(ui->Asked.size(), 1u);
  EXPECT_EQ(ui->Asked[0].Text, LoadLocaleStr(kTextNotRebuiltForPrinter));
  // A printer the platform does not list leaves the printer as it is.
  report.CanRebuild = true;
  param.PrinterName = "Gone";
  f.ApplyPrinterParam(param);
  EXPECT_EQ(EnginePrinter().PrinterIndex, 1);
  EXPECT_EQ(f.PrintJob.RangeKind, prAllPages);
}

TEST_F(PreviewPrinting, CancellingTheDialogPrintsNothingAndKeepsTheJob) {
  TQtPreviewForm& f = Open();
  Answer([](TvrPrintJob& job) {
    job.Copies = 5;
    return false;
  });
  f.PrintBtnClick();
  EXPECT_TRUE(printers->Sheets.empty());
  EXPECT_EQ(f.PrintJob.Copies, 1);
  // OK with copies and the current page prints that page that often.
  Answer([](TvrPrintJob& job) {
    job.Copies = 2;
    job.Collate = false;
    job.RangeKind = prCurrentPage;
    return true;
  });
  f.SetCurPage(3);
  f.PrintBtnClick();
  ASSERT_EQ(printers->Sheets.size(), 2u);
  EXPECT_EQ(printers->Sheets[1], std::vector<AnsiString>{"Printed 3"});
  EXPECT_EQ(f.PrintJob.Copies, 2);
}

// Page setup builds the report again from its template with the margins and
// orientation chosen; pages that cannot be built again stay as they are.
TEST_F(PreviewPrinting, PageSetupBuildsTheReportAgainWithTheChosenMargins) {
  ASSERT_TRUE(BuildFromTemplate("Set up"));
  TQtPreviewForm& f = Open();
  TQtPreviewForm::TPageSetup shown;
  f.PageSetupDialog = [&](TQtPreviewForm&, TQtPreviewForm::TPageSetup& setup) {
    shown = setup;
    setup.Margins = Rect(2000, 1500, 1000, 1000);  // hundredths of a millimetre
    setup.Orientation = 1;
    return true;
  };
  f.PageSetupBtnClick();
  EXPECT_EQ(shown.Orientation, 0);
  ASSERT_EQ(f.PageCount(), 1);
  EXPECT_EQ(report.Pages[0].pgMargins, Rect(72, 54, 36, 36));
  EXPECT_EQ(f.Pages()->Pages(0).pgOr, 1);
  EXPECT_EQ(f.Pages()->Pages(0).pgMargins, Rect(72, 54, 36, 36));

  report.CanRebuild = false;  // as after loading a prepared-pages file
  ui->Asked.clear();
  bool asked = false;
  f.PageSetupDialog = [&](TQtPreviewForm&, TQtPreviewForm::TPageSetup&) { return asked = true; };
  f.PageSetupBtnClick();
  EXPECT_FALSE(asked);
  EXPECT_EQ(ui->Asked.size(), 1u);
  EXPECT_EQ(f.PageCount(), 1);
}

}  // namespace
}  // namespace vr
