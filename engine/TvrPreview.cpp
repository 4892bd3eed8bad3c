// The preview, preview window and export dialog contracts, headless kinds.
#include "engine/TvrPreview.h"

#include "engine/TvrEMFPages.h"
#include "engine/TvrReportLink.h"

namespace vr {

TvrPreview::TvrPreview() = default;
TvrPreview::~TvrPreview() = default;

void TvrPreview::Connect(TvrReport* report) {
  report_ = report;
  if (report) pages_ = TakePreparedPages(*report);
  ShowFirstPage();
}

void TvrPreview::HandOver(TvrReport* from, TvrReport* to) {
  if (!from || report_ != from) return;
  report_ = to;
  if (pages_ && to) ReportLinkOf(to)->AdoptPreparedPages(*pages_);
}

void TvrPreview::GiveBack() {
  if (report_ && pages_) GivePreparedPages(*report_, std::move(pages_));
  pages_.reset();
}

void TvrPreview::ClearPages() { pages_.reset(); }

void TPreviewForm::ReloadPages() {
  pages_.reset();
  if (report_) pages_ = TakePreparedPages(*report_);
  ShowFirstPage();
}

bool TFExportForm::Execute(TvrReport*, TvrExportFilter*& filter, AnsiString& fileName) {
  if (!QueuedFilter) return false;
  filter = QueuedFilter;
  fileName = QueuedFileName;
  QueuedFilter = nullptr;
  return true;
}

// Process-wide: a factory that the window library installs at start-up,
// read-only afterwards.
TvrPreviewFactories& PreviewFactories() {
  static TvrPreviewFactories factories;
  return factories;
}

std::unique_ptr<TPreviewForm> CreatePreviewForm(TvrReport* owner, TvrHostControl* parent) {
  if (PreviewFactories().CreatePreviewForm)
    if (auto f = PreviewFactories().CreatePreviewForm(owner, parent)) return f;
  return std::make_unique<TPreviewForm>();
}

// Process-wide: the one preview window embedded in the window of a program
// with a screen, set and cleared on its window thread.
TPreviewForm*& EmbeddedPreview() {
  static TPreviewForm* preview = nullptr;
  return preview;
}

TPreviewForm::~TPreviewForm() {
  if (EmbeddedPreview() == this) EmbeddedPreview() = nullptr;
}

std::unique_ptr<TFExportForm> CreateExportForm() {
  if (PreviewFactories().CreateExportForm)
    if (auto f = PreviewFactories().CreateExportForm()) return f;
  return std::make_unique<TFExportForm>();
}

}  // namespace vr
