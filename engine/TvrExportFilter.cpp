// TvrExportFilter: text record chains and the call order of one export.
#include "engine/TvrExportFilter.h"

#include "engine/TOstraLocalize.h"
#include "engine/TvrProgressForm.h"
#include "engine/TvrReportLink.h"
#include "platform/rtl/Files.h"

namespace vr {

TvrTextRec::~TvrTextRec() {
  std::unique_ptr<TvrTextRec> next = std::move(Next);
  while (next) next = std::move(next->Next);
}

TvrExportFilter::TvrExportFilter(TComponent* owner) : TComponent(owner) { OptionString.clear(); }

TvrExportFilter::~TvrExportFilter() { ClearLines(); }

void TvrExportFilter::ClearLines() { Lines.clear(); }

namespace {

// The filter the objects see while several exports share one walk: every
// call goes on to each filter, with the page's bounds the source set.
class TvrExportFanOut : public TvrExportFilter {
 public:
  explicit TvrExportFanOut(std::vector<TvrExportFilter*> to) : to_(std::move(to)) {}
  void ExportObject(int left, int top, TvrView* view) override {
    for (TvrExportFilter* f : to_) {
      f->PageBounds = PageBounds;
      f->ExportObject(left, top, view);
    }
  }
  void ExportTextLine(const TRect& rect, int left, int top, const AnsiString& text, int style,
                      TvrView* view) override {
    for (TvrExportFilter* f : to_) {
      f->PageBounds = PageBounds;
      f->ExportTextLine(rect, left, top, text, style, view);
    }
  }
  void SyncPageBounds() {
    for (TvrExportFilter* f : to_) f->PageBounds = PageBounds;
  }

 private:
  std::vector<TvrExportFilter*> to_;
};

}  // namespace

bool TvrExportFilter::Export(AnsiString& fileName, TvrExportSource& source, TvrProgressForm* progress) {
  std::vector<AnsiString> names{fileName};
  const bool ok = ExportTogether({this}, names, source, progress)[0];
  fileName = names[0];
  return ok;
}

std::vector<bool> TvrExportFilter::ExportTogether(const std::vector<TvrExportFilter*>& filters,
                                                  std::vector<AnsiString>& fileNames, TvrExportSource& source,
                                                  TvrProgressForm* progress) {
  fileNames.resize(filters.size());
  std::vector<bool> results(filters.size(), false);
  // The filters that go on past their own first steps, and their files.
  std::vector<TvrExportFilter*> running;
  std::vector<size_t> slots;
  std::vector<std::unique_ptr<TFileReplacement>> files;
  struct TStreamReset {
    std::vector<TvrExportFilter*>& filters;
    ~TStreamReset() {
      for (TvrExportFilter* f : filters) f->Stream = nullptr;
    }
  } reset{running};
  for (size_t k = 0; k < filters.size(); ++k) {
    TvrExportFilter& f = *filters[k];
    f.FileName = fileNames[k];
    bool bContinue = true;
    if (f.OnBeforeExport) f.OnBeforeExport(f.FileName, bContinue);
    if (!bContinue) continue;
    if (f.ShowOptionsDialog() != 1) continue;
    // The export is written beside its file and replaces it only when it has
    // succeeded; until then the old file stays whole. Raises EFOpenError when
    // the file cannot be created: no hook after this runs.
    files.push_back(std::make_unique<TFileReplacement>(f.FileName));
    f.Stream = &files.back()->Stream();
    running.push_back(&f);
    slots.push_back(k);
  }
  if (running.empty()) return results;

  int pageCount = source.BeginExportRun();
  for (TvrExportFilter* f : running) {
    f->ExportSucess = true;
    f->BeginExport();
  }
  // One filter sees the objects itself; several share a fan-out.
  std::unique_ptr<TvrExportFanOut> fanOut;
  if (running.size() > 1) fanOut = std::make_unique<TvrExportFanOut>(running);
  TvrExportFilter& target = fanOut ? static_cast<TvrExportFilter&>(*fanOut) : *running[0];
  // The progress window's cancel terminates the report: the export stops
  // at the next page and reports no success.
  TvrReport* report = source.Report();
  bool cancelled = false;
  auto pageDone = [&](int i) {
    source.PageDone(i);
    if (progress) {
      // While exporting the total is known: "page n of total".
      progress->SetMessage(LoadLocaleStr(kExportProgressLineText) + "  " + IntToStr(i + 1) + " " +
                           LoadLocaleStr(kExportProgressOfText) + " " + IntToStr(pageCount));
      progress->ProcessMessages();
    }
  };
  auto pages = [&] {
    // A filter that exports its pages apart has them done on several
    // threads at once.
    if (!fanOut && source.ExportPagesApart(*running[0], pageCount, pageDone, cancelled)) return;
    for (int i = 0; source.HasPage(i, pageCount); ++i) {
      if (report && ReportLinkOf(report)->IsTerminated()) {
        cancelled = true;
        break;
      }
      for (TvrExportFilter* f : running) f->BeginPage();
      source.ExportPage(i, target);
      if (fanOut) fanOut->SyncPageBounds();
      pageDone(i);
      for (TvrExportFilter* f : running) f->EndPage();
    }
  };
  if (progress && source.ShowProgress()) {
    AnsiString caption = LoadLocaleStr(kExportProgressCaptionText);
    if (!source.ReportTitle().empty()) caption += " - " + source.ReportTitle();
    progress->Caption = caption;
    progress->FirstCaption = LoadLocaleStr(kExportProgressLineText);
    progress->Callback = [&] {
      pages();
      progress->SetModalResult(cancelled ? mrCancel : mrOk);
    };
    struct TCallbackReset {
      TvrProgressForm* p;
      ~TCallbackReset() { p->Callback = nullptr; }
    } callbackReset{progress};
    if (progress->Show(report) == mrCancel) cancelled = true;
  } else {
    pages();
  }
  for (TvrExportFilter* f : running) f->EndExport();
  for (size_t n = 0; n < running.size(); ++n) {
    TvrExportFilter& f = *running[n];
    if (cancelled) f.ExportSucess = false;
    f.Stream = nullptr;
    // In place before the filter's success is reported; a filter that reported
    // a failure leaves no partial file and the old one as it was.
    if (f.ExportSucess)
      files[n]->Commit();
    else
      files[n]->Discard();
  }
  for (size_t n = 0; n < running.size(); ++n) {
    TvrExportFilter& f = *running[n];
    // The after-export step may deliver the result under another name (an
    // archive of the files written): the caller gets the name it ends with.
    if (f.OnAfterExport) f.OnAfterExport(f.FileName);
    fileNames[slots[n]] = f.FileName;
    results[slots[n]] = f.ExportSucess;
  }
  return results;
}

}  // namespace vr
