// The preview as the engine uses it: the preview panel that a host attaches
// to a report (TvrPreview), the preview window (TPreviewForm) and the export
// dialog (TFExportForm). The windows belong to the user interface, which
// installs factories here; headless programs get implementations that show
// nothing and never block.
#pragma once

#include <functional>
#include <memory>

#include "engine/TvrHostControl.h"
#include "engine/TvrPagesWindow.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/AnsiString.h"

namespace vr {

class TvrReport;
struct TPrinterParam;
class TvrEMFPages;
class TvrExportFilter;

// The report's side of a preview's hold on its prepared pages (with the
// report's delivery). Takes the report's prepared pages into the caller's
// keeping; the report gets a new, empty list wired to it as the old one was.
std::unique_ptr<TvrEMFPages> TakePreparedPages(TvrReport& report);
// Gives pages back to the report (its current, empty list is freed).
void GivePreparedPages(TvrReport& report, std::unique_ptr<TvrEMFPages> pages);

// The preview panel of a host.
class TvrPreview {
 public:
  TvrPreview();
  virtual ~TvrPreview();
  TvrPreview(const TvrPreview&) = delete;
  TvrPreview& operator=(const TvrPreview&) = delete;
  // Takes the report's prepared pages into its keeping and shows the first.
  virtual void Connect(TvrReport* report);
  // Hands the pages it holds back to its report.
  virtual void GiveBack();
  // Frees the pages it still holds and shows none.
  virtual void ClearPages();
  TvrReport* Report() const { return report_; }
  // A panel whose window holds the pages answers for the window.
  virtual bool HoldsPages() const { return pages_ != nullptr; }
  // The prepared pages it holds (borrowed from Report()); nullptr when none.
  virtual TvrEMFPages* Pages() const { return pages_.get(); }
  // Selects the printer a saved print setting names and copies the setting
  // into the print job of the window; a preview without one ignores it.
  virtual void ApplyPrinterParam(const TPrinterParam& param) {}
  // Scrolls to a position a host kept (pixels from the left and the top); a
  // preview without a window has nothing to scroll.
  virtual void RestoreScrollPos(int32_t horizontal, int32_t vertical) {}
  // What a host and the viewer control ask of a preview with a window; the
  // panel without one does nothing and reports its first page of none.
  virtual void HideCellEditors() {}
  virtual void GetScrollPos(TPoint& pos) const { pos = TPoint{}; }
  virtual void FocusPages() {}
  virtual void SetCanWriteReport(bool value) {}
  virtual int GetPage() const { return 0; }
  virtual int GetPageCount() const { return 0; }
  virtual void SetPage(int page) {}
  virtual void FirstPage() { SetPage(1); }
  virtual void NextPage() { SetPage(GetPage() + 1); }
  virtual void PriorPage() { SetPage(GetPage() - 1); }
  virtual void LastPage() { SetPage(GetPageCount()); }
  virtual void ZoomPageWidth() {}
  virtual void ZoomWholePage() {}
  virtual void ZoomTwoPages() {}
  virtual void SetZoomPercent(double percent) {}
  virtual void Print() {}
  virtual void SaveToFile() {}
  virtual void EditPrintSettings() {}
  // The report whose pages it holds goes away and `to` takes them over: the
  // pages are wired to `to` and given back to it later.
  virtual void HandOver(TvrReport* from, TvrReport* to);

 protected:
  virtual void ShowFirstPage() {}
  TvrReport* report_ = nullptr;
  // Owned while held: freed with the preview unless given back first.
  std::unique_ptr<TvrEMFPages> pages_;
};

// The preview window: owned by its report, or by the host control it was
// placed in (then it is the EmbeddedPreview).
class TPreviewForm : public TvrPreview, public TvrHostedForm, public TvrPagesWindow {
 public:
  ~TPreviewForm() override;
  AnsiString Caption;
  bool MdiChild = false;
  bool WindowStateNormal = false;  // set with MdiChild: an MDI child opens in its normal state
  // Takes the pages and shows the window without waiting.
  virtual void ShowEmbedded(TvrReport* report) { Connect(report); }
  // Takes the pages; waits for the window only when `modal` (the report's
  // ModalPreview); the headless window never waits.
  virtual void Show(TvrReport* report, bool modal) { Connect(report); }
  // Frees the held pages and takes the report's newly built ones.
  void ReloadPages() override;
  // Opens the in-place editor on a text object of a prepared page.
  void EditObject(int pageIndex, int objectIndex) override {}
};

// The export dialog: chooses a filter and a file. False on Cancel. The
// headless dialog answers what was queued in it (nothing: Cancel).
class TFExportForm {
 public:
  virtual ~TFExportForm() = default;
  virtual bool Execute(TvrReport* report, TvrExportFilter*& filter, AnsiString& fileName);
  // False hides the folder button: the host sets it for a target that is
  // not a local file (a name that started with "Server_", dropped before
  // the name is passed in).
  bool BrowseFolder = true;
  // The answer the headless dialog gives next.
  TvrExportFilter* QueuedFilter = nullptr;
  AnsiString QueuedFileName;
};

// Factories the user interface installs; the defaults make the headless kinds.
// A preview window is made with its owner (none: an owner-less window) or
// as a window parented to a host control's window.
struct TvrPreviewFactories {
  std::function<std::unique_ptr<TPreviewForm>(TvrReport* owner, TvrHostControl* parent)> CreatePreviewForm;
  std::function<std::unique_ptr<TFExportForm>()> CreateExportForm;
};
TvrPreviewFactories& PreviewFactories();
std::unique_ptr<TPreviewForm> CreatePreviewForm(TvrReport* owner, TvrHostControl* parent = nullptr);
// The preview window created inside a host control; none otherwise.
TPreviewForm*& EmbeddedPreview();
std::unique_ptr<TFExportForm> CreateExportForm();

}  // namespace vr
