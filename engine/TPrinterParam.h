// TPrinterParam: one saved print setting (a printer and how to print on
// it). The viewer keeps a table of them across sessions; a preview applies
// one to its print job (TvrPreview::ApplyPrinterParam).
#pragma once

#include <cstdint>

#include "platform/rtl/AnsiString.h"

namespace vr {

struct TPrinterParam {
  AnsiString PrinterLogName;  // the name the user saved it under
  AnsiString PrinterName;     // the printer
  int32_t PagesType = 0;      // 0 all pages, 1 the current page, 2 the pages of PagesNumbers
  AnsiString PagesNumbers;    // page numbers and ranges separated by commas
  int32_t Copys = 0;
  bool Collate = true;
  int32_t PrintPage = 0;      // the print dialog's choice of which pages
};

}  // namespace vr
