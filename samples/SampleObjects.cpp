// SampleObjects: see SampleObjects.h.
#include "samples/SampleObjects.h"

#include <memory>

#include "engine/TvrBandView.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "platform/rtl/Cp936.h"

namespace vr::samples {

namespace {
int gNextNumber = 1;
}  // namespace

AnsiString NextName(const char* base) { return AnsiString(base) + IntToStr(gNextNumber++); }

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
