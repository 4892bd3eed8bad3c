// Page lists of print requests: "1,3-5", "2-" (to the last page), "" (every
// page).
#pragma once

#include <vector>

#include "platform/rtl/AnsiString.h"

namespace vr {

// The page numbers of a page list, in the order written. Blanks are ignored;
// a range whose start is greater than its end gives nothing; an open range
// runs to `pageCount`; numbers past `pageCount` are dropped (they name no
// page); empty parts are skipped. A part that is not a whole number raises
// EConvertError. An empty result of an empty text means every page.
std::vector<int> ParsePageList(const AnsiString& text, int pageCount);

// Whether page `pageNo` (1-based) is printed by a parsed list.
bool PageInList(const std::vector<int>& list, int pageNo);

}  // namespace vr
