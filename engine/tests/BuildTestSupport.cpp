// The template pages that the report-building tests lay out.
#include "engine/tests/BuildTestSupport.h"

namespace vr::testing {

namespace {
constexpr int kPageWidth = 700;  // of the test pages, and of their bands
}  // namespace

void TTemplatePages::NewPage() {
  lists.emplace_back();
  owned.emplace_back();
}

void TTemplatePages::ClearPages() {
  for (TReportObjectList& list : lists) list.Clear();
  for (auto& objects : owned) objects.clear();
}

TvrView* TTemplatePages::Add(std::unique_ptr<TvrView> v) {
  lists.back().Add(v.get());
  owned.back().push_back(std::move(v));
  return owned.back().back().get();
}

TvrView* TTemplatePages::Band(int type, int top, int height, const AnsiString& source, uint16_t flags,
                              const AnsiString& name) {
  auto v = std::make_unique<TvrView>();
  v->ObjectType = gtBand;
  v->FrameTyp = static_cast<uint16_t>(type);
  v->SetBounds(0, top, kPageWidth, height);
  v->Flags = flags;
  v->FormatText = source;
  v->Name = name.empty() ? "Band" + IntToStr(static_cast<int>(owned.back().size())) : name;
  return Add(std::move(v));
}

TvrPageLayout TTemplatePages::Layout(size_t page, int height) {
  TvrPageLayout layout;
  layout.Objects = &lists[page];
  layout.Right = kPageWidth;
  layout.Bottom = height;
  layout.Paper.PrnInfo.PageWidth = kPageWidth;
  layout.Paper.PrnInfo.PageHeight = height;
  return layout;
}

std::vector<TvrBuildPage> TTemplatePages::BuildPages(int height) {
  std::vector<TvrBuildPage> out(lists.size());
  for (size_t i = 0; i < out.size(); ++i) out[i].Layout = Layout(i, height);
  return out;
}

}  // namespace vr::testing
