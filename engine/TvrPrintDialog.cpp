// The print job, the headless print dialog and its factory.
#include "engine/TvrPrintDialog.h"

#include "engine/TvrReport.h"

namespace vr {

AnsiString TvrPrintJob::PageText(int currentPage) const {
  switch (RangeKind) {
    case prCurrentPage: return IntToStr(currentPage);
    case prPageList: return PageList;
    default: return {};
  }
}

namespace {
// Process-wide: a factory that the window library installs at start-up,
// read-only afterwards.
TPrintDialogFactory& Factory() {
  static TPrintDialogFactory factory;
  return factory;
}
}  // namespace

void SetPrintDialogFactory(TPrintDialogFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<TvrPrintDialog> CreatePrintDialog() {
  if (Factory())
    if (auto dialog = Factory()()) return dialog;
  return std::make_unique<TvrPrintDialog>();
}

bool PrintWithDialog(TvrReport& report, TvrPrintJob& job, int currentPage) {
  if (report.ShowPrintDialog && !CreatePrintDialog()->Execute(job)) return false;
  report.PrintPreparedReport(job.PageText(currentPage), job.Copies, job.PageChoice, job.Collate);
  return true;
}

}  // namespace vr
