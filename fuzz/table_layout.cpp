// Fuzz target: the layout matrix of the workbook and HTML exports over text
// and picture objects whose positions, sizes, texts and values come from the
// input, on pages whose sizes come from it too. Checks that every object is
// cut at its page (an INT_MAX size or a far-off position makes no grid
// larger than the pages), that each placement lies inside the grid, that
// every cell names an object or none, and that the same input laid out a
// page at a time (the flat grid of the workbook and HTML exports) gives the
// same grid. An input whose last byte is odd lays the white background of
// the table RTF under every page.
//
// Input: records of kind:u8 (bit 0 picture, bit 1 ends the page, bits 2-3
// the text's value kind) x,y,w,h:int32, page width and height:u16 (0: no
// page known), value:double, length:u8, text bytes.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/TvrMemoView.h"
#include "fuzz/FuzzReader.h"
#include "engine/TvrPictureView.h"
#include "output/TvrIEMatrix.h"
#include "output/TvrOLEExcelExport.h"
#include "platform/rtl/Exceptions.h"

namespace {

using fuzzing::Check;
using fuzzing::TReader;

// The largest page side a template may have, in page pixels, with room.
constexpr double kLargestSide = 40000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vr::TvrIEMatrix m, flat;
  flat.Flat = true;
  std::vector<std::unique_ptr<vr::TvrView>> views;
  double pagesHeight = 0;
  int added = 0, pages = 0;
  bool bounded = true;  // every object stood on a page of known bounds
  for (vr::TvrIEMatrix* matrix : {&m, &flat}) {
    const bool first = matrix == &m;
    TReader in{data, size};
    vr::TvrIEMatrix& mm = *matrix;
    mm.ShowProgress = false;
    mm.MaxCellHeight = vr::kExcelMaxCellHeight;
    mm.Inaccuracy = vr::kExcelInaccuracy;
    mm.FillBackground = size > 0 && (data[size - 1] & 1);
    double pageHeight = 0;
    uint8_t kind, len;
    int32_t x, y, w, h;
    uint16_t pw, ph;
    double value;
    size_t made = 0;
    while (made < 64 && in.Get(kind) && in.Get(x) && in.Get(y) && in.Get(w) && in.Get(h) && in.Get(pw) &&
           in.Get(ph) && in.Get(value) && in.Get(len)) {
      const size_t k = len < in.n ? len : in.n;
      std::string text(reinterpret_cast<const char*>(in.p), k);
      in.p += k;
      in.n -= k;
      ++made;
      mm.PageBounds = pw && ph ? vr::TRect{0, 0, pw, ph} : vr::TRect{};
      if (!(pw && ph)) bounded = false;
      pageHeight = std::max(pageHeight, pw && ph ? static_cast<double>(ph) : kLargestSide);
      std::unique_ptr<vr::TvrView> v;
      if (kind & 1) {
        auto p = std::make_unique<vr::TvrPictureView>();
        v = std::move(p);
      } else {
        auto memo = std::make_unique<vr::TvrMemoView>();
        memo->Memo.SetText(text);
        memo->TypedValue.Kind = static_cast<uint8_t>((kind >> 2) & 3);
        memo->TypedValue.Value = value;
        memo->TypedValue.FormatCode = static_cast<int32_t>(x ^ y);
        memo->TypedValue.FormatText = text;
        std::string code;
        vr::WorkbookNumberFormat(memo->TypedValue.FormatCode, text, code);
        v = std::move(memo);
      }
      v->SetBounds(x, y, w, h);
      try {
        if (mm.AddObject(*v) >= 0 && first) ++added;
      } catch (const vr::Exception&) {
        // a picture that cannot be drawn
      }
      views.push_back(std::move(v));
      if (kind & 2) {
        mm.AddPage();
        if (first) {
          ++pages;
          pagesHeight += pageHeight;
        }
        pageHeight = 0;
      }
    }
    mm.AddPage();
    if (first) pagesHeight += pageHeight;
    mm.Prepare();
  }
  // Rows: the objects' edges, and the splits of the pages' height into rows
  // no taller than the limit.
  Check(m.Width() <= 2 * added + 2);
  Check(m.Height() <= 4 * added + 2 + static_cast<int>(pagesHeight / vr::kExcelMaxCellHeight) + pages + 2);
  for (int id = 0; id < m.ObjectsCount(); ++id) {
    int px, py, dx, dy;
    m.GetObjectPos(id, px, py, dx, dy);
    Check(px >= 0 && py >= 0 && dx >= 0 && dy >= 0);
    Check(px + dx <= m.Width() && py + dy <= m.Height());
  }
  for (int cy = 0; cy < m.Height(); ++cy)
    for (int cx = 0; cx < m.Width(); ++cx) Check(m.GetCell(cx, cy) < m.ObjectsCount());
  // Laid out a page at a time, pages whose objects are all cut at their
  // bounds give the same grid: the same edges and styles, and in every cell
  // an object at the same place with the same text.
  if (!bounded) return 0;
  Check(flat.Width() == m.Width() && flat.Height() == m.Height());
  Check(flat.StylesCount() == m.StylesCount());
  for (int cy = 0; cy < m.Height(); ++cy) {
    flat.LoadRow(cy);
    for (int cx = 0; cx < m.Width(); ++cx) {
      const int a = m.GetCell(cx, cy), b = flat.GetCell(cx, cy);
      Check((a < 0) == (b < 0));
      if (a < 0) continue;
      int ax, ay, adx, ady, bx, by, bdx, bdy;
      m.GetObjectPos(a, ax, ay, adx, ady);
      flat.GetObjectPos(b, bx, by, bdx, bdy);
      Check(ax == bx && ay == by && adx == bdx && ady == bdy);
      const vr::TvrIEMObject* oa = m.GetObjectById(a);
      const vr::TvrIEMObject* ob = flat.GetObjectById(b);
      Check(oa && ob && oa->IsText == ob->IsText && oa->StyleIndex == ob->StyleIndex);
      Check(oa->Left + oa->Width == ob->Left + ob->Width);
    }
  }
  return 0;
}
