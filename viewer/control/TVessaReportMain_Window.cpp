// TVessaReportMain's window: the component tree, the captions from the
// string table, the report tabs, the tool bar, the filter, submission and
// close buttons, the print bar and the print-settings menu, and the
// handlers of the engine's events.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

#include "engine/TOstraLocalize.h"
#include "engine/TOstraUserControlClass.h"
#include "engine/TvrPreview.h"
#include "output/forms/TQtPreview.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtText.h"
#include "hosts/TLocalReportManager.h"
#include "viewer/TViewerReports.h"
#include "viewer/TViewerPage.h"
#include "viewer/control/TVessaReportMain.h"
#include "viewer/control/ViewerControlTexts.h"
#include "viewer/forms/TfUserWhereForm.h"
#include "viewer/forms/TfselectPrintForm.h"

namespace vr {

namespace {

// The zoom items' tags in menu order; 1, 2 and 3 are page width, whole page
// and two pages.
constexpr int kZoomTags[10] = {200, 150, 100, 75, 50, 25, 10, 1, 2, 3};
// These three are modes, not percentages. The smallest percentage in the table is 10, so the
// values cannot collide, and ZoomItemClick tests for them before it treats a tag as a percentage.
constexpr int kZoomPageWidth = 1, kZoomWholePage = 2, kZoomTwoPages = 3;
constexpr int kToolButtonWidth = 26;
// The names the local project mode's path resolver answers.
constexpr const char* kReportsPathName = "VessaReports_ReportsPath";
constexpr const char* kDataSourcesPathName = "VessaReports_DataSourcesPath";

// The tool bar's pictures, drawn rather than loaded: 0 zoom, 1 first page,
// 2 next, 3 previous, 4 last, 5 print, 8 save.
QIcon ToolImage(int image) {
  // The pixmap starts transparent, so the button's own background shows around the shape and the
  // same picture works in raised and flat states.
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink(30, 60, 120);
  p.setPen(QPen(ink, 1.2));
  p.setBrush(ink);
  // x is the left edge of a shape 6 wide and 10 high. With right set and x = 5 the corners are
  // (5,3), (11,8) and (5,13); otherwise the tip is at x and the upright edge at x + 6.
  auto triangle = [&](bool right, int x) {
    QPainterPath path;
    if (right) {
      path.moveTo(x, 3);
      path.lineTo(x + 6, 8);
      path.lineTo(x, 13);
    } else {
      path.moveTo(x + 6, 3);
      path.lineTo(x, 8);
      path.lineTo(x + 6, 13);
    }
    path.closeSubpath();
    p.drawPath(path);
  };
  switch (image) {
    case 0:  // a magnifier
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(QRectF(2, 2, 8, 8));
      p.setPen(QPen(ink, 2.2));
      p.drawLine(QPointF(9, 9), QPointF(14, 14));
      break;
    case 1:  // first: a bar and a left triangle
      p.drawRect(QRectF(3, 3, 1.5, 10));
      triangle(false, 6);
      break;
    case 2: triangle(true, 5); break;   // next
    case 3: triangle(false, 5); break;  // previous
    case 4:                             // last
      // The triangle spans 4 to 10 and the bar 11.5 to 13, which mirrors the first-page picture
      // with its bar on the left.
      triangle(true, 4);
      p.drawRect(QRectF(11.5, 3, 1.5, 10));
      break;
    case 5:  // a printer
      // Later shapes paint over earlier ones, so the order counts: white paper at the back, the
      // body in ink over its lower edge, then the white printed sheet in front of the body.
      p.setBrush(Qt::white);
      p.drawRect(QRectF(4, 1.5, 8, 5));
      p.setBrush(ink);
      p.drawRect(QRectF(1.5, 6.5, 13, 6));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(4, 10, 8, 4.5));
      break;
    // An image number without a case of its own ends up here too, so a mistyped number shows the
    // disk rather than an empty button.
    default:  // a floppy disk
      p.drawRect(QRectF(2, 2, 12, 12));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(4.5, 2.5, 7, 4.5));
      p.drawRect(QRectF(4, 9.5, 8, 4));
      break;
  }
  return QIcon(pm);
}

// Wraps a button in a holder of fixed width. Adding the child to the layout makes the holder its
// parent, whatever parent it was created with. The side margins take 3 pixels each, so a holder of
// 72 leaves the button 66. Hiding the button alone would leave the holder's width empty, which is
// why callers hide both.
QWidget* Panelled(QWidget* parent, int width, QWidget* child) {
  auto* panel = new QWidget(parent);
  panel->setFixedWidth(width);
  auto* l = new QHBoxLayout(panel);
  l->setContentsMargins(3, 4, 3, 4);
  l->addWidget(child);
  return panel;
}

// The fixed height is the room the line takes in the layout, not the thickness of the line itself.
QFrame* Bevel(QWidget* parent, int height) {
  auto* b = new QFrame(parent);
  b->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  b->setFixedHeight(height);
  return b;
}

}  // namespace

// ---- the component tree -----------------------------------------------------------

void TVessaReportMain::BuildComponents() {
  setObjectName("VessaReportMain");
  resize(kControlDesignWidth, kControlDesignHeight);
  QFont f(ToQString(Utf8ToCp936("宋体")));
  // A size in pixels keeps the text matched to the fixed bar heights and button widths below.
  // Child widgets inherit this font from the control.
  f.setPixelSize(12);
  setFont(f);

  auto* formLayout = new QVBoxLayout(this);
  formLayout->setContentsMargins(1, 1, 1, 1);
  formLayout->setSpacing(0);

  // The print bar: top of the form, only for packages that only print.
  Panel3 = new QWidget(this);
  Panel3->setObjectName("Panel3");
  Panel3->setFixedHeight(29);
  auto* printBar = new QHBoxLayout(Panel3);
  printBar->setContentsMargins(4, 2, 4, 2);
  BitBtn1 = new QPushButton(Panel3);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setIcon(ToolImage(5));
  printBar->addWidget(BitBtn1);
  printBar->addStretch(1);
  Panel3->setVisible(false);
  formLayout->addWidget(Panel3);

  // The viewer area.
  Panel2 = new QWidget(this);
  Panel2->setObjectName("Panel2");
  auto* area = new QVBoxLayout(Panel2);
  area->setContentsMargins(0, 0, 0, 0);
  area->setSpacing(0);
  Bevel1 = Bevel(Panel2, 5);
  Bevel1->setObjectName("Bevel1");
  area->addWidget(Bevel1);

  Panel = new QWidget(Panel2);
  Panel->setObjectName("Panel");
  Panel->setFixedHeight(35);
  auto* top = new QVBoxLayout(Panel);
  top->setContentsMargins(0, 0, 0, 0);
  top->setSpacing(0);
  Bevel2 = Bevel(Panel, 2);
  Bevel2->setObjectName("Bevel2");
  top->addWidget(Bevel2);
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(0, 0, 0, 0);
  bar->setSpacing(0);
  top->addLayout(bar);

  Panel5 = new QLabel(Panel);
  Panel5->setObjectName("Panel5");
  Panel5->setAlignment(Qt::AlignCenter);
  auto* tools = new QHBoxLayout(Panel5);
  tools->setContentsMargins(2, 0, 2, 0);
  ToolBar1 = new QToolBar(Panel5);
  ToolBar1->setObjectName("ToolBar1");
  ToolBar1->setIconSize(QSize(16, 16));
  tools->addWidget(ToolBar1, 1);
  bar->addWidget(Panel5, 1);

  // Creates a tool button, adds it to the bar and remembers the action the bar returns for it.
  // SetToolButtonVisible and ToolButtonShown find buttons through that map, so a button added
  // without this helper could not be hidden by them. The order of calls is the order on the bar.
  auto tool = [this](const char* name, int image) {
    auto* b = new QToolButton(ToolBar1);
    b->setObjectName(name);
    b->setIcon(ToolImage(image));
    b->setAutoRaise(true);
    b->setMinimumWidth(kToolButtonWidth);
    toolActions_[b] = ToolBar1->addWidget(b);
    return b;
  };
  ToolBar1->addSeparator();
  ToolButton1 = tool("ToolButton1", 0);
  ToolBar1->addSeparator();
  ToolButton3 = tool("ToolButton3", 1);
  ToolButton4 = tool("ToolButton4", 2);
  ToolButton5 = tool("ToolButton5", 3);
  ToolButton6 = tool("ToolButton6", 4);
  ToolBar1->addSeparator();
  ToolButton8 = tool("ToolButton8", 5);
  ToolButton12 = tool("ToolButton12", 8);

  // Right of the top bar, from right to left: close, submit, filter.
  Panel6 = new QWidget(Panel);
  Panel6->setObjectName("Panel6");
  // The three holders are 72, 79 and 73 wide, 224 together, so they fit with one pixel to spare.
  // The leading stretch takes up whatever a hidden holder frees, which keeps the remaining ones
  // against the right edge.
  Panel6->setFixedWidth(225);
  auto* right = new QHBoxLayout(Panel6);
  right->setContentsMargins(0, 0, 0, 0);
  right->setSpacing(0);
  right->addStretch(1);
  ControlDataBtn = new QPushButton(Panel6);
  ControlDataBtn->setObjectName("ControlDataBtn");
  ControlDataBtn->setEnabled(false);
  ControlDataBtnP = Panelled(Panel6, 72, ControlDataBtn);
  ControlDataBtnP->setObjectName("ControlDataBtnP");
  SubmitDataBtn = new QPushButton(Panel6);
  SubmitDataBtn->setObjectName("SubmitDataBtn");
  SubmitDataBtn->setEnabled(false);
  SubmitDataBtnP = Panelled(Panel6, 79, SubmitDataBtn);
  SubmitDataBtnP->setObjectName("SubmitDataBtnP");
  ExitB = new QPushButton(Panel6);
  ExitB->setObjectName("ExitB");
  Panel1 = Panelled(Panel6, 73, ExitB);
  Panel1->setObjectName("Panel1");
  right->addWidget(ControlDataBtnP);
  right->addWidget(SubmitDataBtnP);
  right->addWidget(Panel1);
  bar->addWidget(Panel6);
  area->addWidget(Panel);

  // One tab per report over the one preview.
  ViewTabControl = new QTabBar(Panel2);
  ViewTabControl->setObjectName("ViewTabControl");
  ViewTabControl->setExpanding(false);
  ViewTabControl->setDrawBase(true);
  ViewTabControl->setContextMenuPolicy(Qt::CustomContextMenu);
  area->addWidget(ViewTabControl);
  mainPreview = new TQtPreview(Panel2);
  mainPreview->setObjectName("mainPreview");
  mainPreview->SetScrollBars(ssBoth);
  area->addWidget(mainPreview, 1);
  Panel2->setVisible(false);
  formLayout->addWidget(Panel2, 1);
  // The print bar stays at the top while the viewer area is hidden.
  formLayout->addStretch(0);

  // The menus attach themselves to ToolButton1 and ToolButton8, so both buttons must exist by now.
  BuildMenus();

  // currentChanged also fires when code adds, removes or selects a tab. RefreshTabs and
  // PopDelViewPageClick therefore block the tab bar's signals while they change it, or the engine
  // would be asked to select a report midway.
  QObject::connect(ViewTabControl, &QTabBar::currentChanged, this, [this](int) { ViewTabControlChange(); });
  QObject::connect(ViewTabControl, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // The items are enabled or disabled before the menu opens. The menu works on the current tab,
    // whichever tab was under the mouse.
    ViewPopupMenuPopup();
    ViewPopupMenu->exec(ViewTabControl->mapToGlobal(at));
  });
  QObject::connect(ToolButton1, &QToolButton::clicked, this, [this] { ToolButton1Click(); });
  QObject::connect(ToolButton3, &QToolButton::clicked, this, [this] { ToolButton3Click(); });
  QObject::connect(ToolButton4, &QToolButton::clicked, this, [this] { ToolButton4Click(); });
  QObject::connect(ToolButton5, &QToolButton::clicked, this, [this] { ToolButton5Click(); });
  QObject::connect(ToolButton6, &QToolButton::clicked, this, [this] { ToolButton6Click(); });
  QObject::connect(ToolButton8, &QToolButton::clicked, this, [this] { ToolButton8Click(); });
  QObject::connect(ToolButton12, &QToolButton::clicked, this, [this] { ToolButton12Click(); });
  QObject::connect(ControlDataBtn, &QPushButton::clicked, this, [this] { ControlDataBtnClick(); });
  QObject::connect(SubmitDataBtn, &QPushButton::clicked, this, [this] { SubmitDataBtnClick(); });
  QObject::connect(ExitB, &QPushButton::clicked, this, [this] { ExitBClick(); });
  QObject::connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
}

void TVessaReportMain::BuildMenus() {
  ProcMenu = new QMenu(this);
  ProcMenu->setObjectName("ProcMenu");
  // The exclusive group keeps one zoom item ticked at a time and gives a single signal for all
  // ten, with the item chosen as its argument.
  ProcGroup = new QActionGroup(ProcMenu);
  ProcGroup->setExclusive(true);
  for (int tag : kZoomTags) {
    QAction* item = ProcMenu->addAction(QString());
    item->setCheckable(true);
    // The tag is the item's identity: ZoomItem searches by it and ZoomItemClick acts on it. The
    // caption plays no part, so it can be translated freely.
    item->setData(tag);
    item->setObjectName(QString("ZoomItem%1").arg(tag));
    ProcGroup->addAction(item);
    if (tag == 100) item->setChecked(true);
  }
  QObject::connect(ProcGroup, &QActionGroup::triggered, this, [this](QAction* item) { ZoomItemClick(item); });
  ToolButton1->setMenu(ProcMenu);
  // In this mode a click on the button's face raises clicked, and the arrow beside it opens the
  // menu. An instant popup would open the menu in both cases and leave ToolButton1Click without a
  // caller.
  ToolButton1->setPopupMode(QToolButton::MenuButtonPopup);

  ViewPopupMenu = new QMenu(this);
  ViewPopupMenu->setObjectName("ViewPopupMenu");
  PopDelViewPage = ViewPopupMenu->addAction(QString());
  PopDelViewPage->setObjectName("PopDelViewPage");
  ViewPopupMenu->addSeparator();
  PopDeviewPage = ViewPopupMenu->addAction(QString());
  PopDeviewPage->setObjectName("PopDeviewPage");
  PopDeviewPage->setEnabled(false);
  QObject::connect(PopDelViewPage, &QAction::triggered, this, [this] { PopDelViewPageClick(); });

  PopupMenuPrint = new QMenu(this);
  PopupMenuPrint->setObjectName("PopupMenuPrint");
  // Appends an entry to the print menu, so the calls below stand in menu order and the separators
  // between them mark the groups.
  auto item = [this](const char* name, bool checkable) {
    QAction* a = PopupMenuPrint->addAction(QString());
    a->setObjectName(name);
    a->setCheckable(checkable);
    return a;
  };
  MenuPint = item("MenuPint", false);
  PopupMenuPrint->setDefaultAction(MenuPint);
  MenuSetpPrint = item("MenuSetpPrint", false);
  MenuShowDiag = item("MenuShowDiag", true);
  MenuShowDiag->setChecked(true);
  MenuAutoLoad = item("MenuAutoLoad", true);
  PopupMenuPrint->addSeparator();
  MenuSavePrint = item("MenuSavePrint", false);
  MenuSaveAsPrint = item("MenuSaveAsPrint", false);
  PopupMenuPrint->addSeparator();
  MenuLoadPrint = PopupMenuPrint->addMenu(QString());
  MenuLoadPrint->setObjectName("MenuLoadPrint");
  MenuDefaultPrint = MenuLoadPrint->addAction(QString());
  MenuDefaultPrint->setObjectName("MenuDefaultPrint");
  MenuClearPrint = item("MenuClearPrint", false);
  ToolButton8->setMenu(PopupMenuPrint);
  ToolButton8->setPopupMode(QToolButton::MenuButtonPopup);

  // The handlers listen to triggered, which a user's choice raises but setChecked does not.
  // LoadPrintMenu can thus set the ticks from the loaded settings without a handler saving them
  // straight back.
  QObject::connect(MenuPint, &QAction::triggered, this, [this] { MenuPintClick(); });
  QObject::connect(MenuSetpPrint, &QAction::triggered, this, [this] { MenuSetpPrintClick(); });
  QObject::connect(MenuShowDiag, &QAction::triggered, this, [this] { MenuShowDiagClick(); });
  QObject::connect(MenuAutoLoad, &QAction::triggered, this, [this] { MenuAutoLoadClick(); });
  QObject::connect(MenuSavePrint, &QAction::triggered, this, [this] { MenuSavePrintClick(); });
  QObject::connect(MenuSaveAsPrint, &QAction::triggered, this, [this] { MenuSaveAsPrintClick(); });
  QObject::connect(MenuClearPrint, &QAction::triggered, this, [this] { MenuClearPrintClick(); });
  QObject::connect(PopupMenuPrint, &QMenu::aboutToShow, this, [this] { PopupMenuPrintPopup(); });
}

// Sets the captions from the string table. It writes to MenuDefaultPrint, which LoadPrintMenu
// deletes and sets to null, so it must run before the first LoadPrintMenu that gets past its
// engine test.
void TVessaReportMain::LocalizeCaptions() {
  auto text = [](int id) { return ToQString(LoadLocaleStr(id)); };
  setWindowTitle(text(kTextControlCaption));
  // The bar covers the panel: its caption shows only without the bar.
  Panel5->setText(ToolBar1->isHidden() ? text(kTextViewerPanel) : QString());
  ExitB->setText(text(kTextClose));
  ControlDataBtn->setText(text(kTextFilter));
  BitBtn1->setText(text(kTextPrintReports));
  BitBtn1->setText(text(kTextPrintReportsAgain));
  const QList<QAction*> zoom = ProcMenu->actions();
  // Caption i belongs to zoom item i, so the string ids from kTextZoomFirst on must run in the
  // same order as kZoomTags. For example, id kTextZoomFirst + 2 names the item with tag 100.
  for (int i = 0; i < zoom.size(); ++i) zoom[i]->setText(text(kTextZoomFirst + i));
  PopDelViewPage->setText(text(kTextDeleteView));
  PopDeviewPage->setText(text(kTextRebuildView));
  SubmitDataBtn->setText(text(kTextSubmitData));
  MenuPint->setText(text(kTextMenuPrint));
  MenuSetpPrint->setText(text(kTextMenuPrintSetup));
  MenuShowDiag->setText(text(kTextMenuShowDialog));
  MenuAutoLoad->setText(text(kTextMenuAutoLoad));
  MenuSavePrint->setText(text(kTextMenuSaveDefault));
  MenuSaveAsPrint->setText(text(kTextMenuSaveAs));
  MenuLoadPrint->setTitle(text(kTextMenuLoad));
  MenuDefaultPrint->setText(text(kTextDefaultPrintSetting));
  MenuClearPrint->setText(text(kTextMenuClear));
  // Offset 2 is the 100 percent caption, which matches what a click on the button's face does in
  // ToolButton1Click.
  ToolButton1->setToolTip(text(kTextZoomFirst + 2));
  ToolButton8->setToolTip(text(kTextMenuPrint));
}

// A QToolBar lays out its widgets through their actions, so hiding the button itself would not
// hold. A button that is not in the map is ignored.
void TVessaReportMain::SetToolButtonVisible(QToolButton* button, bool visible) {
  auto it = toolActions_.find(button);
  if (it != toolActions_.end()) it->second->setVisible(visible);
}

bool TVessaReportMain::ToolButtonShown(QToolButton* button) const {
  auto it = toolActions_.find(button);
  return it != toolActions_.end() && it->second->isVisible();
}

// ---- lookups -------------------------------------------------------------------------

TOstraViewerReportImpl* TVessaReportMain::CurrentHost() const {
  // The result is null without an engine, without a current report, or when the current report is
  // of another class. Handlers rely on this one test in place of checking each case themselves.
  return Engine ? dynamic_cast<TOstraViewerReportImpl*>(Engine->CurrentReport()) : nullptr;
}

TvrPreview* TVessaReportMain::CurrentPreview() const {
  TOstraViewerReportImpl* host = CurrentHost();
  return host ? host->OstraPreview : nullptr;
}

QAction* TVessaReportMain::ZoomItem(int tag) const {
  // Returns null for a tag no item has, which ZoomItemClick accepts and ignores.
  for (QAction* a : ProcMenu->actions())
    if (a->data().toInt() == tag) return a;
  return nullptr;
}

// ---- window operations -------------------------------------------------------------

void TVessaReportMain::RefreshTabs() {
  if (!Engine) return;
  // Adding the first tab to an empty bar makes it current and would raise currentChanged, and with
  // it a report selection, before the captions are in place.
  QSignalBlocker block(ViewTabControl);
  while (ViewTabControl->count() < Engine->ReportCount()) ViewTabControl->addTab("-");
  // A report of another class is skipped, and a tab newly added for it keeps the placeholder "-",
  // so the indexes still match.
  for (int i = 0; i < Engine->ReportCount(); ++i)
    if (auto* host = dynamic_cast<TOstraViewerReportImpl*>(Engine->ReportList.Find(i)))
      ViewTabControl->setTabText(i, ToQString(host->TabCaption));
}

void TVessaReportMain::LayoutBars() {
  // isHidden reads the widget's own state. isVisible would also be false while Panel2 is hidden,
  // and the bars would then be hidden for good by a call made before the viewer area is shown.
  // Panel1 is settled first because the next line depends on it.
  Panel1->setVisible(!SubmitDataBtn->isHidden() || !ControlDataBtn->isHidden() || !ExitB->isHidden());
  Panel->setVisible(!ToolBar1->isHidden() || !Panel1->isHidden());
}

// Reads the settings file into the engine and rebuilds the menu from it. The handlers that change
// the saved list call it after saving, so the menu shows what the file gave back and each item's
// index fits the table.
void TVessaReportMain::LoadPrintMenu() {
  if (!Engine) return;
  Engine->LoadPrintSettings(PrintSettingsFile);
  MenuShowDiag->setChecked(Engine->ShowPrintDialog);
  MenuShowDiag->setEnabled(ShowPrintDialog);
  // A package that forbids the print dialog gets the item disabled and without a tick.
  // Engine->ShowPrintDialog keeps the loaded value, so the user's own choice survives a later
  // save.
  if (!MenuShowDiag->isEnabled()) MenuShowDiag->setChecked(false);
  MenuAutoLoad->setChecked(Engine->AutoLoadDefaultPrinter);
  // actions() returns a copy of the list, so removing entries inside the loop does not disturb it.
  // deleteLater puts off the deletion until the event loop runs, in case Qt is still working with
  // an action.
  for (QAction* a : MenuLoadPrint->actions()) {
    MenuLoadPrint->removeAction(a);
    a->deleteLater();
  }
  MenuDefaultPrint = nullptr;
  for (int i = 0; i < Engine->PrinterCount; ++i) {
    // Entry 0 is the default setting and is shown under its translated name; its stored name is
    // the fixed text "Default". Later entries show the name the user typed.
    const QString caption = i == 0 ? ToQString(LoadLocaleStr(kTextDefaultPrintSetting))
                                   : ToQString(Engine->PrintSettings[static_cast<size_t>(i)].PrinterLogName);
    QAction* a = MenuLoadPrint->addAction(caption);
    a->setData(i);
    QObject::connect(a, &QAction::triggered, this, [this, i] { ApplyPrinterParamItem(i); });
  }
  PopupMenuPrintPopup();
}

void TVessaReportMain::ApplyPrinterParamItem(int index) {
  // The menu item holds a plain index, so it is checked again here against the engine and count of
  // the moment, not those at the time the menu was built.
  if (!Engine || index < 0 || index >= Engine->PrinterCount) return;
  if (TvrPreview* preview = CurrentPreview()) preview->ApplyPrinterParam(Engine->PrintSettings[static_cast<size_t>(index)]);
}

// Answers the two path names of a local project. In URL mode path and doDelete keep what the
// caller put in them. Otherwise a project path of "/p" gives "/p/", then the reports folder and a
// closing slash. An unknown name leaves path as it is but still clears doDelete.
void TVessaReportMain::ResolveLocalPath(const AnsiString& name, AnsiString& path, bool& doDelete) {
  TLocalReportManager& m = LocalReportManager();
  if (m.UrlMode) return;
  if (name == kReportsPathName)
    path = IncludeTrailingPathDelimiter(m.ProjectPath) + kLocalReportsFolder + "/";
  else if (name == kDataSourcesPathName)
    path = IncludeTrailingPathDelimiter(m.DataSourcePath);
  doDelete = false;  // files read in place are never deleted
}

// ---- the engine's events -------------------------------------------------------------

void TVessaReportMain::LinkLoaded() {
  RefreshTabs();
  // The tabs are refreshed first so that the newest report already has one; its index is the count
  // less one, and it becomes the current report.
  const int last = ViewTabControl->count() - 1;
  SetCurrentReport(last);
}

void TVessaReportMain::ReportSelected() {
  TOstraViewerReportImpl* host = CurrentHost();
  // Without a current report both flags become false and both buttons disappear. A button needs
  // two things: the report has something to filter or submit, and the control parameters allow it.
  WhereAvailable = host && host->HasSimpleWhere();
  const bool where = WhereAvailable && WhereAllowed;
  ControlDataBtn->setEnabled(where);
  ControlDataBtn->setVisible(where);
  ControlDataBtnP->setVisible(where);
  SubmitAvailable = host && host->HasSubmitData();
  const bool submit = SubmitAvailable && SubmitAllowed;
  SubmitDataBtn->setEnabled(submit);
  SubmitDataBtn->setVisible(submit);
  SubmitDataBtnP->setVisible(submit);
  // This must come last, as LayoutBars decides from the hidden state of the buttons just set
  // whether the right-hand holder and the top bar still have something to show.
  LayoutBars();
}

void TVessaReportMain::ReportErrorRaised(const AnsiString&, const AnsiString&, const AnsiString&, bool flag) {
  // Only the flag counts here; the error texts are not used. With the flag set the page's window
  // is closed, if there is one.
  if (flag && Window) Window->Close();
}

// ---- component handlers --------------------------------------------------------------

void TVessaReportMain::ViewTabControlChange() {
  if (Engine) Engine->SelectReport(ViewTabControl->currentIndex());
}

void TVessaReportMain::ToolButton1Click() { ZoomItemClick(ZoomItem(100)); }

void TVessaReportMain::ZoomItemClick(QAction* item) {
  if (!item) return;
  const int tag = item->data().toInt();
  // Without a preview no zoom is applied, but the item is still ticked below.
  if (TvrPreview* preview = CurrentPreview()) {
    if (tag == kZoomPageWidth) preview->ZoomPageWidth();
    else if (tag == kZoomWholePage) preview->ZoomWholePage();
    else if (tag == kZoomTwoPages) preview->ZoomTwoPages();
    else preview->SetZoomPercent(tag);
  }
  // A click on the button's face comes here without the menu, so the tick has to be moved by hand;
  // the group then clears the previous one.
  item->setChecked(true);
}

void TVessaReportMain::ToolButton3Click() {
  if (TvrPreview* p = CurrentPreview()) p->FirstPage();
}
void TVessaReportMain::ToolButton4Click() {
  if (TvrPreview* p = CurrentPreview()) p->NextPage();
}
void TVessaReportMain::ToolButton5Click() {
  if (TvrPreview* p = CurrentPreview()) p->PriorPage();
}
void TVessaReportMain::ToolButton6Click() {
  if (TvrPreview* p = CurrentPreview()) p->LastPage();
}

void TVessaReportMain::ToolButton8Click() { MenuPintClick(); }

void TVessaReportMain::ToolButton12Click() {
  if (Engine && Engine->Preview) Engine->Preview->SaveToFile();
}

void TVessaReportMain::ViewPopupMenuPopup() {
  TOstraViewerReportImpl* host = CurrentHost();
  // The last remaining tab cannot be deleted, and a report can refuse deletion through CanDelete.
  PopDelViewPage->setEnabled(ViewTabControl->count() > 1 && host && host->CanDelete);
}

void TVessaReportMain::PopDelViewPageClick() {
  if (!Engine) return;
  const int closed = ViewTabControl->currentIndex();
  if (closed < 0) return;
  {
    // While the tab is being removed the engine still lists the closed report, so the tab and
    // report indexes disagree. Signals stay blocked until the new tab is set: closing tab 2 of
    // four makes tab 1 current.
    QSignalBlocker block(ViewTabControl);
    ViewTabControl->removeTab(closed);
    ViewTabControl->setCurrentIndex(closed == 0 ? 0 : closed - 1);
  }
  try {
    // The blocked signal would have selected the report, so it is done by hand here. The index
    // deleted from the list is that of the removed tab, which brings the two back in step.
    Engine->SelectReport(ViewTabControl->currentIndex());
    Engine->ReportList.Delete(closed);
  } catch (const Exception&) {
  }
}

// Gathers the current report's condition objects, lets the user choose in a dialog, and hands the
// chosen clauses to the engine. If there are none, the engine shows an error and no dialog opens.
// The dialog works on pointers to the report's own components, so the report must outlive it.
void TVessaReportMain::ControlDataBtnClick() {
  TOstraViewerReportImpl* host = CurrentHost();
  if (!Engine || !host) return;
  std::vector<TComponent*> found;
  host->CollectSimpleWheres(found);
  std::vector<TOstraSimpleWhereClass*> wheres;
  for (TComponent* c : found)
    if (auto* w = dynamic_cast<TOstraSimpleWhereClass*>(c)) wheres.push_back(w);
  if (wheres.empty()) {
    Engine->ShowReportError(LoadLocaleStr(kTextFilterErrorCaption), LoadLocaleStr(kTextFilterErrorMessage),
                            AnsiString(), false);
    ViewTabControl->setFocus();
    return;
  }
  {
    TfUserWhereForm dialog(this);
    dialog.SetControls(wheres);
    if (dialog.exec() == QDialog::Accepted && dialog.Current()) {
      TOstraSimpleWhereClass& where = *dialog.Current();
      // When the view is not a user control the data set name stays empty and is passed on that
      // way.
      auto* user = dynamic_cast<TOstraUserControlClass*>(where.GetUserControlView());
      const AnsiString dataSet = user ? user->UseDataSet : AnsiString();
      // Selections count from 1, and 0 means none: a selected condition of 2 takes Wheres[1]. A
      // negative value would turn into a huge number in the cast and fail the upper bound, so
      // anything out of range yields an empty clause.
      const size_t c = static_cast<size_t>(where.SelectedCondition), s = static_cast<size_t>(where.SelectedSort);
      const AnsiString condition = c > 0 && c <= where.Wheres.size() ? where.Wheres[c - 1].Clause : AnsiString();
      const AnsiString sort = s > 0 && s <= where.OrderBys.size() ? where.OrderBys[s - 1].Clause : AnsiString();
      if (Engine->ApplyWhere(dataSet, condition, sort)) {
        // The report is marked as not prepared before the same tab index is selected again, so
        // that the selection does not find it still marked ready from before the filter. If
        // ApplyWhere returns false, nothing is changed here.
        if (TOstraViewerReportImpl* current = CurrentHost()) current->Prepared = false;
        Engine->SelectReport(ViewTabControl->currentIndex());
      }
    }
  }
  ViewTabControl->setFocus();
}

void TVessaReportMain::SubmitDataBtnClick() {
  if (!Engine) return;
  if (TvrPreview* preview = CurrentPreview()) preview->FocusPages();
  Engine->SubmitData();
  // The reply is read from the engine's server command, so this must follow SubmitData. It is a
  // reference, not a copy, and another command could change it.
  const TVessaPluginCommand& reply = Engine->ServerCommand.Command;
  // A reply without the parameter switches the submit button off.
  bool allowed = false;
  try {
    allowed = reply.GetParam(kParamSubmitInfo).AsBoolean();
  } catch (const std::exception&) {
  }
  // The answer is kept in the control, not in the report, so ReportSelected also applies it to the
  // reports selected afterwards.
  SubmitAllowed = allowed;
  SubmitDataBtn->setVisible(SubmitAllowed);
  SubmitDataBtnP->setVisible(SubmitAllowed);
  // "Disable writing" is read as a Boolean first and then inverted: 1 or
  // True disables, a missing parameter (or one that reads as no Boolean)
  // leaves the report writable.
  bool disable = false;
  try {
    disable = reply.GetParam(kReplyDisableWrite).AsBoolean();
  } catch (const std::exception&) {
  }
  if (TvrPreview* preview = CurrentPreview()) preview->SetCanWriteReport(!disable);
  LayoutBars();
  RefreshTabs();
  ViewTabControl->setFocus();
}

void TVessaReportMain::ExitBClick() {
  if (TvrPreview* preview = CurrentPreview()) preview->SetCanWriteReport(false);
  if (Engine) {
    // The settings live in the engine, so they are saved before CloseEngine. A failed save is
    // swallowed, as it must not keep the viewer from closing.
    try {
      Engine->SavePrintSettings(Engine->TempFolder + kPrintSettingsFileName);
    } catch (...) {
    }
  }
  CloseEngine();
  Panel2->setVisible(false);
  if (Window) Window->Close();
}

void TVessaReportMain::BitBtn1Click() {
  if (!Engine) return;
  // With the chooser enabled, the printing is left to the dialog, which works through this
  // control's TSelectPrintTarget side. Without tabs there is nothing to choose, so the method
  // returns without a dialog or a print.
  if (ShowSelectPrintReportForm) {
    TfselectPrintForm dialog(this);
    dialog.Engine = this;
    TStringList captions;
    for (int i = 0; i < ViewTabControl->count(); ++i) captions.Add(FromQString(ViewTabControl->tabText(i)));
    if (captions.Count() > 0) {
      dialog.SetReports(captions);
      dialog.exec();
    }
    return;
  }
  // Engine is tested again before each report, so the loop ends if the engine has gone during a
  // print.
  for (int i = 0; Engine && i < Engine->ReportCount(); ++i) PrintReport(i);
}

void TVessaReportMain::MenuPintClick() {
  TOstraViewerReportImpl* host = CurrentHost();
  if (!host || !PrintAllowed(*host)) return;
  // The package's setting goes in first, and the menu's tick replaces it if the item is enabled.
  // LoadPrintMenu disables the item when the package forbids the dialog, so in that case the
  // user's tick cannot bring it back.
  host->SetShowPrintDialog(ShowPrintDialog);
  if (MenuShowDiag->isEnabled()) host->SetShowPrintDialog(MenuShowDiag->isChecked());
  if (TvrPreview* preview = CurrentPreview()) preview->Print();
  ViewTabControl->setFocus();
}

void TVessaReportMain::MenuSetpPrintClick() {
  if (TvrPreview* preview = CurrentPreview()) preview->EditPrintSettings();
  ViewTabControl->setFocus();
}

void TVessaReportMain::MenuShowDiagClick() {
  if (!Engine) return;
  Engine->ShowPrintDialog = MenuShowDiag->isChecked();
  SaveEngineSettings();
}

void TVessaReportMain::MenuAutoLoadClick() {
  if (!Engine) return;
  Engine->AutoLoadDefaultPrinter = MenuAutoLoad->isChecked();
  SaveEngineSettings();
}

void TVessaReportMain::MenuSavePrintClick() {
  TOstraViewerReportImpl* host = CurrentHost();
  if (!Engine || !host) return;
  // Slot 0 is reserved for the default. An empty list grows to one entry; a list of three stays at
  // three and has its first entry overwritten.
  if (Engine->PrinterCount <= 0) Engine->PrinterCount = 1;
  TPrinterParam& entry = Engine->PrintSettings[0];
  host->GetPrinterParam(entry);
  // The name is set after GetPrinterParam has filled the entry, so it ends up as the default name
  // whatever that call wrote there.
  entry.PrinterLogName = kDefaultPrinterLogName;
  Engine->SavePrintSettings(PrintSettingsFile);
  LoadPrintMenu();
}

void TVessaReportMain::MenuSaveAsPrintClick() {
  TOstraViewerReportImpl* host = CurrentHost();
  if (!Engine || !host) return;
  const AnsiString title = LoadLocaleStr(kTextPrintSettingName);
  AnsiString name;
  // Both a cancelled prompt and an empty name leave the list and the file untouched.
  if (!UiService().InputQuery(title, title, name) || name.empty()) return;
  TPrinterParam entry;
  host->GetPrinterParam(entry);
  entry.PrinterLogName = name;
  // A full table refuses the entry with its message and stays as it is.
  if (!Engine->AddPrintSetting(entry)) return;
  Engine->SavePrintSettings(PrintSettingsFile);
  LoadPrintMenu();
}

void TVessaReportMain::MenuClearPrintClick() {
  if (!Engine) return;
  // Dropping the count to 0 is enough to empty the list, since the menu and ApplyPrinterParamItem
  // go by the count and not by the entries behind it.
  Engine->PrinterCount = 0;
  Engine->SavePrintSettings(PrintSettingsFile);
  LoadPrintMenu();
}

// A named setting can be added only once slot 0 holds the default; otherwise the first named entry
// would land there and be shown as the default.
void TVessaReportMain::PopupMenuPrintPopup() { MenuSaveAsPrint->setEnabled(Engine && Engine->PrinterCount > 0); }

}  // namespace vr
