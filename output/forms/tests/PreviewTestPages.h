// Prepared pages the preview tests and benchmark show: A4 pages at the
// engine printer's metrics, each holding text objects.
#pragma once

#include <memory>
#include <vector>

#include "engine/TvrEMFPages.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPrinter.h"

namespace vr::testing {

inline TvrPreparedPaper A4Paper() {
  TvrPreparedPaper p;
  p.PaperSize = kPaperA4;
  p.Width = 2100;
  p.Height = 2970;
  p.Bin = kDefaultBin;
  p.UseMargins = true;
  TvrPrinter& prn = EnginePrinter();
  prn.SetPrinterInfo(p.PaperSize, p.Width, p.Height, 0, p.Bin, false);
  prn.FillPrnInfo(p.PrnInfo);
  return p;
}

// A text object of a page: its text, place and whether (and as what kind)
// it is edited in place.
struct TCell {
  AnsiString Text;
  int Left = 40, Top = 40, Width = 300, Height = 24;
  uint8_t Editable = 0, Kind = 0;
};

inline void AddTextPage(TvrEMFPages& pages, const std::vector<TCell>& cells) {
  pages.Add(A4Paper());
  const int index = pages.Count() - 1;
  TvrEMFPage& page = pages.Pages(index);
  page.Page = std::make_unique<TvrRebuiltPage>();
  for (const TCell& c : cells) {
    auto memo = std::make_unique<TvrMemoView>();
    memo->SetBounds(c.Left, c.Top, c.Width, c.Height);
    memo->Memo.Add(c.Text);
    memo->Font.Size = 14;
    memo->OnlineWrite.Enabled = c.Editable;
    memo->OnlineWrite.DataType = c.Kind;
    page.Page->Objects.push_back(std::move(memo));
  }
  pages.StorePage(index);
  page.Page.reset();
}

}  // namespace vr::testing
