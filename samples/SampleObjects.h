// Writers of the template objects the sample generators share: bands and
// text objects, named as the designer names them (a kind's base name and a
// number, unique within the generator's run).
#pragma once

#include <cstdint>
#include <string>

#include <memory>

#include "engine/TvrPage.h"
#include "platform/rtl/AnsiString.h"

namespace vr {
class TvrBandView;
class TvrMemoView;
class TvrReport;
}  // namespace vr

namespace vr::samples {

AnsiString NextName(const char* base);

// The samples are laid out on a grid kSampleGridWidth pixels wide from the
// page's left edge; FitIntoMargins gives a report page margins of
// kSampleMarginMm all round and moves and narrows its objects from that grid
// into the width between the margins, so that no text or frame lies where a
// printer cannot print.
inline constexpr int kSampleGridWidth = 718;
inline constexpr int kSampleMarginMm = 12;
void FitIntoMargins(TvrPage& page);
// The page as the designer keeps and saves it, so that a template opened and
// saved in the designer keeps its bytes: the bands first in the object list
// (in their own order), each band across the whole page from its left edge,
// each object with an id of its own.
// FitIntoMargins ends with it.
void KeepAsTheDesigner(TvrPage& page);
// An object of kind T at its place on `page`, named from `base`, for the
// caller to go on setting up.
template <class T>
T* Place(TvrPage& page, const char* base, int left, int top, int width, int height) {
  auto v = std::make_unique<T>();
  v->SetBounds(left, top, width, height);
  v->Name = NextName(base);
  return page.AddObject(std::move(v));
}
// A band; `source` names its data set.
TvrBandView* Band(TvrPage& page, int type, int top, int height, const char* source = "");
// A text object in 宋体 10; `utf8` is the source's text, stored as CP936.
TvrMemoView* Text(TvrPage& page, int left, int top, int width, int height, const char* utf8, bool bold = false,
                  uint16_t frame = 0);
// A new page of `r` under a page header band `headerHeight` high, with
// `titleUtf8` in bold across the top.
TvrPage& TitledPage(TvrReport& r, int headerHeight, const char* titleUtf8);
// The end of a page: the page footer with `footerUtf8` (the page number),
// then FitIntoMargins.
void EndPage(TvrPage& page, const char* footerUtf8 = "第 [PAGE#] 页");

// The orders-by-customer report, grouped by customer with subtotals and a
// grand total, on a new page of `r`; `dataSet` names the orders data set as
// its objects address it (the run's own query, or a project's
// "CustomerData.vessa_Orders").
void OrdersByCustomerPage(TvrReport& r, const std::string& dataSet);

}  // namespace vr::samples
