// Page lists.
#include "engine/PageList.h"

#include <algorithm>

#include "platform/rtl/Exceptions.h"

namespace vr {

std::vector<int> ParsePageList(const AnsiString& text, int pageCount) {
  AnsiString s;
  for (char c : text)
    if (c != ' ') s += c;
  std::vector<int> list;
  if (s.empty()) return list;
  // Completes an open range: "2-" with a pageCount of 9 becomes "2-9".
  if (s.back() == '-') s += IntToStr(pageCount);
  // Numbers and ranges are emitted only when a comma arrives, so this closing comma flushes the
  // last part.
  s += ',';
  AnsiString number;
  bool inRange = false;
  int rangeStart = 0;
  for (char c : s) {
    if (c == '-') {
      rangeStart = StrToInt(number);
      inRange = true;
      number.clear();
    } else if (c == ',') {
      if (inRange) {
        int end = std::min(StrToInt(number), pageCount);
        // Both ends are clamped to existing pages: "0-12" with 9 pages gives 1 to 9.
        for (int p = std::max(rangeStart, 1); p <= end; ++p) list.push_back(p);
        inRange = false;
      } else if (!number.empty()) {
        int p = StrToInt(number);
        if (p >= 1 && p <= pageCount) list.push_back(p);
      }
      number.clear();
    } else {
      number += c;
    }
  }
  return list;
}

bool PageInList(const std::vector<int>& list, int pageNo) {
  return list.empty() || std::find(list.begin(), list.end(), pageNo) != list.end();
}

}  // namespace vr
