// Delivering a report: print sequences on a recording printer (page lists,
// copies, parity, paper changes, cancelling), exporting with the preview's
// pages borrowed back, the preview windows, the printer choice, the
// designer and object lookup.
#include <gtest/gtest.h>

#include <unistd.h>

#include "engine/EngineStart.h"
#include "engine/DesignerHooks.h"
#include "engine/EngineState.h"
#include "engine/TvrEditorRegistry.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrExportFilter.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrHostControl.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPreview.h"
#include "engine/TvrPrintDialog.h"
#include "engine/TvrPrinter.h"
#include "engine/TvrReport.h"
#include "engine/tests/LoggingDesigner.h"
#include "engine/tests/ObjectTestSupport.h"
#include "platform/graphics/tests/TestPrinterDevice.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/UiService.h"

namespace vr {
namespace {

using testing::TEngineGuard;
using testing::TRecordingCanvas;

// One print job as the printer received it: its settings when it began,
// the texts drawn on each of its sheets and how it ended.
struct TJobRecord {
  AnsiString Title;
  int Copies = 0;
  int PaperSize = 0;
  bool Landscape = false;
  std::vector<std::vector<AnsiString>> Sheets{1};
  bool Ended = false, Aborted = false;
};

class TRecordingJob : public TPrintJob, public TRecordingCanvas {
 public:
  explicit TRecordingJob(std::vector<TJobRecord>& jobs) : jobs_(jobs), index_(jobs.size() - 1) {}
  TCanvas& Canvas() override { return *this; }
  void NewPage() override { record().Sheets.emplace_back(); }
  bool EndDoc() override {
    record().Ended = true;
    return true;
  }
  void Abort() override { record().Aborted = true; }
  void ExtTextOut(int x, int y, unsigned options, const TRect* clip, const AnsiString& text,
                  const std::vector<int>* dx) override {
    TRecordingCanvas::ExtTextOut(x, y, options, clip, text, dx);
    record().Sheets.back().push_back(text);
  }

 private:
  TJobRecord& record() { return jobs_[index_]; }
  std::vector<TJobRecord>& jobs_;
  size_t index_;
};

// Two printers at 600 dpi with A4, Letter and a custom size; records the
// jobs it is given.
class TRecordingPrinter : public testing::TTestPrinterDevice {
 public:
  TRecordingPrinter() { DriverName = "recording"; }
  std::vector<TJobRecord> Jobs;

  std::unique_ptr<TPrintJob> BeginDoc(const AnsiString& title) override {
    TJobRecord r;
    r.Title = title;
    r.Copies = Settings.Copies;
    r.PaperSize = Settings.PaperSize;
    r.Landscape = Settings.Landscape;
    Jobs.push_back(r);
    return std::make_unique<TRecordingJob>(Jobs);
  }
};

TvrPreparedPaper Paper(uint8_t orientation) {
  TvrPreparedPaper p;
  p.PaperSize = kPaperA4;
  p.Width = orientation ? 2970 : 2100;
  p.Height = orientation ? 2100 : 2970;
  p.Orientation = orientation;
  p.Bin = kDefaultBin;
  p.UseMargins = true;
  return p;
}

// Appends a prepared page holding one text object with that text.
void AddPage(TvrEMFPages& pages, const AnsiString& text, uint8_t orientation = 0) {
  pages.Add(Paper(orientation));
  const int index = pages.Count() - 1;
  TvrEMFPage& page = pages.Pages(index);
  page.Page = std::make_unique<TvrRebuiltPage>();
  auto memo = std::make_unique<TvrMemoView>();
  memo->SetBounds(20, 20, 200, 20);
  memo->Memo.Add(text);
  page.Page->Objects.push_back(std::move(memo));
  pages.StorePage(index);
  page.Page.reset();
}

// The texts of every sheet of every job, one entry per sheet.
std::vector<AnsiString> Sheets(const std::vector<TJobRecord>& jobs) {
  std::vector<AnsiString> out;
  for (const TJobRecord& j : jobs)
    for (const auto& sheet : j.Sheets) {
      AnsiString s;
      for (const AnsiString& t : sheet) s += t;
      out.push_back(s);
    }
  return out;
}

class ReportDeliveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartEngine();
    auto device = std::make_unique<TRecordingPrinter>();
    printer = device.get();
    InitEnginePrinter(std::move(device));
    auto ui = std::make_unique<TScriptedUiService>();
    this->ui = ui.get();
    oldUi_ = InstallUiService(std::move(ui));
    report = std::make_unique<TvrReport>();
    report->ShowProgress = false;
  }
  void TearDown() override {
    report.reset();
    InstallUiService(std::move(oldUi_));
    InitEnginePrinter(nullptr);
  }
  void AddPages(int n) {
    for (int i = 1; i <= n; ++i) AddPage(*report->EMFPages, "p" + IntToStr(i));
  }

  TEngineGuard guard_;
  TRecordingPrinter* printer = nullptr;
  TScriptedUiService* ui = nullptr;
  std::unique_ptr<TvrReport> report;

 private:
  std::unique_ptr<TUiService> oldUi_;
};

TEST_F(ReportDeliveryTest, PageListsCopiesAndParityChooseTheSheets) {
  AddPages(4);
  struct Case {
    const char* list;
    int copies;
    uint8_t parity;
    bool driverCopies;
    std::vector<AnsiString> sheets;
    int jobCopies;
  } cases[] = {
      {"1-4", 1, 2, false, {"p2", "p4"}, 1},
      {"", 1, 1, false, {"p1", "p3"}, 1},
      {"1-2", 3, 0, false, {"p1", "p1", "p1", "p2", "p2", "p2"}, 1},
      {"1-2", 3, 0, true, {"p1", "p2"}, 3},
      {"3-", 0, 0, false, {"p3", "p4"}, 1},  // copies below 1 print once
      {"4,2", 1, 0, false, {"p2", "p4"}, 1},  // pages print in their order
  };
  for (const Case& c : cases) {
    printer->Jobs.clear();
    report->PrintPreparedReport(c.list, c.copies, c.parity, c.driverCopies);
    ASSERT_EQ(printer->Jobs.size(), 1u) << c.list;
    EXPECT_EQ(Sheets(printer->Jobs), c.sheets) << c.list << " x" << c.copies;
    EXPECT_EQ(printer->Jobs[0].Copies, c.jobCopies) << c.list;
    EXPECT_TRUE(printer->Jobs[0].Ended);
  }
  EXPECT_EQ(report->PrintPageList, "4,2");
  EXPECT_EQ(report->PrintCopies, 1);
  // The job takes the report's title, or "Untitled".
  EXPECT_EQ(printer->Jobs[0].Title, "Untitled");
  report->Title = "Sales";
  printer->Jobs.clear();
  report->PrintPreparedReport("1", 1, 0, true);
  EXPECT_EQ(printer->Jobs[0].Title, "Sales");
  EXPECT_THROW(report->PrintPreparedReport("1,x", 1, 0, true), EConvertError);
}

TEST_F(ReportDeliveryTest, EveryPaperChangeStartsANewJobThatKeepsTheDriverCopies) {
  TvrEMFPages& pages = *report->EMFPages;
  AddPage(pages, "portrait 1");
  AddPage(pages, "landscape", 1);
  AddPage(pages, "portrait 2");
  int printReports = 0;
  report->OnPrintReport = [&] { ++printReports; };
  report->PrintPreparedReport("", 2, 0, true);
  EXPECT_EQ(printReports, 1);
  ASSERT_EQ(printer->Jobs.size(), 3u);
  EXPECT_EQ(Sheets(printer->Jobs), (std::vector<AnsiString>{"portrait 1", "landscape", "portrait 2"}));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(printer->Jobs[i].Landscape, i == 1);
    EXPECT_EQ(printer->Jobs[i].Copies, 2) << "job " << i;  // applying a paper resets the driver's count
    EXPECT_TRUE(printer->Jobs[i].Ended);
  }
  // Only printed pages start jobs: the last two make two, and a selection
  // of nothing sends no empty job.
  printer->Jobs.clear();
  report->PrintPreparedReport("2,3", 1, 0, true);
  EXPECT_EQ(printer->Jobs.size(), 2u);
  EXPECT_EQ(Sheets(printer->Jobs), (std::vector<AnsiString>{"landscape", "portrait 2"}));
  printer->Jobs.clear();
  report->PrintPreparedReport("1", 1, 2, true);
  EXPECT_TRUE(printer->Jobs.empty());
}

// The print command of a preview: the job's range kind picks the page
// text; a cancelled dialog prints nothing; with ShowPrintDialog off no
// dialog is asked.
TEST_F(ReportDeliveryTest, PrintWithDialogPrintsTheJobUnlessTheDialogIsCancelled) {
  AddPages(4);
  int asked = 0;
  bool answer = false;
  struct TAnsweringDialog : TvrPrintDialog {
    int& asked;
    bool& answer;
    TAnsweringDialog(int& a, bool& b) : asked(a), answer(b) {}
    bool Execute(TvrPrintJob& job) override {
      ++asked;
      job.Copies = 2;
      return answer;
    }
  };
  SetPrintDialogFactory([&] { return std::make_unique<TAnsweringDialog>(asked, answer); });
  TvrPrintJob job;
  job.RangeKind = prPageList;
  job.PageList = "2-3";
  EXPECT_FALSE(PrintWithDialog(*report, job, 4));
  EXPECT_TRUE(printer->Jobs.empty());

  answer = true;
  job.Collate = false;
  EXPECT_TRUE(PrintWithDialog(*report, job, 4));
  EXPECT_EQ(Sheets(printer->Jobs), (std::vector<AnsiString>{"p2", "p2", "p3", "p3"}));

  printer->Jobs.clear();
  report->ShowPrintDialog = false;
  job.RangeKind = prCurrentPage;
  job.Copies = 1;
  EXPECT_TRUE(PrintWithDialog(*report, job, 4));
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(Sheets(printer->Jobs), (std::vector<AnsiString>{"p4"}));
  SetPrintDialogFactory(nullptr);
}

TEST_F(ReportDeliveryTest, ATerminatedReportAbortsItsJob) {
  AddPages(3);
  report->OnProgress = [&](int n) {
    if (n == 1) report->Terminated = true;
  };
  report->PrintPreparedReport("", 1, 0, true);
  ASSERT_EQ(printer->Jobs.size(), 1u);
  EXPECT_TRUE(printer->Jobs[0].Aborted);
  EXPECT_FALSE(printer->Jobs[0].Ended);
  EXPECT_EQ(Sheets(printer->Jobs), (std::vector<AnsiString>{"p1"}));

  // The cancel button of the progress window terminates the report too;
  // cancelled before the first page, no job is sent at all.
  report->OnProgress = nullptr;
  report->ShowProgress = true;
  TvrProgressForm& window = EngineGlobals().BuildProgressForm();
  report->OnPrintReport = [&] { window.Cancel(); };
  printer->Jobs.clear();
  report->PrintPreparedReport("", 1, 0, true);
  EXPECT_TRUE(printer->Jobs.empty());
  EXPECT_TRUE(report->Terminated);
  EXPECT_EQ(Cp936ToUtf8(window.Caption), "正在准备报表");
  EXPECT_EQ(Cp936ToUtf8(window.FirstCaption), "正在打印页:");
}

TEST_F(ReportDeliveryTest, ThePrintedPageFillsThePaperOrItsMargins) {
  // A filled object at the page's corner shows where the page lands.
  TvrEMFPages& pages = *report->EMFPages;
  for (bool useMargins : {true, false}) {
    TvrPreparedPaper paper = Paper(0);
    paper.UseMargins = useMargins;
    paper.Margins = Rect(20, 30, 0, 0);
    pages.Add(paper);
    TvrEMFPage& page = pages.Pages(pages.Count() - 1);
    page.Page = std::make_unique<TvrRebuiltPage>();
    auto box = std::make_unique<TvrMemoView>();
    box->SetBounds(0, 0, 100, 50);
    box->FillColor = 0xFFFFFF;
    page.Page->Objects.push_back(std::move(box));
    pages.StorePage(pages.Count() - 1);
    page.Page.reset();
  }
  std::vector<TRect> fills;
  struct TFillJob : TRecordingCanvas, TPrintJob {
    std::vector<TRect>& Out;
    explicit TFillJob(std::vector<TRect>& out) : Out(out) {}
    TCanvas& Canvas() override { return *this; }
    void NewPage() override {}
    bool EndDoc() override { return true; }
    void Abort() override {}
    void FillRect(const TRect& r) override { Out.push_back(r); }
  };
  struct TFillPrinter : TRecordingPrinter {
    std::vector<TRect>* Out = nullptr;
    std::unique_ptr<TPrintJob> BeginDoc(const AnsiString&) override { return std::make_unique<TFillJob>(*Out); }
  };
  auto device = std::make_unique<TFillPrinter>();
  device->Out = &fills;
  InitEnginePrinter(std::move(device));
  report->PrintPreparedReport("", 1, 0, true);
  ASSERT_EQ(fills.size(), 2u);
  // 600 dpi with a printable area from (100, 100); 4761 printer pixels
  // make 727 design pixels across, 6816 make 1041 down.
  EXPECT_EQ(fills[0].Left, 0);  // with margins: the whole paper
  EXPECT_EQ(fills[0].Top, 0);
  EXPECT_EQ(fills[1].Left, 100 + 131);  // inside the printable area and its margin
  EXPECT_EQ(fills[1].Top, 100 + 196);
  EXPECT_FALSE(pages.Pages(0).Page);  // the rebuilt pages are freed again
  EXPECT_EQ(pages.Pages(1).Visible, 0);
}

// The preview that the host placed: it keeps the pages it shows.
class TPanelPreview : public TvrPreview {
 public:
  int Shown = 0;

 protected:
  void ShowFirstPage() override { ++Shown; }
};

class TThrowingFilter : public TvrExportFilter {
 public:
  int Pages = 0;
  void BeginPage() override {
    if (++Pages == 2) throw EWriteError("disk full");
  }
};

TEST_F(ReportDeliveryTest, ThePreviewKeepsThePagesAndLendsThemOnEveryPath) {
  AddPages(2);
  TPanelPreview preview;
  report->Preview = &preview;
  report->ShowPreparedReport();
  EXPECT_TRUE(preview.HoldsPages());
  EXPECT_EQ(report->EMFPages->Count(), 0);
  EXPECT_EQ(preview.Shown, 1);

  char dir[] = "/tmp/vessa-delivery-XXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  AnsiString file = AnsiString(dir) + "/out.txt";
  TThrowingFilter failing;
  EXPECT_THROW(report->ExportTo(failing, file), EWriteError);
  EXPECT_EQ(failing.Pages, 2);  // it had the preview's two pages
  EXPECT_FALSE(FileExists(file));
  EXPECT_TRUE(preview.HoldsPages());
  EXPECT_EQ(report->EMFPages->Count(), 0);
  EXPECT_EQ(report->CurrentFilter, nullptr);

  // Printing borrows them back too, and returns them after a printer error.
  report->PrintPreparedReport("", 1, 0, true);
  EXPECT_EQ(Sheets(printer->Jobs), (std::vector<AnsiString>{"p1", "p2"}));
  EXPECT_TRUE(preview.HoldsPages());
  EXPECT_EQ(report->EMFPages->Count(), 0);
  TvrPrinter& prn = EnginePrinter();
  prn.SetPrinterIndex(prn.VirtualPrinterIndex);  // no print jobs there
  report->ShowProgress = true;                   // the error leaves the progress window first
  EXPECT_THROW(report->PrintPreparedReport("", 1, 0, true), Exception);
  EXPECT_TRUE(preview.HoldsPages());
  EXPECT_EQ(report->EMFPages->Count(), 0);
  EXPECT_EQ(preview.Shown, 4);

  // A preview that shows another report lends nothing.
  TvrReport other;
  AddPage(*other.EMFPages, "other");
  other.Preview = &preview;
  TvrExportFilter plain;
  EXPECT_TRUE(other.ExportTo(plain, file));
  EXPECT_EQ(report->EMFPages->Count(), 0);
  EXPECT_TRUE(preview.HoldsPages());
  DeleteFile(file);
  rmdir(dir);
}

// A drill-down click rebuilds through the report, also on the fresh list
// the report gets when a preview takes its pages.
TEST_F(ReportDeliveryTest, PreparedPagesRebuildThroughTheirReport) {
  report->Pages.Add();
  AddPages(1);
  TPanelPreview preview;
  report->Preview = &preview;
  report->ShowPreparedReport();
  TvrEMFPages& fresh = *report->EMFPages;
  ASSERT_TRUE(fresh.RebuildReport);
  EXPECT_EQ(fresh.DrillDownStates, &report->DrillDownStates);
  report->CanRebuild = false;
  fresh.RebuildReport();
  EXPECT_TRUE(report->CanRebuild);
  EXPECT_EQ(report->EMFPages.get(), &fresh);  // built into the report's current list
}

TEST_F(ReportDeliveryTest, ExportStopsWhenTheFilterRefuses) {
  AddPages(2);
  char dir[] = "/tmp/vessa-delivery-XXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  const AnsiString target = AnsiString(dir) + "/out.txt";
  struct TCountingFilter : TvrExportFilter {
    int OptionsAnswer = 1;
    int Pages = 0;
    int ShowOptionsDialog() override { return OptionsAnswer; }
    void EndPage() override { ++Pages; }
  } filter;

  filter.OnBeforeExport = [](AnsiString&, bool& goOn) { goOn = false; };
  AnsiString file = target;
  EXPECT_FALSE(report->ExportTo(filter, file));
  EXPECT_FALSE(FileExists(target));

  filter.OnBeforeExport = nullptr;
  filter.OptionsAnswer = 2;
  EXPECT_FALSE(report->ExportTo(filter, file));
  EXPECT_FALSE(FileExists(target));
  EXPECT_EQ(filter.Pages, 0);

  // Going on, the handler may rename the file; the name used comes back.
  filter.OptionsAnswer = 1;
  filter.OnBeforeExport = [&](AnsiString& name, bool&) { name = AnsiString(dir) + "/renamed.txt"; };
  report->ShowProgress = true;
  report->Title = "Sales";
  EXPECT_TRUE(report->ExportTo(filter, file));
  EXPECT_EQ(file, AnsiString(dir) + "/renamed.txt");
  EXPECT_TRUE(FileExists(file));
  EXPECT_EQ(filter.Pages, 2);
  EXPECT_EQ(Cp936ToUtf8(EngineGlobals().BuildProgressForm().Caption), "正在准备报表 - Sales");
  EXPECT_EQ(report->CurrentFilter, nullptr);
  DeleteFile(file);
  rmdir(dir);
}

TEST_F(ReportDeliveryTest, PreviewWindowsTakeCaptionStyleAndPlace) {
  report->ShowPreparedReport();
  EXPECT_EQ(report->PreviewForm(), nullptr);  // no pages: nothing opens

  AddPages(1);
  report->Title = "Sales";
  report->MDIPreview = true;
  report->ShowPreparedReport();
  TPreviewForm* own = report->PreviewForm();
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(Cp936ToUtf8(own->Caption), "预览 - Sales");
  EXPECT_TRUE(own->MdiChild);
  EXPECT_TRUE(own->WindowStateNormal);
  EXPECT_TRUE(own->HoldsPages());
  EXPECT_TRUE(own->Bordered);
  EXPECT_EQ(EmbeddedPreview(), nullptr);
  EXPECT_EQ(report->EMFPages->Count(), 0);

  // In a host control: a borderless window at the control's corner that
  // the control owns.
  AddPages(1);
  report->Title.clear();
  report->MDIPreview = false;
  auto host = std::make_unique<TvrHostControl>();
  report->ShowPreparedReport(host.get());
  TPreviewForm* embedded = report->PreviewForm();
  ASSERT_NE(embedded, nullptr);
  EXPECT_EQ(EmbeddedPreview(), embedded);
  EXPECT_EQ(host->WindowCount(), 1);
  EXPECT_FALSE(embedded->Bordered);
  EXPECT_EQ(embedded->Left, 0);
  EXPECT_FALSE(embedded->MdiChild);
  EXPECT_EQ(Cp936ToUtf8(embedded->Caption), "预览");
  EXPECT_TRUE(embedded->HoldsPages());
  host.reset();  // the host closes: the window goes with it
  EXPECT_EQ(EmbeddedPreview(), nullptr);
  EXPECT_EQ(report->PreviewForm(), nullptr);
}

TEST_F(ReportDeliveryTest, ChangePrinterGoesBackToTheOldOneOnFailure) {
  TvrPage& page = report->Pages.Add();
  TvrPrinter& prn = EnginePrinter();
  ASSERT_EQ(prn.PrinterIndex, 0);
  EXPECT_TRUE(report->ChangePrinter(0, 1));
  EXPECT_EQ(prn.PrinterIndex, 1);
  EXPECT_EQ(printer->Index, 1);
  EXPECT_EQ(report->PrinterName, "Label");
  EXPECT_EQ(page.PrnInfo.PageWidthPx, 4961);  // the page took the new printer's metrics
  EXPECT_TRUE(ui->Asked.empty());

  EXPECT_FALSE(report->ChangePrinter(1, 7));
  ASSERT_EQ(ui->Asked.size(), 1u);
  EXPECT_EQ(Cp936ToUtf8(ui->Asked[0].Text), "所选打印机错误");
  EXPECT_EQ(Cp936ToUtf8(ui->Asked[0].Caption), "错误");
  EXPECT_EQ(ui->Asked[0].Flags, MB_OK | MB_ICONERROR);
  EXPECT_EQ(prn.PrinterIndex, 1);
  EXPECT_EQ(report->PrinterName, "Label");

  // SetPrinterTo remembers the name; it selects only without PrintToDefault.
  report->SetPrinterTo("Office");
  EXPECT_EQ(prn.PrinterIndex, 0);
  report->PrintToDefault = 0xFFFF;
  report->SetPrinterTo("Label");
  EXPECT_EQ(prn.PrinterIndex, 0);
  EXPECT_EQ(report->PrinterName, "Label");
}

// A designer that records how the report drives it; the log outlives it.
class TFakeDesigner : public testing::TLoggingDesigner {
 public:
  explicit TFakeDesigner(std::vector<AnsiString>& log) : log_(log) { Selected = 0; }
  ~TFakeDesigner() override { log_.push_back("freed"); }
  void SetModalMode(bool modal) override { log_.push_back(modal ? "modal" : "embedded"); }
  int ShowModal() override {
    log_.push_back(Engine().CurDesigner == this ? "shown as current" : "shown");
    ApplicationHelpFile() = "designer.hlp";
    return 5;
  }

 private:
  std::vector<AnsiString>& log_;
};

TEST_F(ReportDeliveryTest, DesigningWithAndWithoutARegisteredDesigner) {
  struct TReset {
    ~TReset() { ApplicationHelpFile().clear(); }
  } reset;
  EXPECT_EQ(report->DesignReport(), mrCancel);
  EXPECT_EQ(report->Pages.Count(), 1);  // a report without pages gets one
  EXPECT_EQ(Engine().CurReport, report.get());
  TvrHostControl host;
  report->DesignReportInControl(host);
  EXPECT_EQ(host.WindowCount(), 0);
  EXPECT_EQ(report->Pages.Count(), 1);

  std::vector<AnsiString> log;
  TFakeDesigner* parented = nullptr;
  TvrEditorRegistration registration;
  registration.SetDesignerClass({.CreateDesigner =
                                     [&](bool flag) {
                                       log.push_back(flag ? "created modal" : "created");
                                       return std::make_unique<TFakeDesigner>(log);
                                     },
                                 .CreateParented =
                                     [&](TvrHostControl&) {
                                       auto d = std::make_unique<TFakeDesigner>(log);
                                       parented = d.get();
                                       return d;
                                     }});
  // The modal designer: current while shown, freed after, its result
  // answered and the application's help file put back.
  ApplicationHelpFile() = "app.hlp";
  EXPECT_EQ(report->DesignReport(), 5);
  EXPECT_EQ(log, (std::vector<AnsiString>{"created modal", "modal", "shown as current", "freed"}));
  EXPECT_EQ(Engine().CurDesigner, nullptr);
  EXPECT_EQ(ApplicationHelpFile(), "app.hlp");

  // Embedded: placed in the host, client-aligned without border, in its
  // embedded mode and current until the host closes it.
  log.clear();
  report->DesignReportInControl(host);
  ASSERT_EQ(host.WindowCount(), 1);
  ASSERT_NE(parented, nullptr);
  EXPECT_EQ(Engine().CurDesigner, parented);
  EXPECT_EQ(log, std::vector<AnsiString>{"embedded"});
  EXPECT_EQ(parented->Align, TvrAlign::Client);
  EXPECT_FALSE(parented->Bordered);
  EXPECT_TRUE(parented->Visible);
  EXPECT_TRUE(parented->ConstructionFlag);
  EXPECT_FALSE(host.AlignDisabled());
  report->DesignReportInControl(host);  // one is open: nothing happens
  EXPECT_EQ(host.WindowCount(), 1);
  host.Close(parented);
  EXPECT_EQ(Engine().CurDesigner, nullptr);
}

TEST_F(ReportDeliveryTest, EmbedFormMovesByTheClientOriginWithoutAlignment) {
  struct THost : TvrHostControl {
    TPoint ClientOrigin() const override { return {5, 7}; }
  } host;
  TvrHostedForm form;
  form.Left = 10;
  form.Top = 20;
  form.AutoScroll = true;
  form.Visible = true;
  report->EmbedForm(host, form, TvrAlign::None, false);
  EXPECT_EQ(form.Left, 15);
  EXPECT_EQ(form.Top, 27);
  EXPECT_EQ(form.Align, TvrAlign::None);
  EXPECT_TRUE(form.AutoScroll);
  EXPECT_FALSE(form.Visible);
  EXPECT_FALSE(form.Bordered);
  EXPECT_FALSE(host.AlignDisabled());
}

TEST_F(ReportDeliveryTest, FindObjectSearchesThePagesInOrder) {
  auto named = [](const AnsiString& name) {
    auto m = std::make_unique<TvrMemoView>();
    m->Name = name;
    return m;
  };
  report->Pages.Add().AddObject(named("Title"));
  TvrMemoView* second = report->Pages.Add().AddObject(named("Total"));
  report->Pages[1].AddObject(named("Title"));
  EXPECT_EQ(report->FindObject("Total"), second);
  EXPECT_EQ(report->FindObject("Title"), report->Pages[0].ObjectList[0]);
  EXPECT_EQ(report->FindObject("Missing"), nullptr);
}

TEST_F(ReportDeliveryTest, PreparedPagesFileRoundTrip) {
  AddPages(2);
  report->ReportMarker = 'Q';
  char dir[] = "/tmp/vessa-delivery-XXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  const AnsiString file = AnsiString(dir) + "/pages.lhp";
  report->SavePreparedReport(file);
  TvrReport loaded;
  loaded.CanRebuild = true;
  loaded.LoadPreparedReport(file);
  EXPECT_EQ(loaded.EMFPages->Count(), 2);
  EXPECT_EQ(loaded.ReportMarker, 'Q');
  EXPECT_FALSE(loaded.CanRebuild);
  EXPECT_THROW(loaded.LoadPreparedReport(AnsiString(dir) + "/missing.lhp"), EFOpenError);
  EXPECT_EQ(loaded.EMFPages->Count(), 2);  // a failed open keeps what was loaded
  DeleteFile(file);
  rmdir(dir);
}

}  // namespace
}  // namespace vr
