// The print job, the headless print dialog and its factory.
#include "engine/TvrPrintDialog.h"

#include "engine/TvrReport.h"
#include "engine/WindowFactory.h"

namespace vr {

// Carries a print job from the optional dialog to the report: the job's range becomes a page text,
// and printing starts only if the dialog did not cancel.
AnsiString TvrPrintJob::PageText(int currentPage) const {
  switch (RangeKind) {
    case prCurrentPage: return IntToStr(currentPage);
    case prPageList: return PageList;
    default: return {};
  }
}

void SetPrintDialogFactory(TPrintDialogFactory factory) { WindowFactory<TvrPrintDialog>() = std::move(factory); }

std::unique_ptr<TvrPrintDialog> CreatePrintDialog() { return MakeWindow<TvrPrintDialog>(); }

bool PrintWithDialog(TvrReport& report, TvrPrintJob& job, int currentPage) {
  // The dialog is a temporary of this condition, so it is destroyed before the printing below
  // starts.
  if (report.ShowPrintDialog && !CreatePrintDialog()->Execute(job)) return false;
  report.PrintPreparedReport(job.PageText(currentPage), job.Copies, job.PageChoice, job.Collate);
  return true;
}

}  // namespace vr
