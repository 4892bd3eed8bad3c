// The preview panel.
#include "output/forms/TQtPreview.h"

#include <QScrollBar>
#include <QWheelEvent>

#include "engine/TvrEMFPages.h"
#include "engine/TvrReport.h"
#include "output/forms/TQtPreviewForm.h"

namespace vr {

namespace {
constexpr int kToolBarHeight = 33;
}

// The window exists before the frame is set up, because SetScrollBars and Arrange work on its
// panels. Its page changes come back to this panel through WindowPageChanged.
TQtPreview::TQtPreview(QWidget* owner) : QFrame(owner), window_(std::make_unique<TQtPreviewForm>()) {
  window_->OnPageChanged = [this](TQtPreviewForm&) { WindowPageChanged(); };
  window_->LocalizeCaptions();
  setFrameStyle(QFrame::Panel | QFrame::Sunken);  // outer bevel lowered, no inner bevel
  SetScrollBars(ssBoth);
}

TQtPreview::~TQtPreview() {
  if (host_) host_->removeEventFilter(this);
  // The window's page area and tool bar go back to it, so that they are
  // freed once, with the window.
  window_->PreviewPanel->setParent(window_.get());
  window_->ToolPanel->setParent(window_.get());
}

bool TQtPreview::HoldsPages() const { return window_->Pages() != nullptr; }
TvrEMFPages* TQtPreview::Pages() const { return window_->Pages(); }

// setParent hides a widget it moves, hence the show() calls. TakePages has to come before
// SetButtons and ApplyZoom, since they read the report and the pages it brings in; ApplyZoom(true)
// starts at page 1.
void TQtPreview::Connect(TvrReport* report) {
  TQtPreviewForm& w = *window_;
  w.PreviewPanel->setParent(this);
  if (showToolbar_) w.ToolPanel->setParent(this);
  w.PreviewPanel->show();
  if (showToolbar_) w.ToolPanel->show();
  report_ = report;
  w.TakePages(report);
  w.SetButtons();
  w.ApplyZoom(true);
  Arrange();
  // The host form's wheel scrolls the pages.
  QWidget* host = window();
  // A panel moved to another top-level window takes its wheel filter along; when the panel is
  // itself the top-level window, no filter is installed.
  if (host != host_) {
    if (host_) host_->removeEventFilter(this);
    host_ = host;
    if (host_ && host_ != this) host_->installEventFilter(this);
  }
}

void TQtPreview::Disconnect() { window_->ReturnPages(); }

void TQtPreview::HandOver(TvrReport* from, TvrReport* to) {
  TvrPreview::HandOver(from, to);
  window_->HandOver(from, to);
}

// With the pages gone, ApplyZoom(true) puts the page number and the scroll bars back to the start
// and empties the page label. The page area stays hidden until Connect shows it again.
void TQtPreview::ClearPages() {
  if (!window_->Pages()) return;
  window_->FreePages();
  window_->PreviewPanel->hide();
  window_->ApplyZoom(true);
}

int TQtPreview::GetPage() const { return window_->CurPage(); }
int TQtPreview::GetPageCount() const { return window_->PageCount(); }

// Pages count from 1. Numbers outside the range are ignored, which lets NextPage on the last page
// and PriorPage on the first pass through without a check of their own.
void TQtPreview::SetPage(int page) {
  if (page < 1 || page > GetPageCount()) return;
  window_->SetCurPage(page);
  window_->ShowPageNum();
  window_->SetToCurPage();
}

// The zoom handed over is only the current one; the window's FormResize replaces it with the
// factor that fits the mode.
void TQtPreview::ZoomPageWidth() { window_->SetZoom(window_->Zoom(), kZoomPageWidth); }
void TQtPreview::ZoomWholePage() { window_->SetZoom(window_->Zoom(), kZoomWholePage); }
void TQtPreview::ZoomTwoPages() { window_->SetZoom(window_->Zoom(), kZoomTwoPages); }
// 150 percent becomes a factor of 1.5.
void TQtPreview::SetZoomPercent(double percent) { window_->SetZoom(percent / 100, kZoomFree); }

void TQtPreview::GetScrollPos(TPoint& pos) const {
  pos = {window_->HScrollBar->value(), window_->VScrollBar->value()};
}

void TQtPreview::SetScrollPos(const TPoint& pos) {
  window_->HScrollBar->setValue(pos.X);
  window_->VScrollBar->setValue(pos.Y);
}

void TQtPreview::FocusPages() {
  if (window_->PBox->isVisible()) window_->PBox->setFocus();
}

void TQtPreview::SaveToFile() { window_->SaveBtnClick(); }
void TQtPreview::Print() { window_->PrintBtnClick(); }
void TQtPreview::EditPrintSettings() { window_->EditPrintSettings(); }
void TQtPreview::ApplyPrinterParam(const TPrinterParam& param) { window_->ApplyPrinterParam(param); }

void TQtPreview::HideCellEditors() {
  if (report_) window_->HideCellEditors();
}

// Open editors are closed before the permission changes. The flag then goes to the report, to the
// pages held here and to the report's own list, so that all three agree.
void TQtPreview::SetCanWriteReport(bool value) {
  if (!report_) return;
  window_->HideCellEditors();
  report_->CanWriteReport = value;
  if (TvrEMFPages* pages = Pages()) pages->CanWriteReport = value;
  report_->EMFPages->CanWriteReport = value;
}

void TQtPreview::SetScrollBars(TScrollStyle value) {
  scrollBars_ = value;
  window_->RPanel->setVisible(value == ssBoth || value == ssVertical);
  window_->BPanel->setVisible(value == ssBoth || value == ssHorizontal);
  Arrange();
}

void TQtPreview::SetShowToolbar(bool value) {
  showToolbar_ = value;
  window_->ToolPanel->setParent(value ? static_cast<QWidget*>(this) : window_.get());
  if (value) window_->ToolPanel->show();
  Arrange();
}

void TQtPreview::Arrange() {
  const QRect inside = contentsRect();
  int top = inside.top();
  if (window_->ToolPanel->parentWidget() == this) {
    window_->ToolPanel->setGeometry(inside.left(), top, inside.width(), kToolBarHeight);
    top += kToolBarHeight;
  }
  // QRect's bottom is the last row inside, hence the + 1: an inside of rows 1 to 200 with the tool
  // bar gives top 34 and a height of 167.
  if (window_->PreviewPanel->parentWidget() == this)
    window_->PreviewPanel->setGeometry(inside.left(), top, inside.width(), inside.bottom() + 1 - top);
}

void TQtPreview::resizeEvent(QResizeEvent* e) {
  QFrame::resizeEvent(e);
  Arrange();
  window_->FormResize();
}

void TQtPreview::moveEvent(QMoveEvent* e) {
  QFrame::moveEvent(e);
  window_->FormResize();
}

bool TQtPreview::eventFilter(QObject* watched, QEvent* e) {
  if (watched == host_ && e->type() == QEvent::Wheel && HoldsPages()) {
    // A wheel notch is 120 units: one notch away from the user gives 1 step and lowers the bar by
    // one single step. Returning true keeps the host from handling the same turn.
    const int steps = static_cast<QWheelEvent*>(e)->angleDelta().y() / 120;
    QScrollBar* v = window_->VScrollBar;
    v->setValue(v->value() - steps * v->singleStep());
    return true;
  }
  return QFrame::eventFilter(watched, e);
}

void TQtPreview::WindowPageChanged() {
  if (OnPageChanged) OnPageChanged(*this, window_->CurPage());
}

}  // namespace vr
