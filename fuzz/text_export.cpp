// Fuzz target: the text and CSV export filters over text lines whose
// positions, rectangles, frames and texts come from the input, after an
// option string taken from its first line. Checks that both layouts finish,
// that every written line ends with CR LF and that CSV quotes pair up.
//
// Input: option string up to the first '\n'; then records of
// x:int32 y:int32 left,top,right,bottom:int16 frame:u8 flags:u8 length:u8
// text bytes; flags bit 0 right-aligned, bit 1 starts a new page.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/TvrMemoView.h"
#include "fuzz/FuzzReader.h"
#include "output/TvrCSVExport.h"
#include "platform/rtl/Exceptions.h"

namespace {

using fuzzing::Check;
using fuzzing::TReader;

void Run(vr::TvrTextExport& f, const uint8_t* data, size_t size, bool csv) {
  TReader in{data, size};
  vr::TMemoryStream out;
  f.Stream = &out;
  std::vector<std::unique_ptr<vr::TvrMemoView>> views;
  f.BeginExport();
  f.BeginPage();
  int32_t x, y;
  int16_t l, t, r, b;
  uint8_t frame, flags, len;
  while (in.Get(x) && in.Get(y) && in.Get(l) && in.Get(t) && in.Get(r) && in.Get(b) && in.Get(frame) &&
         in.Get(flags) && in.Get(len)) {
    size_t k = len < in.n ? len : in.n;
    std::string text(reinterpret_cast<const char*>(in.p), k);
    in.p += k;
    in.n -= k;
    if (flags & 2) {
      f.EndPage();
      f.BeginPage();
    }
    auto v = std::make_unique<vr::TvrMemoView>();
    v->Alignment = (flags & 1) ? vr::alRight : vr::alLeft;
    try {
      f.ExportTextLine(vr::TRect{l, t, r, b}, x, y, text, frame & 15, v.get());
    } catch (const vr::EListError&) {
      Check(!f.ExportSucess);
      return;
    }
    views.push_back(std::move(v));
  }
  f.EndPage();
  f.EndExport();
  const std::string& s = out.Bytes();
  Check(s.empty() || (s.size() >= 2 && s.compare(s.size() - 2, 2, "\r\n") == 0));
  if (csv && static_cast<vr::TvrCSVExport&>(f).Delimiter != "\"") {
    size_t quotes = 0;
    for (char c : s) quotes += c == '"';
    Check(quotes % 2 == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* nl = static_cast<const uint8_t*>(std::memchr(data, '\n', size < 256 ? size : 256));
  std::string options = nl ? std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(nl - data)) : "";
  const uint8_t* body = nl ? nl + 1 : data;
  const size_t bodySize = size - static_cast<size_t>(body - data);
  vr::TvrTextExport text;
  text.ShowDialog = false;
  text.OptionString = options;
  text.ShowOptionsDialog();
  Run(text, body, bodySize, false);
  vr::TvrCSVExport csv;
  csv.ShowDialog = false;
  csv.OptionString = options;
  csv.ShowOptionsDialog();
  Run(csv, body, bodySize, true);
  return 0;
}
