// The report component's delivery of its prepared pages: building them into
// its own list, showing them in a preview, printing them page by page with
// a new print job at every change of paper, exporting them through a filter,
// choosing the printer and opening the designer.
//
// Prepared pages move between the report and a preview: a preview that
// shows them takes the report's list and leaves it an empty one. Printing
// and exporting borrow the preview's pages back for the time they run and
// return them on every path, including a failing filter or printer.
#include <cmath>
#include <exception>

#include "engine/DesignerHooks.h"
#include "engine/EngineState.h"
#include "engine/PageList.h"
#include "engine/ReportExport.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrExportFilter.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrHostControl.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPreview.h"
#include "engine/TvrPrinter.h"
#include "engine/TvrProgressForm.h"
#include "engine/TvrReport.h"
#include "engine/TvrReportBuild.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/UiService.h"

namespace vr {

namespace {

// Texts of showing and printing.
constexpr int kTextPreview = 55207;            // "预览"
constexpr int kTextPrintingPage = 55208;       // "正在打印页:"
constexpr int kTextWrongPrinter = 55210;       // "所选打印机错误"
// Parity of a print request.
constexpr uint8_t kParityOdd = 1, kParityEven = 2;

// Borrows the pages of the report's preview when the report has none of its
// own, and gives them back when it goes out of scope.
class TBorrowedPages {
 public:
  explicit TBorrowedPages(TvrReport& report) : report_(report) {
    TvrPreview* p = report.Preview;
    if (report.EMFPages->Count() == 0 && p && p->Report() == &report && p->HoldsPages()) {
      p->GiveBack();
      preview_ = p;
    }
  }
  ~TBorrowedPages() {
    if (!preview_) return;
    try {
      preview_->Connect(&report_);
    } catch (...) {
      // The pages stay with the report; the preview shows none.
    }
  }
  TBorrowedPages(const TBorrowedPages&) = delete;
  TBorrowedPages& operator=(const TBorrowedPages&) = delete;

 private:
  TvrReport& report_;
  TvrPreview* preview_ = nullptr;
};

AnsiString WithTitle(int textId, const AnsiString& title) {
  AnsiString caption = LoadLocaleStr(textId);
  if (!title.empty()) caption += " - " + title;
  return caption;
}

// The driver's copy count of the selected printer (nothing on the virtual
// printer). Applying a paper sets it back to 1, so it is set again after
// every paper change.
void SetDriverCopies(TvrPrinter& prn, int copies) {
  if (prn.IsVirtual() || !prn.Printer) return;
  TPrinterDeviceSettings s;
  if (!prn.Printer->ReadSettings(s)) return;
  s.Copies = copies;
  prn.Printer->WriteSettings(s);
}

// The printer's paper differs from the page's: paper code, the extent of a
// custom paper within a tenth of a millimetre, orientation, and the bin
// unless the page takes the default one.
bool PaperDiffers(const TvrPrinter& prn, const TvrEMFPage& page) {
  if (!prn.IsEqual(page.pgSize, page.pgWidth, page.pgOr, page.pgBin, page.pgHeight)) return true;
  return (page.pgBin & 0xFFFF) != kDefaultBin && page.pgBin != prn.Bin;
}

void ApplyPaper(TvrPrinter& prn, TvrEMFPage& page) {
  prn.SetPrinterInfo(page.pgSize, page.pgWidth, page.pgHeight, page.pgOr, page.pgBin, true);
}

std::unique_ptr<TPrintJob> StartJob(TvrPrinter& prn, const AnsiString& title) {
  std::unique_ptr<TPrintJob> job = prn.BeginDoc(title);
  if (!job) throw Exception("The printer cannot start the print job \"" + title + "\"");
  return job;
}

}  // namespace

// The state of one run of the print loop.
struct TvrReport::TPrintRun {
  std::unique_ptr<TPrintJob> Job;  // none until a page prints, and between paper changes
  AnsiString Title;
  int DriverCopies = 1;
  uint8_t Parity = 0;
  TvrProgressForm* Window = nullptr;
};

// ---- prepared pages ------------------------------------------------------------

std::unique_ptr<TvrEMFPages> TvrReport::NewPreparedPages() {
  auto pages = std::make_unique<TvrEMFPages>(this);
  AdoptPreparedPages(*pages);
  return pages;
}

void TvrReport::AdoptPreparedPages(TvrEMFPages& pages) {
  pages.SetReport(this);
  pages.DrillDownStates = &DrillDownStates;
  pages.CanWriteReport = CanWriteReport;
  pages.RebuildReport = [this] { RebuildReport(); };
  pages.SetPrinterTo = [this](const AnsiString& name) { SetPrinterTo(name); };
  pages.OnClickReportLink = [this](TvrMemoView&, const TOstraReportLink& link) {
    if (OnClickReportLink) OnClickReportLink(link);
  };
}

void TvrReport::InitPreparedPages() {
  EMFPages = NewPreparedPages();
}

std::unique_ptr<TvrEMFPages> TakePreparedPages(TvrReport& report) {
  std::unique_ptr<TvrEMFPages> taken = std::move(report.EMFPages);
  report.EMFPages = std::make_unique<TvrEMFPages>(&report);
  // The new list gets the report's wiring from the old one.
  if (taken) {
    TvrEMFPages& to = *report.EMFPages;
    to.DrillDownStates = taken->DrillDownStates;
    to.CanWriteReport = taken->CanWriteReport;
    to.RebuildReport = taken->RebuildReport;
    to.SetPrinterTo = taken->SetPrinterTo;
    to.OnClickReportLink = taken->OnClickReportLink;
  }
  return taken;
}

void GivePreparedPages(TvrReport& report, std::unique_ptr<TvrEMFPages> pages) {
  if (pages) report.EMFPages = std::move(pages);
}

void TvrReport::SavePreparedReport(const AnsiString& fileName) {
  EMFPages->ReportMarker = ReportMarker;
  EMFPages->SaveToFile(fileName);
}

void TvrReport::LoadPreparedReport(TStream& s) {
  EMFPages->LoadFromStream(s);
  ReportMarker = EMFPages->ReportMarker;
  CanRebuild = false;
}

void TvrReport::LoadPreparedReport(const AnsiString& fileName) {
  TFileStream f(fileName, fmOpenRead);
  LoadPreparedReport(f);
}

// ---- showing ---------------------------------------------------------------------

void TvrReport::ShowReport() {
  PrepareReport();
  ShowPreparedReport(nullptr);
}

void TvrReport::ShowPreparedReport(TvrHostControl* parent) {
  auto& st = Engine();
  st.CurReport = st.MasterReport = this;
  st.DocMode = dmPrinting;
  st.CurBand = nullptr;
  if (EMFPages->Count() == 0) return;
  const AnsiString caption = WithTitle(kTextPreview, Title);
  if (Preview) {
    Preview->Connect(this);
    return;
  }
  TPreviewForm* form;
  if (parent) {
    std::unique_ptr<TPreviewForm> made = CreatePreviewForm(this, parent);
    made->Left = 0;
    made->Top = 0;
    made->RemoveBorder();
    form = parent->Adopt(std::move(made));
    EmbeddedPreview() = form;
  } else {
    previewForm_ = CreatePreviewForm(this);
    form = previewForm_.get();
    EmbeddedPreview() = nullptr;
  }
  shownEmbedded_ = parent != nullptr;
  if (MDIPreview) {
    form->WindowStateNormal = true;
    form->MdiChild = true;
  }
  form->Caption = caption;
  if (parent) form->ShowEmbedded(this);
  else form->Show(this, ModalPreview);
}

TPreviewForm* TvrReport::PreviewForm() const { return shownEmbedded_ ? EmbeddedPreview() : previewForm_.get(); }

// ---- printing --------------------------------------------------------------------

void TvrReport::PrintPreparedReport(const AnsiString& pageList, int copies, uint8_t parity, bool driverCopies) {
  auto& st = Engine();
  st.CurReport = st.MasterReport = this;
  Terminated = false;
  PrintPageList = pageList;
  PrintCopies = copies;
  PrintPageParity = parity;
  PrintDriverCopies = driverCopies;
  TBorrowedPages borrowed(*this);
  auto printStep = [this](TvrProgressForm* window) {
    DoPrintReport(PrintPageList, PrintCopies, PrintPageParity, PrintDriverCopies);
    if (window) window->SetModalResult(mrOk);
  };
  if (!OnProgress && ShowProgress) {
    TvrProgressForm& window = EngineGlobals().BuildProgressForm();
    window.Caption = WithTitle(kExportProgressCaptionText, Title);
    window.FirstCaption = LoadLocaleStr(kTextPrintingPage);
    TRestore<TvrProgressForm*> printing(printWindow_, &window);
    TRestore<std::function<void()>> callback(window.Callback);
    // A failure inside the window is raised again after it closed, so no
    // exception passes through the window's message loop.
    std::exception_ptr failure;
    window.Callback = [&] {
      try {
        printStep(&window);
      } catch (...) {
        failure = std::current_exception();
        window.SetModalResult(mrCancel);
      }
    };
    window.Show(this);
    if (failure) std::rethrow_exception(failure);
  } else {
    TRestore<TMouseOverObjectEvent> suspended(OnMouseOverObject, nullptr);
    printStep(nullptr);
  }
}

void TvrReport::DoPrintReport(const AnsiString& pageList, int copies, uint8_t parity, bool driverCopies) {
  TvrPrinter& prn = EnginePrinter();
  const int count = EMFPages->Count();
  const std::vector<int> list = ParsePageList(pageList, count);
  if (copies < 1) copies = 1;
  if (count == 0) return;
  TvrEMFPage& first = EMFPages->Pages(0);
  ApplyPaper(prn, first);
  prn.FillPrnInfo(first.PrnInfo);

  TPrintRun run;
  run.Title = Title.empty() ? LoadLocaleStr(kTextUntitled) : Title;
  run.Parity = parity;
  run.DriverCopies = driverCopies ? copies : 1;
  if (OnPrintReport) OnPrintReport();
  run.Window = printWindow_;

  TRestore<TPrintRun*> running(printRun_, &run);
  // The job starts with the first page that prints, so a selection that
  // begins after a paper change, or selects nothing, sends no empty job.
  try {
    for (int i = 0; i < count && !Terminated; ++i) {
      if (!PageInList(list, i + 1)) continue;
      const int times = driverCopies ? 1 : copies;
      for (int c = 0; c < times && !Terminated; ++c) PrintOnePage(i);
    }
  } catch (...) {
    if (run.Job) run.Job->Abort();
    throw;
  }
  if (!run.Job) return;
  if (Terminated) {
    run.Job->Abort();
    return;
  }
  if (!run.Job->EndDoc()) throw Exception("The printer refused the print job \"" + run.Title + "\"");
}

void TvrReport::PrintOnePage(int index) {
  if (!printRun_) return;
  TPrintRun& run = *printRun_;
  const bool odd = (index + 1) % 2 == 1;
  if ((run.Parity == kParityOdd && !odd) || (run.Parity == kParityEven && odd)) return;
  TvrPrinter& prn = EnginePrinter();
  TvrEMFPage& page = EMFPages->Pages(index);
  const bool paperChange = PaperDiffers(prn, page);
  if (run.Job && paperChange) {
    // A paper change splits the output: the job so far goes to the printer
    // and a new one starts on the new paper.
    std::unique_ptr<TPrintJob> ended = std::move(run.Job);
    if (!ended->EndDoc()) throw Exception("The printer refused the print job \"" + run.Title + "\"");
  }
  if (!run.Job) {
    if (paperChange) ApplyPaper(prn, page);
    SetDriverCopies(prn, run.DriverCopies);
    run.Job = StartJob(prn, run.Title);
  } else {
    run.Job->NewPage();
  }

  prn.FillPrnInfo(page.PrnInfo);
  page.Visible = 1;
  // The job's canvas has its origin at the paper's corner; the printable
  // area starts at the printable offset.
  const TvrPrnInfo& info = page.PrnInfo;
  TRect target;
  if (page.UseMargins) {
    target = Rect(0, 0, info.PageWidthPx, info.PageHeightPx);
  } else {
    const double kx = info.PrintableWidth > 0 ? double(info.PrintableWidthPx) / info.PrintableWidth : 0;
    const double ky = info.PrintableHeight > 0 ? double(info.PrintableHeightPx) / info.PrintableHeight : 0;
    const TRect& m = page.pgMargins;
    target = Rect(static_cast<int>(std::lround(m.Left * kx)), static_cast<int>(std::lround(m.Top * ky)),
                  info.PrintableWidthPx - static_cast<int>(std::lround(m.Right * kx)),
                  info.PrintableHeightPx - static_cast<int>(std::lround(m.Bottom * ky)));
    target = Rect(target.Left + info.OffsetXPx, target.Top + info.OffsetYPx, target.Right + info.OffsetXPx,
                  target.Bottom + info.OffsetYPx);
  }
  TCanvas& canvas = run.Job->Canvas();
  EMFPages->Draw(index, canvas, target, nullptr, true);
  page.Visible = 0;
  EMFPages->Draw(index, canvas, TRect{}, nullptr, true);  // frees the rebuilt page
  PrintProgress(index + 1);
}

void TvrReport::PrintProgress(int n) {
  if (OnProgress) {
    OnProgress(n);
    return;
  }
  if (!printRun_ || !printRun_->Window) return;
  TvrProgressForm& w = *printRun_->Window;
  w.SetMessage(w.FirstCaption + "  " + IntToStr(n));
  w.ProcessMessages();
}

// ---- exporting -------------------------------------------------------------------

bool TvrReport::ExportTo(TvrExportFilter& filter, AnsiString& fileName) {
  auto& st = Engine();
  st.DocMode = dmPrinting;
  filter.FileName = fileName;
  TBorrowedPages borrowed(*this);
  st.CurReport = st.MasterReport = this;
  TvrProgressForm* window = ShowProgress ? &EngineGlobals().BuildProgressForm() : nullptr;
  return ExportPreparedPages(*this, *EMFPages, filter, fileName, window);
}

std::vector<bool> TvrReport::ExportTo(const std::vector<TvrExportFilter*>& filters, std::vector<AnsiString>& fileNames) {
  auto& st = Engine();
  st.DocMode = dmPrinting;
  TBorrowedPages borrowed(*this);
  st.CurReport = st.MasterReport = this;
  TvrProgressForm* window = ShowProgress ? &EngineGlobals().BuildProgressForm() : nullptr;
  return ExportPreparedPages(*this, *EMFPages, filters, fileNames, window);
}

// ---- the printer -----------------------------------------------------------------

void TvrReport::SetPrinterTo(const AnsiString& name) {
  PrinterName = name;
  if (PrintToDefault) return;
  TvrPrinter& prn = EnginePrinter();
  const int i = prn.Printers.IndexOf(name);
  if (i >= 0 && i != prn.PrinterIndex) prn.SetPrinterIndex(i);
}

bool TvrReport::ChangePrinter(int oldIndex, int newIndex) {
  TvrPrinter& prn = EnginePrinter();
  auto select = [&](int index) {
    prn.SetPrinterIndex(index);
    // The printer object falls back to the virtual printer when a driver
    // fails; the choice then did not take.
    if (prn.PrinterIndex != index) throw Exception("printer " + IntToStr(index) + " cannot be selected");
    PrinterName = prn.Printers[index];
    prn.PaperSize = -1;  // forgotten: the pages apply their papers again
    for (int p = 0; p < Pages.Count(); ++p) {
      TvrPage& page = Pages[p];
      page.SetPaper(page.pgSize, page.pgWidth, page.pgHeight, page.pgOr, page.pgBin);
    }
  };
  try {
    select(newIndex);
    return true;
  } catch (const std::exception&) {
    UiService().MessageBox(LoadLocaleStr(kTextWrongPrinter), LoadLocaleStr(kTextError), MB_OK | MB_ICONERROR);
  }
  try {
    select(oldIndex);
  } catch (const std::exception&) {
    // The printer object stays on what it could select.
    if (prn.PrinterIndex >= 0 && prn.PrinterIndex < prn.Printers.Count()) PrinterName = prn.Printers[prn.PrinterIndex];
  }
  return false;
}

// ---- the designer ----------------------------------------------------------------

// What either designer needs first: the template's printer, at least one
// page, and this report as the current one.
void TvrReport::BeginDesign() {
  SetPrinterTo(PrinterName);
  if (Pages.Count() == 0) Pages.Add();
  Engine().CurReport = this;
}

AnsiString& ApplicationHelpFile() {
  static AnsiString name;
  return name;
}

int TvrReport::DesignReport() {
  TRestore<AnsiString> helpFile(ApplicationHelpFile());
  BeginDesign();
  const TvrDesignerClass& designerClass = DesignerClass();
  if (!designerClass) return mrCancel;
  std::unique_ptr<TvrReportDesigner> designer = designerClass.CreateDesigner(true);
  if (!designer) return mrCancel;
  TRestore<TvrReportDesigner*> current(Engine().CurDesigner, designer.get());
  designer->SetModalMode(true);
  return designer->ShowModal();
}

void TvrReport::DesignReportInControl(TvrHostControl& parent) {
  TRestore<AnsiString> helpFile(ApplicationHelpFile());
  BeginDesign();
  const TvrDesignerClass& designerClass = DesignerClass();
  if (!designerClass || !designerClass.CreateParented || Engine().CurDesigner) return;
  std::unique_ptr<TvrReportDesigner> made = designerClass.CreateParented(parent);
  if (!made) return;
  made->ConstructionFlag = true;
  TvrReportDesigner* designer = parent.Adopt(std::move(made));
  Engine().CurDesigner = designer;
  EmbedForm(parent, *designer, TvrAlign::Client, true);
  designer->SetFocus();
  designer->SetModalMode(false);
}

void TvrReport::EmbedForm(TvrHostControl& parent, TvrHostedForm& form, TvrAlign align, bool visible) {
  form.SetVisible(false);
  const bool autoScroll = form.AutoScroll;
  form.RemoveBorder();
  // The parent lays out once, when the form is in place (also when placing
  // it fails).
  parent.DisableAlign();
  try {
    if (align == TvrAlign::None) {
      const TPoint origin = parent.ClientOrigin();
      form.Left += origin.X;
      form.Top += origin.Y;
    } else {
      form.Align = align;
    }
    form.AutoScroll = autoScroll;
    form.SetVisible(visible);
  } catch (...) {
    parent.EnableAlign();
    throw;
  }
  parent.EnableAlign();
}

}  // namespace vr
