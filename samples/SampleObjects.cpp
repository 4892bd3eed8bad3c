// SampleObjects: see SampleObjects.h.
#include "samples/SampleObjects.h"

#include <cmath>
#include <memory>

#include "engine/TvrBandView.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrPrinter.h"
#include "platform/rtl/Cp936.h"

namespace vr::samples {

namespace {
int gNextNumber = 1;
}  // namespace

AnsiString NextName(const char* base) { return AnsiString(base) + IntToStr(gNextNumber++); }

void FitIntoMargins(TvrPage& page) {
  const int margin = int(std::lround(kSampleMarginMm * kDesignPixelsPerInch / 25.4));
  page.pgMargins = TRect{margin, margin, margin, margin};
  page.UseMargins = 0xFFFF;
  const double scale = double(page.PrnInfo.PageWidth - 2 * margin) / kSampleGridWidth;
  // Each edge is placed from its own grid position, so that objects side by
  // side on the grid stay side by side.
  auto at = [&](int x) { return margin + int(std::lround(x * scale)); };
  for (int i = 0; i < page.ObjectList.Count(); ++i) {
    TvrView* v = page.ObjectList[i];
    const int left = v->GetLeft(), right = left + v->GetWidth();
    v->SetLeft(at(left));
    v->SetWidth(at(right) - at(left));
  }
}

TvrBandView* Band(TvrPage& page, int type, int top, int height, const char* source) {
  auto b = std::make_unique<TvrBandView>();
  b->SetBandType(type);
  b->SetBounds(0, top, 718, height);
  b->FormatText = source;
  b->Name = NextName("Band");
  return page.AddObject(std::move(b));
}

TvrMemoView* Text(TvrPage& page, int left, int top, int width, int height, const char* utf8, bool bold,
                  uint16_t frame) {
  auto m = std::make_unique<TvrMemoView>();
  m->SetBounds(left, top, width, height);
  m->Memo.Add(Utf8ToCp936(utf8));
  m->Font.Name = Utf8ToCp936("宋体");
  m->Font.Size = 10;
  if (bold) m->Font.Style = fsBold;
  m->FrameTyp = frame;
  m->Name = NextName("Memo");
  return page.AddObject(std::move(m));
}

}  // namespace vr::samples
