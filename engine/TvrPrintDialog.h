// The print dialog as the engine uses it, and the print job it edits. The
// dialog belongs to the user interface, which installs its factory here; a
// headless program gets a dialog that changes nothing and answers OK, so its
// prints go out as the job says.
//
// A preview window keeps one TvrPrintJob per report, lets the dialog edit it
// and prints it (PrintWithDialog does both steps for a caller that needs no
// step between them).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/rtl/AnsiString.h"

namespace vr {

class TvrReport;

// Which pages of the report a job prints.
enum TvrPrintRange : int { prAllPages = 0, prCurrentPage = 1, prPageList = 2 };

struct TvrPrintJob {
  AnsiString PrinterName;          // the printer to print on; empty: the engine printer's current one
  int RangeKind = prAllPages;
  AnsiString PageList;             // numbers and ranges such as "1,3,5-12" (prPageList)
  int Copies = 1;
  bool Collate = true;             // the driver makes the copies (collated)
  uint8_t PageChoice = 0;          // 0 all, 1 odd, 2 even page numbers
  // The page text the report's print takes: "" (every page), the current
  // page's number, or the page list.
  AnsiString PageText(int currentPage) const;
};

class TvrPrintDialog {
 public:
  virtual ~TvrPrintDialog() = default;
  // Lets the user edit the job and switch the engine printer; false when
  // the user cancelled (then the job and the printer are as they were).
  virtual bool Execute(TvrPrintJob& job) { return true; }
};

using TPrintDialogFactory = std::function<std::unique_ptr<TvrPrintDialog>()>;
void SetPrintDialogFactory(TPrintDialogFactory factory);
std::unique_ptr<TvrPrintDialog> CreatePrintDialog();

// The print command of a preview: the print dialog (unless the report's
// ShowPrintDialog is off), then the report's prepared pages printed as the
// job says. False when the dialog was cancelled and nothing was printed.
bool PrintWithDialog(TvrReport& report, TvrPrintJob& job, int currentPage);

}  // namespace vr
