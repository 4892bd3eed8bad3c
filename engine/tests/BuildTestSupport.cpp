// The template pages that the report-building tests lay out.
#include "engine/tests/BuildTestSupport.h"

#include <cstdlib>
#include <stdexcept>

#include "engine/Ostra_ConstUnit.h"
#include "engine/ReportExport.h"
#include "engine/TvrExportFilter.h"
#include "platform/rtl/tests/ScopedEnvironment.h"

namespace vr::testing {

namespace {
constexpr int kPageWidth = 700;  // of the test pages, and of their bands
}  // namespace

std::unique_ptr<TvrBandView> NewBand(int type, const TRect& bounds, const AnsiString& source, uint16_t flags,
                                     const AnsiString& name, int place) {
  auto band = std::make_unique<TvrBandView>();
  band->SetBandType(type);
  band->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
  band->FormatText = source;
  band->Flags = flags;
  band->Name = name.empty() ? "Band" + IntToStr(place) : name;
  return band;
}

bool ExportToScratchFile(TvrReport& report, TvrEMFPages& pages, TvrExportFilter& filter) {
  filter.ShowDialog = false;
  // The folder goes, file included, once the return value is worked out, so a caller gets only the
  // answer, not the exported lines.
  const TTempFolder folder("/tmp/vessa-export-XXXXXX");
  AnsiString file = folder.Path() + "/lines.txt";
  return ExportPreparedPages(report, pages, filter, file, nullptr);
}

TvrBandView* Band(TvrPage& page, int type, int top, int height, const AnsiString& source, uint16_t flags,
                  const AnsiString& name) {
  std::unique_ptr<TvrBandView> band = NewBand(type, Rect(0, top, 600, top + height), source, flags, name, page.Count());
  return page.AddObject(std::move(band));
}

void TTemplatePages::NewPage() {
  // Both deques grow together, so an index means the same page in each; Add needs at least one
  // page started.
  lists.emplace_back();
  owned.emplace_back();
}

void TTemplatePages::ClearPages() {
  // The lists hold plain pointers to what `owned` frees, so they are emptied first and never point
  // at a destroyed object.
  for (TReportObjectList& list : lists) list.Clear();
  for (auto& objects : owned) objects.clear();
}

TvrView* TTemplatePages::Add(std::unique_ptr<TvrView> v) {
  lists.back().Add(v.get());
  owned.back().push_back(std::move(v));
  // The move left `v` null, so the pointer is read back from the vector; later growth moves only
  // the owning pointers.
  return owned.back().back().get();
}

TvrView* TTemplatePages::Band(int type, int top, int height, const AnsiString& source, uint16_t flags,
                              const AnsiString& name) {
  // The place counts the objects already on the page, texts too: an unnamed band added first is
  // "Band0", one added after two objects "Band2".
  return Add(NewBand(type, Rect(0, top, kPageWidth, top + height), source, flags, name,
                     static_cast<int>(owned.back().size())));
}

TvrPageLayout TTemplatePages::Layout(size_t page, int height) {
  TvrPageLayout layout;
  // Points at the live list, so objects added later are seen too; `page` is unchecked and must
  // exist.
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
