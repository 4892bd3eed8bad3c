// TQtPreview: the preview panel that a host form places in its own layout.
// It owns a preview window that is never shown, moves the window's page
// area (and, on request, its tool bar) into itself and forwards every
// operation to the window. While it shows a report, the window holds the
// report's pages and the report's own list is empty; printing and exporting
// through the report borrow them back.
#pragma once

#include <QFrame>
#include <functional>
#include <memory>

#include "engine/TvrPreview.h"

namespace vr {

class TQtPreviewForm;

// Which of the window's scroll panels show.
enum TScrollStyle : uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };

class TQtPreview : public QFrame, public TvrPreview {
 public:
  explicit TQtPreview(QWidget* owner = nullptr);
  ~TQtPreview() override;

  // ---- the engine's contract ----
  void Connect(TvrReport* report) override;
  void GiveBack() override { Disconnect(); }
  bool HoldsPages() const override;
  TvrEMFPages* Pages() const override;
  void RestoreScrollPos(int32_t horizontal, int32_t vertical) override { SetScrollPos(TPoint{horizontal, vertical}); }
  void HandOver(TvrReport* from, TvrReport* to) override;

  void Disconnect();
  void ClearPages() override;

  // ---- navigation and zoom ----
  int GetPage() const override;
  int GetPageCount() const override;
  void SetPage(int page) override;
  void FirstPage() override { SetPage(1); }
  void NextPage() override { SetPage(GetPage() + 1); }
  void PriorPage() override { SetPage(GetPage() - 1); }
  void LastPage() override { SetPage(GetPageCount()); }
  void ZoomPageWidth() override;
  void ZoomWholePage() override;
  void ZoomTwoPages() override;
  void SetZoomPercent(double percent) override;
  void GetScrollPos(TPoint& pos) const override;
  void SetScrollPos(const TPoint& pos);
  void FocusPages() override;

  // ---- commands ----
  void SaveToFile() override;
  void Print() override;
  void EditPrintSettings() override;
  void ApplyPrinterParam(const TPrinterParam& param) override;

  // ---- in-place editing ----
  void HideCellEditors() override;
  void SetCanWriteReport(bool value) override;

  // ---- properties ----
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle value);
  bool ShowToolbar() const { return showToolbar_; }
  void SetShowToolbar(bool value);
  std::function<void(TQtPreview& sender, int pageNo)> OnPageChanged;

  TQtPreviewForm& Window() const { return *window_; }

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void Arrange();
  void WindowPageChanged();
  std::unique_ptr<TQtPreviewForm> window_;
  TScrollStyle scrollBars_ = ssBoth;
  bool showToolbar_ = false;
  QWidget* host_ = nullptr;  // the form whose wheel the panel took over
};

}  // namespace vr
