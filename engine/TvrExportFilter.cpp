// TvrExportFilter: text record chains and the call order of one export.
#include "engine/TvrExportFilter.h"

#include "engine/TOstraLocalize.h"
#include "engine/TvrProgressForm.h"
#include "engine/TvrReport.h"
#include "platform/rtl/Files.h"

namespace vr {

TvrTextRec::~TvrTextRec() {
  std::unique_ptr<TvrTextRec> next = std::move(Next);
  while (next) next = std::move(next->Next);
}

TvrExportFilter::TvrExportFilter(TComponent* owner) : TComponent(owner) { OptionString.clear(); }

TvrExportFilter::~TvrExportFilter() { ClearLines(); }

void TvrExportFilter::ClearLines() { Lines.clear(); }

bool TvrExportFilter::Export(AnsiString& fileName, TvrExportSource& source, TvrProgressForm* progress) {
  FileName = fileName;
  bool bContinue = true;
  if (OnBeforeExport) OnBeforeExport(FileName, bContinue);
  if (!bContinue) return false;
  if (ShowOptionsDialog() != 1) return false;

  // The export is written beside its file and replaces it only when it has
  // succeeded; until then the old file stays whole. Raises EFOpenError when
  // the file cannot be created: no hook after this runs.
  TFileReplacement file(FileName);
  Stream = &file.Stream();
  struct TStreamReset {
    TStream*& s;
    ~TStreamReset() { s = nullptr; }
  } reset{Stream};

  int pageCount = source.BeginExportRun();
  ExportSucess = true;
  BeginExport();
  // The progress window's cancel terminates the report: the export stops
  // at the next page and reports no success.
  TvrReport* report = source.Report();
  bool cancelled = false;
  auto pages = [&] {
    for (int i = 0; i < pageCount; ++i) {
      if (report && report->Terminated) {
        cancelled = true;
        break;
      }
      BeginPage();
      source.ExportPage(i, *this);
      source.PageDone(i);
      if (progress) {
        // While exporting the total is known: "page n of total".
        progress->SetMessage(LoadLocaleStr(kExportProgressLineText) + "  " + IntToStr(i + 1) + " " +
                             LoadLocaleStr(kExportProgressOfText) + " " + IntToStr(pageCount));
        progress->ProcessMessages();
      }
      EndPage();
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
  EndExport();
  if (cancelled) ExportSucess = false;
  Stream = nullptr;
  // In place before the filter's success is reported; a filter that reported
  // a failure leaves no partial file and the old one as it was.
  if (ExportSucess)
    file.Commit();
  else
    file.Discard();
  fileName = FileName;
  if (OnAfterExport) OnAfterExport(FileName);
  return ExportSucess;
}

}  // namespace vr
