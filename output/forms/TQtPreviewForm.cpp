// The preview window and its page painter.
#include "output/forms/TQtPreviewForm.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/EngineState.h"
#include "engine/Registries.h"
#include "engine/TPrinterParam.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrExportFilter.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrPrinter.h"
#include "engine/TvrReport.h"
#include "output/forms/ToolIcons.h"
#include "output/forms/TvrPreviewSearchForm.h"
#include "output/forms/TvrSpeedButton.h"
#include "platform/graphics/TMetafile.h"
#include "platform/graphics/qt/QtCanvas.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

constexpr TColor kPageAreaColor = 0x808080;
constexpr int kToolPanelHeight = 33;
constexpr int kBottomPanelHeight = 18;
constexpr int kRightPanelWidth = 16;
constexpr int kScrollLargeChange = 200, kScrollSmallChange = 10, kScrollMaximum = 32000;
constexpr int kLabelWidth = 70, kHScrollLeft = 80;
// Help context ids of the window's parts.
constexpr int kHelpZoom = 200, kHelpSave = 202, kHelpPrint = 203, kHelpFind = 204, kHelpExit = 205,
              kHelpPageLabel = 206, kHelpPainter = 207;
// The zoom items: their tags (percent, or the mode for 1 to 3).
constexpr int kZoomTags[] = {200, 150, 100, 75, 50, 25, 10, 1, 2, 3};
// The smallest zoom a fitting mode gives, so that a painter narrower than
// the gaps never lays pages out at a negative size.
constexpr double kMinimumZoom = 0.01;

// Number of system printers (the engine's list ends with its virtual one).
int PlatformPrinterCount() {
  TvrPrinter& prn = EnginePrinter();
  int n = prn.Printers.Count();
  if (prn.VirtualPrinterIndex >= 0 && prn.VirtualPrinterIndex < n) --n;
  return n;
}

TRect Offset(const TRect& r, int dx, int dy) { return Rect(r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy); }

QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

// icon: the name of the button's picture in the tool pictures' set.
TvrSpeedButton* MakeButton(QWidget* parent, const char* icon, int width, int tag) {
  auto* b = new TvrSpeedButton(parent);
  b->SetFlat(true);
  b->SetGlyph(ToolIconImage(icon));
  b->resize(width, 24);
  b->setProperty("Tag", tag);
  return b;
}

// The MDI frame of a preview window. The window belongs to its report,
// not to the frame: the frame never frees it on closing, and a frame that
// goes first (its host closes) gives the window back, hidden.
class TPreviewMdiFrame : public QMdiSubWindow {
 public:
  explicit TPreviewMdiFrame(QWidget* form) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWidget(form);
  }
  // A widget deletes its children with itself, and the preview is a child of the frame. Taking it
  // out first is what keeps it alive.
  ~TPreviewMdiFrame() override { setWidget(nullptr); }
};

}  // namespace

// The active window is asked first, then the other top-level windows, and only a visible main
// window counts. Its central widget is preferred to an area nested deeper. On nullptr, Show opens
// the preview as a window of its own.
QMdiArea* HostMdiArea() {
  auto areaOf = [](QWidget* w) -> QMdiArea* {
    auto* main = qobject_cast<QMainWindow*>(w);
    if (!main || !main->isVisible()) return nullptr;
    if (auto* area = qobject_cast<QMdiArea*>(main->centralWidget())) return area;
    return main->findChild<QMdiArea*>();
  };
  if (QMdiArea* area = areaOf(QApplication::activeWindow())) return area;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (QMdiArea* area = areaOf(w)) return area;
  return nullptr;
}

// Process-wide: a user setting of the window thread's previews.
TvrRememberedZoom& RememberedZoom() {
  static TvrRememberedZoom zoom;
  return zoom;
}

// ---- the page painter ----------------------------------------------------------

TvrPBox::TvrPBox(TQtPreviewForm* form, QWidget* parent) : QWidget(parent), form_(form) {
  setAttribute(Qt::WA_OpaquePaintEvent);  // the background is never erased
  setFocusPolicy(Qt::ClickFocus);
  setMouseTracking(true);
  setProperty("Tag", kHelpPainter);
}

void TvrPBox::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  form_->PaintPages(p, e->rect());
}

void TvrPBox::mousePressEvent(QMouseEvent* e) {
  form_->MouseDown(e->position().toPoint().x(), e->position().toPoint().y(), e->button() == Qt::LeftButton);
}

void TvrPBox::mouseMoveEvent(QMouseEvent* e) {
  form_->MouseMove(e->position().toPoint().x(), e->position().toPoint().y());
}

void TvrPBox::mouseReleaseEvent(QMouseEvent*) { form_->MouseUp(); }

// ---- creation --------------------------------------------------------------------

TQtPreviewForm::TQtPreviewForm(QWidget* parent) : QWidget(parent) {
  setWindowTitle(QStringLiteral("Print preview"));
  CreateComponents();
  // Makes FormResize end at the top of the current page; RetakePages turns it off to keep the
  // scroll position instead.
  KeepCurrentPage = true;
  LocalizeCaptions();
  resize(800, 600);
}

TQtPreviewForm::~TQtPreviewForm() {
  // The window is a child of its MDI frame, so it is taken out first; deleting the frame with the
  // window still inside would delete this object a second time.
  if (QMdiSubWindow* frame = mdiFrame_) {
    frame->setWidget(nullptr);
    delete frame;
  }
  // The pages go with the window (the base frees them); the painter with
  // its parent. No handler may run on a half-destroyed window.
  for (QObject* o : {static_cast<QObject*>(EdtEnter), static_cast<QObject*>(ComEnter),
                     static_cast<QObject*>(PreviewPanel), static_cast<QObject*>(ScrollBox1),
                     static_cast<QObject*>(PBox)})
    o->removeEventFilter(this);
  // These handlers are lambdas connected without this window as context, so Qt would not drop them
  // with it; the bars and the combo box are freed only later, with the child widgets.
  VScrollBar->disconnect();
  HScrollBar->disconnect();
  ComEnter->disconnect();
}

void TQtPreviewForm::CreateComponents() {
  ToolPanel = new QWidget(this);
  ToolPanel->setObjectName("TPanel");
  Panel1 = new QWidget(ToolPanel);
  Panel1->setGeometry(4, 6, 273, 24);
  ZoomBtn = MakeButton(Panel1, "zoom", 53, kHelpZoom);
  ZoomBtn->SetCaption("100%");
  Separator1 = new QWidget(Panel1);
  Separator1->resize(8, 24);
  SaveBtn = MakeButton(Panel1, "save", 24, kHelpSave);
  PrintBtn = MakeButton(Panel1, "print", 24, kHelpPrint);
  PageSetupBtn = MakeButton(Panel1, "page-setup", 24, kHelpPrint);
  FindBtn = MakeButton(Panel1, "find", 24, kHelpFind);
  Separator3 = new QWidget(Panel1);
  Separator3->resize(8, 24);
  ExitBtn = MakeButton(Panel1, "exit", 24, kHelpExit);
  ZoomBtn->OnClick = [this](TvrSpeedButton*) {
    // The zoom button offers the zoom items alone, so the separator and the page commands are
    // hidden before the menu opens.
    for (QAction* a : {N4, N5, N6, N7}) a->setVisible(false);
    ProcMenu->popup(ZoomBtn->mapToGlobal(QPoint(0, ZoomBtn->height())));
  };
  SaveBtn->OnClick = [this](TvrSpeedButton*) { SaveBtnClick(); };
  PrintBtn->OnClick = [this](TvrSpeedButton*) { PrintBtnClick(); };
  FindBtn->OnClick = [this](TvrSpeedButton*) { FindBtnClick(); };
  PageSetupBtn->OnClick = [this](TvrSpeedButton*) { PageSetupBtnClick(); };
  ExitBtn->OnClick = [this](TvrSpeedButton*) { ExitBtnClick(); };

  PreviewPanel = new QWidget(this);
  ScrollBox1 = new QWidget(PreviewPanel);
  BPanel = new QWidget(PreviewPanel);
  Label1 = new QLabel(BPanel);
  Label1->setProperty("Tag", kHelpPageLabel);
  HScrollBar = new QScrollBar(Qt::Horizontal, BPanel);
  RPanel = new QWidget(ScrollBox1);
  VScrollBar = new QScrollBar(Qt::Vertical, RPanel);
  for (QScrollBar* s : {HScrollBar, VScrollBar}) {
    s->setRange(0, kScrollMaximum);
    s->setPageStep(kScrollLargeChange);
    s->setSingleStep(kScrollSmallChange);
    // The bars take no focus, so keys keep going to the painter and from there to FormKeyDown.
    s->setFocusPolicy(Qt::NoFocus);
  }
  PgUp = MakeButton(RPanel, "page-up", 16, 0);
  PgDown = MakeButton(RPanel, "page-down", 16, 0);
  PgUp->resize(16, 16);
  PgDown->resize(16, 16);
  PgUp->OnClick = [this](TvrSpeedButton*) { PgUpClick(); };
  PgDown->OnClick = [this](TvrSpeedButton*) { PgDownClick(); };
  QObject::connect(VScrollBar, &QScrollBar::valueChanged, [this](int v) { VScrollBarChange(v); });
  QObject::connect(HScrollBar, &QScrollBar::valueChanged, [this](int v) { HScrollBarChange(v); });

  PBox = new TvrPBox(this, ScrollBox1);
  EdtEnter = new QLineEdit(ScrollBox1);
  ComEnter = new QComboBox(ScrollBox1);
  ComEnter->setEditable(false);
  QObject::connect(ComEnter, &QComboBox::activated, [this](int) { EditorExit(); });
  for (QWidget* e : {static_cast<QWidget*>(EdtEnter), static_cast<QWidget*>(ComEnter)}) {
    e->installEventFilter(this);
    HideEditor(e);
  }
  // TQtPreview can take PreviewPanel out of this window, after which resizeEvent and keyPressEvent
  // here no longer cover it; the filters keep layout and keys working in both places.
  PreviewPanel->installEventFilter(this);
  ScrollBox1->installEventFilter(this);
  PBox->installEventFilter(this);

  ProcMenu = new QMenu(this);
  auto* group = new QActionGroup(ProcMenu);
  group->setExclusive(true);
  // The items follow the order of kZoomTags, which LocalizeCaptions relies on. Tags above 3 carry
  // their percent as text; the three fitting modes have no text until LocalizeCaptions gives them
  // one.
  for (int tag : kZoomTags) {
    QAction* a = ProcMenu->addAction(tag > 3 ? QString::number(tag) + "%" : QString());
    a->setCheckable(true);
    a->setData(tag);
    a->setChecked(tag == 100);
    group->addAction(a);
    QObject::connect(a, &QAction::triggered, [this, tag] { ZoomItemClick(tag); });
    ZoomItems.push_back(a);
  }
  N4 = ProcMenu->addSeparator();
  N5 = ProcMenu->addAction(QString());
  N6 = ProcMenu->addAction(QString());
  N7 = ProcMenu->addAction(QString());
  for (QAction* a : {N4, N5, N6, N7}) a->setVisible(false);
  ArrangePanels();
}

void TQtPreviewForm::LocalizeCaptions() {
  auto text = [](int id) { return ToQString(LoadLocaleStr(id)); };
  // Indexes 7 to 9 are the places of the tags 1, 2 and 3 in kZoomTags, so an entry added before
  // them there must shift these as well.
  ZoomItems[7]->setText(text(kTextPageWidth));
  ZoomItems[8]->setText(text(kTextWholePage));
  ZoomItems[9]->setText(text(kTextTwoPages));
  N5->setText(text(kTextEditPage));
  N6->setText(text(kTextAddPage));
  N7->setText(text(kTextDeletePage));
  ZoomBtn->setToolTip(text(kTextZoomHint));
  SaveBtn->setToolTip(text(kTextSaveHint));
  PrintBtn->setToolTip(text(kTextPrintHint));
  FindBtn->setToolTip(text(kTextFindHint));
  ExitBtn->setToolTip(text(kTextCloseHint));
}

// Places the panels as their alignment says: the tool bar on top, the page
// area below, the page label and horizontal bar at its bottom, the
// vertical bar and the page buttons at the right of the scroll box.
void TQtPreviewForm::ArrangePanels() {
  // A panel lent to TQtPreview has another parent and is placed by TQtPreview::Arrange, so only
  // panels still in this window get a place here. What lies inside PreviewPanel is laid out in
  // either case.
  int top = 0;
  if (ToolPanel->parentWidget() == this) {
    ToolPanel->setGeometry(0, 0, width(), kToolPanelHeight);
    // isVisibleTo, like isHidden further down, reports what was asked for and not what is on the
    // screen, so the layout is right even before the window is first shown.
    if (ToolPanel->isVisibleTo(this)) top = kToolPanelHeight;
  }
  if (PreviewPanel->parentWidget() == this) PreviewPanel->setGeometry(0, top, width(), height() - top);
  // The tool buttons, aligned left in their order.
  int x = 0;
  for (QWidget* w : {static_cast<QWidget*>(ZoomBtn), Separator1, static_cast<QWidget*>(SaveBtn),
                     static_cast<QWidget*>(PrintBtn), static_cast<QWidget*>(PageSetupBtn),
                     static_cast<QWidget*>(FindBtn), Separator3, static_cast<QWidget*>(ExitBtn)}) {
    // A hidden button gives up its room. With all shown, the separator starts at 53, behind the
    // zoom button, and the save button at 61.
    if (w->isHidden()) continue;
    w->move(x, 0);
    x += w->width();
  }
  const int pw = PreviewPanel->width(), ph = PreviewPanel->height();
  const int bottom = BPanel->isHidden() ? 0 : kBottomPanelHeight;
  ScrollBox1->setGeometry(0, 0, pw, std::max(0, ph - bottom));
  BPanel->setGeometry(0, ph - bottom, pw, bottom);
  const int right = RPanel->isHidden() ? 0 : kRightPanelWidth;
  RPanel->setGeometry(ScrollBox1->width() - right, 0, right, ScrollBox1->height());
  PBox->setGeometry(0, 0, std::max(0, ScrollBox1->width() - right), ScrollBox1->height());
  // Scroll panels.
  PgDown->move(0, RPanel->height() - 16);
  PgUp->move(0, PgDown->y() - 16);
  // In a panel 400 high PgDown sits at 384, PgUp at 368, and the bar gets 367. The lower limit of
  // 0 covers panels too small for the buttons.
  VScrollBar->setGeometry(0, 0, 16, std::max(0, PgUp->y() - 1));
  Label1->setGeometry(2, 0, kLabelWidth, kBottomPanelHeight);
  HScrollBar->setGeometry(kHScrollLeft, 0, std::max(0, BPanel->width() - kHScrollLeft - right), kBottomPanelHeight);
}

void TQtPreviewForm::resizeEvent(QResizeEvent*) { ArrangePanels(); }

bool TQtPreviewForm::eventFilter(QObject* watched, QEvent* e) {
  switch (e->type()) {
    case QEvent::Resize:
      // Arranging the panels can resize PBox, whose own Resize event then runs FormResize.
      // FormResize arranges again, but geometry that does not change raises no further event, so
      // the chain ends.
      if (watched == PreviewPanel) ArrangePanels();
      if (watched == PBox) FormResize();
      break;
    case QEvent::Wheel:
      if (watched == PBox) {
        const int steps = static_cast<QWheelEvent*>(e)->angleDelta().y() / 120;
        VScrollBar->setValue(VScrollBar->value() - steps * VScrollBar->singleStep());
        return true;
      }
      break;
    case QEvent::KeyPress: {
      auto* k = static_cast<QKeyEvent*>(e);
      if (watched == EdtEnter || watched == ComEnter) {
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && watched == activeEditor_) {
          EditorKeyEnter();
          return true;
        }
        break;
      }
      // In its own window the form gets unhandled keys through keyPressEvent; the parent test
      // keeps them from being handled twice.
      if (watched == PreviewPanel && PreviewPanel->parentWidget() != this && FormKeyDown(k->key(), k->modifiers()))
        return true;
      break;
    }
    case QEvent::FocusOut:
      if ((watched == EdtEnter || watched == ComEnter) && watched == activeEditor_ && !suppress_) EditorExit();
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, e);
}

void TQtPreviewForm::SetVisible(bool visible) {
  TPreviewForm::SetVisible(visible);
  QWidget::setVisible(visible);
}

void TQtPreviewForm::SetFocus() { PBox->setFocus(); }

// ---- pages -------------------------------------------------------------------

void TQtPreviewForm::TakePages(TvrReport* report) {
  // Editors go before the pages they belong to, and the old pages before the new ones arrive.
  // rects_ gets one entry per page at once, so that indexing it by page is valid before FormResize
  // fills in the places.
  HideCellEditors();
  FreePages();
  TvrPreview::Connect(report);
  rects_.assign(static_cast<size_t>(PageCount()), TRect{});
}

void TQtPreviewForm::FreePages() {
  // rects_ runs parallel to pages_, so both go together. report_ and curPage_ stay, which lets
  // callers build the report again and return to the same page.
  pages_.reset();
  rects_.clear();
}

int TQtPreviewForm::PageCount() const { return pages_ ? pages_->Count() : 0; }

void TQtPreviewForm::RetakePages() {
  TvrReport* report = report_;
  TakePages(report);
  // Keeps FormResize from jumping to the top of the current page. The number itself is limited
  // next: page 9 of now 5 pages becomes 5, and an empty list gives 1.
  KeepCurrentPage = false;
  if (curPage_ > PageCount()) curPage_ = std::max(1, PageCount());
  FormResize();
  PBox->update();
}

// The rectangle is in layout coordinates, before scrolling; add offsetX_ and offsetY_ for a place
// on the painter. An index outside the list gives an empty one.
TRect TQtPreviewForm::PageRect(int index) const {
  return index >= 0 && index < static_cast<int>(rects_.size()) ? rects_[static_cast<size_t>(index)] : TRect{};
}

void TQtPreviewForm::ShowEmbedded(TvrReport* report) {
  TakePages(report);
  SetButtons();
  ApplyZoom(true);
  SetVisible(true);
}

void TQtPreviewForm::Show(TvrReport* report, bool modal) {
  setWindowTitle(ToQString(Caption));
  TakePages(report);
  // TakePages sets the report that SetButtons reads, and SetButtons may store the report's initial
  // zoom mode in RememberedZoom, from where ApplyZoom takes it; in another order the previous mode
  // would be applied.
  SetButtons();
  ApplyZoom(true);
  LocalizeCaptions();
  // Without a main window that has an MDI area the preview goes on as a normal window. A frame
  // left from an earlier call is used again.
  if (MdiChild) {
    if (QMdiArea* area = HostMdiArea()) {
      Modal = false;
      if (!mdiFrame_) {
        auto* frame = new TPreviewMdiFrame(this);
        area->addSubWindow(frame);
        frame->resize(size());
        mdiFrame_ = frame;
      }
      mdiFrame_->setWindowTitle(windowTitle());
      mdiFrame_->showNormal();
      SetVisible(true);
      area->setActiveSubWindow(mdiFrame_);
      return;
    }
  }
  Modal = modal;
  if (WindowStateNormal) setWindowState(Qt::WindowNoState);
  else setWindowState(Qt::WindowMaximized);
  if (modal) {
    setWindowModality(Qt::ApplicationModal);
    SetVisible(true);
    // A modal call waits here until closeEvent ends the loop through closeLoop_, or the last
    // window closes. The pointer refers to a local object, so it is cleared as soon as the loop is
    // over.
    QEventLoop loop;
    QObject::connect(qApp, &QGuiApplication::lastWindowClosed, &loop, &QEventLoop::quit);
    closeLoop_ = &loop;
    loop.exec();
    closeLoop_ = nullptr;
  } else {
    SetVisible(true);
  }
}

void TQtPreviewForm::closeEvent(QCloseEvent* e) {
  HideCellEditors();
  if (closeLoop_) closeLoop_->quit();
  e->accept();
  // A closed MDI child leaves the host's area; the window stays the report's.
  if (mdiFrame_) mdiFrame_->deleteLater();
}

void TQtPreviewForm::ExitBtnClick() {
  if (!report_) return;
  close();
}

// ---- buttons and zoom ----------------------------------------------------------

void TQtPreviewForm::SetButtons() {
  if (!report_) return;
  const TvrPreviewButtons b = report_->PreviewButtons;
  auto has = [b](TvrPreviewButton x) { return (b & (1u << x)) != 0; };
  if (Engine().DocMode != dmDesigning) {
    ZoomBtn->setVisible(has(pbZoom));
    Separator1->setVisible(has(pbZoom));
    PrintBtn->setVisible(has(pbPrint));
    PageSetupBtn->setVisible(has(pbPageSetup));
    // The exit button closes this window, so it is left out when the tool bar stands in a host's
    // panel.
    ExitBtn->setVisible(has(pbExit) && ToolPanel->parentWidget() == this);
    SaveBtn->setVisible(true);
    FindBtn->setVisible(true);
  }
  const bool printers = PlatformPrinterCount() > 0;
  PrintBtn->setEnabled(printers);
  PageSetupBtn->setEnabled(printers);
  // A report with an initial fitting mode overwrites the mode remembered for the whole process;
  // other values leave the last choice in force.
  switch (report_->InitialZoom) {
    case pzPageWidth: RememberedZoom().Mode = kZoomPageWidth; break;
    case pzOnePage: RememberedZoom().Mode = kZoomWholePage; break;
    case pzTwoPages: RememberedZoom().Mode = kZoomTwoPages; break;
    default: break;
  }
  for (QObject* o : Panel1->children())
    if (auto* btn = dynamic_cast<TvrSpeedButton*>(o)) btn->SetGrayedInactive(report_->GrayedButtons);
  ArrangePanels();
}

// Called after the pages changed. With reset it starts over at page 1 and both bars at 0; without
// it the page number is kept, as after printing or exporting.
void TQtPreviewForm::ApplyZoom(bool reset) {
  zoom_ = RememberedZoom().Zoom;
  zoomMode_ = RememberedZoom().Mode;
  for (QAction* a : ZoomItems) {
    const int tag = a->data().toInt();
    // Tags 1 to 3 are modes, so a free zoom of 2 percent must not tick the mode with tag 2; a zoom
    // of 0.75 ticks 75. A zoom without an item of its own leaves the ticks unchanged.
    if (zoomMode_ != kZoomFree ? tag == zoomMode_ : (tag > 3 && tag == RoundToEven(zoom_ * 100))) a->setChecked(true);
  }
  if (reset) {
    curPage_ = 1;
    offsetX_ = offsetY_ = lastV_ = lastH_ = 0;
    // The offsets were set by hand just above; without the blockers the bars' handlers would run
    // on rectangles that FormResize has not laid out yet.
    const QSignalBlocker bv(VScrollBar), bh(HScrollBar);
    VScrollBar->setValue(0);
    HScrollBar->setValue(0);
  }
  ShowPageNum();
  FormResize();
  if (pages_)
    for (int i = 0; i < pages_->Count(); ++i) {
      pages_->Pages(i).Visible = 0;
      pages_->Draw(i, EngineGlobals().MeasureCanvas(), TRect{});
    }
  PBox->update();
}

void TQtPreviewForm::SetZoom(double zoom, uint8_t mode) {
  if (!pages_) return;
  offsetX_ = 0;
  zoom_ = zoom;
  zoomMode_ = mode;
  for (QAction* a : ZoomItems)
    if (mode != kZoomFree ? a->data().toInt() == mode : a->data().toInt() == RoundToEven(zoom * 100) &&
                                                             a->data().toInt() > 3)
      a->setChecked(true);
  {
    const QSignalBlocker bh(HScrollBar);
    HScrollBar->setValue(0);
    lastH_ = 0;
  }
  FormResize();
  // Stored after FormResize, which turns a fitting mode into its real factor; stored earlier, the
  // remembered zoom would be the one from before the change.
  RememberedZoom().Zoom = zoom_;
  RememberedZoom().Mode = zoomMode_;
  PBox->update();
}

void TQtPreviewForm::ZoomItemClick(int tag) {
  // 75 becomes the free factor 0.75. Tags 1 to 3 pass as modes, with the current zoom handed along
  // until FormResize computes the fitting one.
  if (tag >= 1 && tag <= 3) SetZoom(zoom_, static_cast<uint8_t>(tag));
  else SetZoom(tag / 100.0, kZoomFree);
}

// Lays out the pages for the painter's size and the zoom: factor, pages per row, rectangles, then
// scroll ranges and offsets. It has to run whenever pages, zoom or painter size change, because
// painting, mouse and scrolling read rects_.
void TQtPreviewForm::FormResize() {
  if (!pages_ || pages_->Count() == 0) return;
  // PaintPages returns at once while this is false, so a repaint cannot meet half-built
  // rectangles.
  paintingAllowed_ = false;
  const int count = pages_->Count();
  if (curPage_ < 1 || curPage_ > count) curPage_ = 1;
  const TvrPrnInfo& cur = pages_->Pages(curPage_ - 1).PrnInfo;
  // At least 1, as the fitting modes divide by these sizes.
  const double W = std::max(1, cur.PageWidth), H = std::max(1, cur.PageHeight);
  const int pw = PBox->width(), ph = PBox->height();
  // 1. The zoom by mode.
  switch (zoomMode_) {
    // A painter 820 wide and a page 800 wide give 800 / 800, a factor of 1. For two pages 400
    // wide, a painter 830 wide gives 800 / 800, again 1.
    case kZoomPageWidth: zoom_ = (pw - 20) / W; break;
    case kZoomWholePage: zoom_ = (ph - 20) / H; break;
    case kZoomTwoPages: zoom_ = (pw - 30) / (2 * W); break;
    default: break;
  }
  if (zoomMode_ != kZoomFree) zoom_ = std::max(zoom_, kMinimumZoom);
  for (QAction* a : ZoomItems) {
    const int tag = a->data().toInt();
    if (zoomMode_ != kZoomFree ? tag == zoomMode_ : (tag > 3 && tag == RoundToEven(zoom_ * 100))) a->setChecked(true);
  }
  // 2. The zoom button.
  ZoomBtn->SetCaption(IntToStr(RoundToEven(zoom_ * 100)) + "%");
  // 3. Pages per row.
  int x = kPageGap, n = 0, best = 0;
  for (int i = 0; i < count; ++i) {
    const int w = RoundToEven(pages_->Pages(i).PrnInfo.PageWidth * zoom_);
    if (x + w + kPageGap > pw) {
      best = std::max(best, n);
      x = kPageGap;
      n = 0;
    } else {
      x += w + kPageGap;
      ++n;
    }
  }
  best = std::max(best, n);
  // When no page fits the painter's width the count stays 0; best must still be 1, or the row loop
  // below would not move on.
  if (best == 0) best = 1;
  if (zoomMode_ == kZoomWholePage) best = 1;
  if (zoomMode_ == kZoomTwoPages) best = 2;
  // 4. Rows.
  rects_.assign(static_cast<size_t>(count), TRect{});
  int y = kPageGap, maxRight = 0, maxBottom = 0;
  for (int first = 0; first < count; first += best) {
    x = kPageGap;
    int rowHeight = 0;
    for (int i = first; i < std::min(count, first + best); ++i) {
      const TvrPrnInfo& info = pages_->Pages(i).PrnInfo;
      const int w = RoundToEven(info.PageWidth * zoom_), h = RoundToEven(info.PageHeight * zoom_);
      int left = x;
      // A single column narrower than the painter is centred: a page 400 wide in 1000 starts at
      // 300. Rows of several pages start at the left gap.
      if (best == 1 && w < pw) left = (pw - w) / 2;
      rects_[static_cast<size_t>(i)] = Rect(left, y, left + w, y + h);
      x += w + kPageGap;
      rowHeight = std::max(rowHeight, h);
      maxRight = std::max(maxRight, left + w);
      maxBottom = std::max(maxBottom, y + h);
    }
    y += rowHeight + kPageGap;
  }
  // 5. Scroll panels.
  ArrangePanels();
  // 6. Scroll ranges.
  auto range = [](int r) { return r < 0 ? 0 : r + kPageGap; };
  // Pages that end inside the painter need no scrolling and give 0, which disables the bar. A
  // bottom edge 500 pixels beyond it gives 500 plus a gap, so the last page does not stick to the
  // edge.
  const int hr = range(maxRight - pw), vr = range(maxBottom - ph);
  {
    // Lowering the maximum can clamp a bar's value and would start its handler, which scrolls the
    // painter and can change curPage_ in the middle of the layout.
    const QSignalBlocker bh(HScrollBar), bv(VScrollBar);
    HScrollBar->setMaximum(hr);
    VScrollBar->setMaximum(vr);
  }
  HScrollBar->setEnabled(hr != 0);
  VScrollBar->setEnabled(vr != 0);
  // The positions the bars were clamped to become the offsets.
  offsetX_ = -HScrollBar->value();
  offsetY_ = -VScrollBar->value();
  lastH_ = HScrollBar->value();
  lastV_ = VScrollBar->value();
  // 7.
  if (isVisible()) PBox->setFocus();
  if (KeepCurrentPage) SetToCurPage();
  paintingAllowed_ = true;
  // The mark is held in painter coordinates and fits the old layout only.
  markRect_ = TRect{};
}

void TQtPreviewForm::SetToCurPage() {
  if (!pages_ || curPage_ < 1 || curPage_ > PageCount()) return;
  // Leaves one gap above the page; the first page, whose top is the gap itself, gives 0. The bar
  // clamps the value to its range and, if it changes, VScrollBarChange updates the offset and the
  // label.
  VScrollBar->setValue(rects_[static_cast<size_t>(curPage_ - 1)].Top - kPageGap);
}

void TQtPreviewForm::ShowPageNum() {
  if (OnPageChanged) OnPageChanged(*this);
  if (!pages_) {
    Label1->clear();
    return;
  }
  Label1->setText(ToQString(LoadLocaleStr(kTextPageLabel) + " " + IntToStr(curPage_) + "/" + IntToStr(PageCount())));
}

void TQtPreviewForm::PgUpClick() {
  if (!pages_) return;
  if (curPage_ > 1) --curPage_;
  ShowPageNum();
  SetToCurPage();
}

void TQtPreviewForm::PgDownClick() {
  if (!pages_) return;
  if (curPage_ < PageCount()) ++curPage_;
  ShowPageNum();
  SetToCurPage();
}

// ---- scrolling -----------------------------------------------------------------

void TQtPreviewForm::VScrollBarChange(int value) {
  if (!pages_) return;
  offsetY_ = -value;
  markRect_ = TRect{};
  // Moves the picture and repaints only the strip that comes into view: from 100 to 130 the
  // content shifts by -30. lastV_ holds the value the painter shows, so it follows right after.
  PBox->scroll(0, lastV_ - value);
  lastV_ = value;
  const int line = 11 - offsetY_;
  for (int i = 0; i < PageCount(); ++i) {
    const TRect& r = rects_[static_cast<size_t>(i)];
    if (r.Top < line && line < r.Bottom) {
      curPage_ = i + 1;
      break;
    }
  }
  ShowPageNum();
  PositionEditor();
}

void TQtPreviewForm::HScrollBarChange(int value) {
  if (!pages_) return;
  offsetX_ = -value;
  markRect_ = TRect{};
  PBox->scroll(lastH_ - value, 0);
  lastH_ = value;
  PositionEditor();
}

// ---- painting ------------------------------------------------------------------

void TQtPreviewForm::PaintPages(QPainter& painter, const QRect& area) {
  if (!paintingAllowed_) return;
  if (!pages_ || pages_->Count() == 0) {
    painter.fillRect(area, PBox->palette().color(QPalette::Button));
    return;
  }
  const int count = pages_->Count();
  const int height = PBox->height();
  // QRect ends at its last pixel, TRect just past it: columns 0 to 99 become 0 to 100.
  const TRect clip = Rect(area.left(), area.top(), area.right() + 1, area.bottom() + 1);
  std::vector<char> visible(static_cast<size_t>(count), 0);
  // The gray is painted around the pages and not below them, so a page does not flicker from gray
  // to white. A visible page is cut out less one pixel on each side, where its border is drawn.
  QRegion gray(area);
  for (int i = 0; i < count; ++i) {
    const TRect r = Offset(rects_[static_cast<size_t>(i)], offsetX_, offsetY_);
    // A page below the painter's bottom or above its top is skipped untested.
    if (r.Top > height || r.Bottom < 0) continue;
    if (IntersectRects(r, clip).IsEmpty()) continue;
    visible[static_cast<size_t>(i)] = 1;
    gray -= QRegion(r.Left + 1, r.Top + 1, std::max(0, r.Width() - 2), std::max(0, r.Height() - 2));
  }
  painter.save();
  painter.setClipRegion(gray);
  painter.fillRect(area, QColor(0x80, 0x80, 0x80));
  painter.restore();
  TQtCanvas canvas(&painter);
  canvas.Pen.Color = clBlack;
  canvas.Pen.Width = 1;
  canvas.Pen.Mode = TPenMode::pmCopy;
  canvas.Pen.Style = TPenStyle::psSolid;
  canvas.Brush.Color = clWhite;
  canvas.Brush.Style = TBrushStyle::bsSolid;
  for (int i = 0; i < count; ++i) {
    if (!visible[static_cast<size_t>(i)]) continue;
    const TRect r = Offset(rects_[static_cast<size_t>(i)], offsetX_, offsetY_);
    canvas.Pen.Color = clBlack;
    canvas.Brush.Color = clWhite;
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.Rectangle(r);
    // A second line just outside the right and bottom edges, set in by one pixel at its ends,
    // forms the page's shadow.
    canvas.Polyline({TPoint{r.Left + 1, r.Bottom}, TPoint{r.Right, r.Bottom}, TPoint{r.Right, r.Top + 1}});
  }
  for (int i = 0; i < count; ++i) {
    TvrEMFPage& page = pages_->Pages(i);
    const bool shown = visible[static_cast<size_t>(i)];
    page.Visible = shown ? 1 : 0;
    if (!shown) {
      pages_->Draw(i, canvas, TRect{});
      continue;
    }
    const TRect r = Offset(rects_[static_cast<size_t>(i)], offsetX_, offsetY_);
    TRect target = r;
    // Shrinks the target from the sheet to the printable area within the margins. At zoom 0.5 an
    // OffsetX of 20 and a left margin of 30 move the left edge by 25; a printable width of 800
    // with margins of 30 on both sides gives 370.
    if (!page.UseMargins) {
      const TvrPrnInfo& p = page.PrnInfo;
      const TRect& m = page.pgMargins;
      target = Bounds(r.Left + RoundToEven((p.OffsetX + m.Left) * zoom_), r.Top + RoundToEven((p.OffsetY + m.Top) * zoom_),
                      RoundToEven((p.PrintableWidth - m.Left - m.Right) * zoom_),
                      RoundToEven((p.PrintableHeight - m.Top - m.Bottom) * zoom_));
    }
    canvas.SetClipRect(Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1));
    try {
      pages_->Draw(i, canvas, target, &clip);
    } catch (const std::exception&) {
      // A page whose objects cannot be rebuilt shows empty.
    }
    canvas.SetClipRegion(nullptr);
  }
  if (!markRect_.IsEmpty()) {
    painter.save();
    // XOR with white inverts the pixels under the mark: 0x20 becomes 0xDF, so dark text on white
    // turns into light text on black.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.fillRect(ToQRect(markRect_), Qt::white);
    painter.restore();
  }
}

// ---- mouse -----------------------------------------------------------------------

void TQtPreviewForm::MouseDown(int x, int y, bool left) {
  if (!pages_ || !left) return;
  PBox->setFocus();
  // The offsets are zero or negative, so subtracting them turns a painter position into a layout
  // one: y 40 at offset -100 is 140.
  const TPoint p{x - offsetX_, y - offsetY_};
  int hit = 0;
  for (int i = 0; i < PageCount(); ++i) {
    const TRect& r = rects_[static_cast<size_t>(i)];
    if (!r.Contains(p)) continue;
    hit = i + 1;
    PBox->PressedPage = hit;
    // Undoes the zoom, so the click is handed on in unscaled page pixels: 90 pixels from the left
    // edge at zoom 1.5 is 60.
    const TPoint inPage{RoundToEven((p.X - r.Left) / zoom_), RoundToEven((p.Y - r.Top) / zoom_)};
    int cursor = 0;
    if (pages_->DoClick(this, i, inPage, true, cursor)) return;
  }
  // Reached when DoClick did not take the click. Dragging also starts on the gray between pages,
  // where hit stays 0 and the current page is kept.
  PBox->HandScrolling = true;
  PBox->LastX = x;
  PBox->LastY = y;
  if (hit) curPage_ = hit;
  ShowPageNum();
}

void TQtPreviewForm::MouseMove(int x, int y) {
  if (!pages_) return;
  if (PBox->HandScrolling) {
    // The pages follow the pointer: moving up from 200 to 180 raises the vertical bar by 20. LastX
    // and LastY then take the new place, so the next move adds its own distance only.
    HScrollBar->setValue(HScrollBar->value() + (PBox->LastX - x));
    VScrollBar->setValue(VScrollBar->value() + (PBox->LastY - y));
    PBox->LastX = x;
    PBox->LastY = y;
    return;
  }
  if (!report_) return;
  const TPoint p{x - offsetX_, y - offsetY_};
  for (int i = 0; i < PageCount(); ++i) {
    const TRect& r = rects_[static_cast<size_t>(i)];
    if (!r.Contains(p)) continue;
    const TPoint inPage{RoundToEven((p.X - r.Left) / zoom_), RoundToEven((p.Y - r.Top) / zoom_)};
    int cursor = 0;
    // Same search as in MouseDown, but with false in place of true, and here the answer only picks
    // the cursor.
    if (pages_->DoClick(this, i, inPage, false, cursor))
      PBox->setCursor(cursor == crHandPoint ? Qt::PointingHandCursor : Qt::ArrowCursor);
    else
      PBox->setCursor(Qt::ArrowCursor);
    return;
  }
}

void TQtPreviewForm::MouseUp() { PBox->HandScrolling = false; }

// ---- keys ------------------------------------------------------------------------

void TQtPreviewForm::keyPressEvent(QKeyEvent* e) {
  if (FormKeyDown(e->key(), e->modifiers())) e->accept();
  else QWidget::keyPressEvent(e);
}

// True tells the caller the key is used up: keyPressEvent accepts it and the event filter stops
// it. False lets it travel on. Without pages no key is taken.
bool TQtPreviewForm::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
  if (!pages_) return false;
  const bool ctrl = modifiers & Qt::ControlModifier;
  auto step = [](QScrollBar* s, int by) { s->setValue(s->value() + by); };
  switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
      // While a cell is being edited the arrow keys are left to the editor.
      if (editing_) return false;
      step(VScrollBar, key == Qt::Key_Up ? -VScrollBar->singleStep() : VScrollBar->singleStep());
      return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
      if (editing_) return false;
      step(HScrollBar, key == Qt::Key_Left ? -HScrollBar->singleStep() : HScrollBar->singleStep());
      return true;
    case Qt::Key_PageUp:
      if (ctrl) PgUpClick();
      else step(VScrollBar, -VScrollBar->pageStep());
      return true;
    case Qt::Key_PageDown:
      if (ctrl) PgDownClick();
      else step(VScrollBar, VScrollBar->pageStep());
      return true;
    case Qt::Key_Home:
      if (!ctrl) return false;
      VScrollBar->setValue(0);
      return true;
    case Qt::Key_End:
      if (!ctrl) return false;
      curPage_ = PageCount();
      SetToCurPage();
      ShowPageNum();
      return true;
    case Qt::Key_Space:
      // Ctrl with Space, Escape or F3 has no action but is used up, like the other Ctrl keys at
      // the end.
      if (ctrl) return true;
      ZoomBtn->Click();
      return true;
    case Qt::Key_Escape:
      if (ctrl) return true;
      ExitBtnClick();
      return true;
    case Qt::Key_F3:
      if (ctrl) return true;
      FindAgain();
      return true;
    default:
      break;
  }
  if (!ctrl) return false;
  if (key == Qt::Key_S) SaveBtnClick();
  else if (key == Qt::Key_P && PrintBtn->isEnabled()) PrintBtnClick();
  else if (key == Qt::Key_F) FindBtnClick();
  return true;  // any other key with Ctrl is cleared
}

// ---- save, print, printer --------------------------------------------------------

void TQtPreviewForm::SaveBtnClick() {
  if (!pages_) return;
  // The window's own report answers for the pages it exports. The engine's
  // current report is the one built last: with several reports shown side
  // by side (the viewer's tabs) it may be another, whose handler would name
  // the export after that report.
  TvrReport* current =
      report_ && report_->OnBeforeExportPreparedReport ? report_ : (Engine().CurReport ? Engine().CurReport : report_);
  // The handler decides what happens: index starts at -1, outside the filter table, so nothing is
  // exported unless the handler puts a valid index there. The file name and the options are its to
  // fill as well.
  bool canExport = true, showDialog = true, success = false;
  AnsiString fileName, options;
  int index = -1;
  if (current && current->OnBeforeExportPreparedReport)
    current->OnBeforeExportPreparedReport(current->ReportName, canExport, fileName, index, showDialog, options);
  auto& filters = Registries().ExportFilters;
  // An index outside the filter table exports nothing.
  if (canExport && index >= 0 && index < static_cast<int>(filters.size()) && filters[static_cast<size_t>(index)].Filter &&
      report_) {
    TvrReport* report = report_;
    TvrExportFilter& filter = *filters[static_cast<size_t>(index)].Filter;
    filter.ShowDialog = showDialog;
    filter.OptionString = options;
    // The report exports from its own page list, which is empty while the window holds the pages,
    // so they are lent back first. The catch block shows an error without passing it on, so the
    // pages are taken again after a failure too.
    ReturnPages();
    try {
      success = report->ExportTo(filter, fileName);
    } catch (const std::exception& e) {
      UiService().ShowError(LoadLocaleStr(kTextInputErrorCaption), e.what());
    }
    TakePages(report);
    ApplyZoom(false);
  }
  // Runs also when nothing was exported; success is then false.
  if (current && current->OnAfterExportPreparedReport) current->OnAfterExportPreparedReport(fileName, success);
  PBox->setFocus();
}

// True lets the caller go on with the selected printer, either because it is still the old one or
// because the report was built again for it. False stops the caller.
bool TQtPreviewForm::ChangePrinter(int oldIndex) {
  TvrPrinter& prn = EnginePrinter();
  if (prn.PrinterIndex == oldIndex) return true;
  TvrReport* current = Engine().CurReport ? Engine().CurReport : report_;
  if (!report_ || (current && !current->RebuildPrinter) || !report_->CanRebuild) {
    // The pages were made for another printer's paper and cannot be made
    // again: say so rather than print nothing without a word.
    UiService().MessageBox(LoadLocaleStr(kTextNotRebuiltForPrinter), LoadLocaleStr(kTextInputErrorCaption),
                           MB_OK | MB_ICONWARNING);
    return false;
  }
  if (!report_->ChangePrinter(oldIndex, prn.PrinterIndex)) return false;  // the report told the user
  TvrReport* report = report_;
  // The old pages fit the old paper and are dropped before the report builds new ones. TakePages
  // then fetches these, and ApplyZoom(false) keeps the page number if that page still exists.
  FreePages();
  report->PrepareReport();
  TakePages(report);
  ApplyZoom(false);
  return true;
}

void TQtPreviewForm::PrintBtnClick() {
  if (!pages_ || !report_ || PlatformPrinterCount() == 0) return;
  TvrPrinter& prn = EnginePrinter();
  // Noted before the dialog opens, because the dialog can select another printer and ChangePrinter
  // compares the two.
  const int remembered = prn.PrinterIndex;
  TvrPrintJob job = PrintJob;
  // Cancel leaves the job and the printer as they were (the dialog's own).
  if (report_->ShowPrintDialog && !CreatePrintDialog()->Execute(job)) return;
  if (!ChangePrinter(remembered)) return;
  // Read after the change, so the job names the printer that is selected now. PrintJob itself is
  // replaced only here, past the last point where the call can be given up.
  if (prn.PrinterIndex >= 0 && prn.PrinterIndex < prn.Printers.Count()) job.PrinterName = prn.Printers[prn.PrinterIndex];
  PrintJob = job;
  PrintWithJob();
}

// Same steps as PrintBtnClick without the printing, and the dialog opens even when the report has
// ShowPrintDialog off.
void TQtPreviewForm::EditPrintSettings() {
  if (!pages_ || !report_ || PlatformPrinterCount() == 0) return;
  TvrPrinter& prn = EnginePrinter();
  const int remembered = prn.PrinterIndex;
  TvrPrintJob job = PrintJob;
  if (!CreatePrintDialog()->Execute(job)) return;
  if (!ChangePrinter(remembered)) return;
  if (prn.PrinterIndex >= 0 && prn.PrinterIndex < prn.Printers.Count()) job.PrinterName = prn.Printers[prn.PrinterIndex];
  PrintJob = job;
}

void TQtPreviewForm::ApplyPrinterParam(const TPrinterParam& param) {
  TvrPrinter& prn = EnginePrinter();
  const int remembered = prn.PrinterIndex;
  const int named = prn.Printers.IndexOf(param.PrinterName);
  // The bound leaves out the virtual printer at the end of the list, and an unknown name (-1)
  // keeps the current printer.
  if (named >= 0 && named < PlatformPrinterCount()) prn.SetPrinterIndex(named);
  if (!ChangePrinter(remembered)) {
    // Nothing of the parameter has reached PrintJob yet, so putting the printer back is all there
    // is to undo.
    prn.SetPrinterIndex(remembered);
    return;
  }
  PrintJob.PrinterName = param.PrinterName;
  // A setting read from a file may hold anything: a kind or choice out of
  // range prints every page, and no setting prints fewer than one copy.
  PrintJob.RangeKind = param.PagesType >= prAllPages && param.PagesType <= prPageList ? param.PagesType : prAllPages;
  PrintJob.PageList = param.PagesNumbers;
  PrintJob.Copies = std::max(1, param.Copys);
  PrintJob.Collate = param.Collate;
  PrintJob.PageChoice = param.PrintPage >= 0 && param.PrintPage <= 2 ? static_cast<uint8_t>(param.PrintPage) : 0;
}

// The platform's page-setup dialog over the engine's selected printer.
static bool PlatformPageSetup(QWidget* owner, TQtPreviewForm::TPageSetup& setup) {
  TvrPrinter& prn = EnginePrinter();
  QPrinter printer;
  // The virtual printer is not one of the system's, so in that case the dialog starts with the
  // printer Qt chooses by default.
  if (!prn.IsVirtual() && prn.PrinterIndex >= 0 && prn.PrinterIndex < prn.Printers.Count())
    printer.setPrinterName(ToQString(prn.Printers[prn.PrinterIndex]));
  printer.setPageOrientation(setup.Orientation ? QPageLayout::Landscape : QPageLayout::Portrait);
  const TRect& m = setup.Margins;
  // Margins travel in hundredths of a millimetre: 1250 is set as 12.5 mm, and the result is
  // multiplied by 100 on the way back.
  printer.setPageMargins(QMarginsF(m.Left / 100.0, m.Top / 100.0, m.Right / 100.0, m.Bottom / 100.0),
                         QPageLayout::Millimeter);
  QPageSetupDialog dialog(&printer, owner);
  if (dialog.exec() != QDialog::Accepted) return false;
  const QMarginsF mm = printer.pageLayout().margins(QPageLayout::Millimeter);
  setup.Margins = Rect(RoundToEven(mm.left() * 100), RoundToEven(mm.top() * 100), RoundToEven(mm.right() * 100),
                       RoundToEven(mm.bottom() * 100));
  setup.Orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0;
  const int index = prn.Printers.IndexOf(FromQString(printer.printerName()));
  if (index >= 0) prn.SetPrinterIndex(index);
  return true;
}

void TQtPreviewForm::PageSetupBtnClick() {
  if (!pages_ || !report_ || pages_->Count() == 0) return;
  // Pages read from a prepared-pages file cannot be built again: a new page
  // setup would leave nothing to show.
  if (!report_->CanRebuild) {
    UiService().MessageBox(LoadLocaleStr(kTextNotRebuiltForPrinter), LoadLocaleStr(kTextInputErrorCaption),
                           MB_OK | MB_ICONWARNING);
    return;
  }
  // Margins in hundredths of a millimetre: pixels × 500 / 18, and back.
  const TvrEMFPage& first = pages_->Pages(0);
  TPageSetup setup;
  const TRect& pm = first.pgMargins;
  // 36 pixels give 36 * 500 / 18 = 1000, that is 10 mm, and 1000 * 18 / 500 further down gives 36
  // again.
  setup.Margins = Rect(pm.Left * 500 / 18, pm.Top * 500 / 18, pm.Right * 500 / 18, pm.Bottom * 500 / 18);
  setup.Orientation = first.pgOr;
  const bool ok = PageSetupDialog ? PageSetupDialog(*this, setup) : PlatformPageSetup(ScrollBox1, setup);
  if (!ok) return;
  TvrPrinter& prn = EnginePrinter();
  prn.Update();
  TvrReport* report = report_;
  // One set of margins and one orientation go to all of the report's pages except dialog pages;
  // paper size and bin stay each page's own.
  for (int i = 0; i < report->Pages.Count(); ++i) {
    TvrPage& page = report->Pages[i];
    if (page.PageType == ptDialogPage) continue;
    const TRect& m = setup.Margins;
    page.pgMargins = Rect(m.Left * 18 / 500, m.Top * 18 / 500, m.Right * 18 / 500, m.Bottom * 18 / 500);
    page.SetPaper(page.pgSize, page.pgWidth, page.pgHeight, setup.Orientation, page.pgBin);
  }
  // first refers into pages_, so it must not be used past this point.
  FreePages();
  report->PrepareReport();
  TakePages(report);
  ApplyZoom(true);
}

void TQtPreviewForm::PrintWithJob() {
  TvrReport* report = report_;
  // As with export, the pages go back to the report for the duration of the call. An error that is
  // caught and shown still leads on to TakePages; otherwise the window would stay empty.
  ReturnPages();
  try {
    // Collated copies come from the driver as whole sets; otherwise the
    // engine prints each page as often as asked.
    report->PrintPreparedReport(PrintJob.PageText(curPage_), PrintJob.Copies, PrintJob.PageChoice, PrintJob.Collate);
  } catch (const std::exception& e) {
    UiService().ShowError(LoadLocaleStr(kTextInputErrorCaption), e.what());
  }
  TakePages(report);
  ApplyZoom(false);
}

void InstallQtPreviewForms() {
  // Both arguments are ignored: the window is made without a parent, and whoever calls the factory
  // owns it through the returned pointer.
  PreviewFactories().CreatePreviewForm = [](TvrReport*, TvrHostControl*) -> std::unique_ptr<TPreviewForm> {
    return std::make_unique<TQtPreviewForm>();
  };
}

}  // namespace vr
