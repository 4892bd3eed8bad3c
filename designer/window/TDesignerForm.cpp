// The designer window: creation, showing, pages, units, the designer
// operations that the engine and the objects call, closing, and the class
// registration. Undo, redo and the clipboard are in TDesignerForm_Undo.cpp.
#include "designer/window/TDesignerForm.h"

#include <QtCore/QEventLoop>
#include <QtGui/QCloseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QVBoxLayout>

#include <cmath>
#include <cstring>
#include <set>
#include <utility>

#include "designer/window/DesignerWindowTexts.h"
#include "designer/tools/TInspForm.h"
#include "designer/host/TRsRuler.h"
#include "designer/page/TvrDesigner.h"
#include "designer/page/TvrDesignerPage.h"
#include "designer/tools/TvrEditorForm.h"
#include "designer/tools/TvrEditorForm1.h"
#include "designer/dialogs/TvrExprForm.h"
#include "designer/dialogs/TvrFieldsForm.h"
#include "designer/dialogs/TvrPageForm.h"
#include "designer/dialogs/TvrPasswForm.h"
#include "designer/dialogs/TvrPgoptForm.h"
#include "designer/editors/TvrFmtForm.h"
#include "engine/EngineState.h"
#include "engine/Ostra_ConstUnit.h"
#include "engine/Registries.h"
#include "engine/TvrEditorRegistry.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrCompositeReport.h"
#include "engine/TvrPage.h"
#include "engine/TvrReport.h"
#include "engine/TvrSubReportView.h"
#include "engine/TvrView.h"
#include "output/forms/ToolIcons.h"
#include "output/forms/TvrComboBox.h"
#include "output/forms/TvrDock.h"
#include "output/forms/TvrFontComboBox.h"
#include "output/forms/TvrToolBar.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/qt/QtCanvas.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ModalResult.h"
#include "platform/rtl/TextHelpers.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtText.h"

namespace vr {

// Widths of the status bar's panels; a press within the first toggles units.
inline constexpr int kStatusPanelWidths[3] = {75, 230, 50};
// Pixels the page scrolls for a notch of the mouse wheel, and a notch in
// the wheel's units.
inline constexpr int kWheelStep = 8, kWheelNotch = 120;

// Builds the report designer's window and runs a design session on the engine's current report.
// Creation makes the menus, docks, bars, page area and commands in a fixed order; the first show
// of a run then clears the histories and flags, goes to the first page and reads the settings.
// From there on the current page, the selection and the Modified flag are the state the methods
// share. Closing asks about unsaved changes, and destruction writes the settings before it takes
// the window apart. RegisterDesignerForm gives the engine the two factories that make the window,
// free-standing or inside a host control.
uint16_t& DesignerRestrictions() {
  static uint16_t restrictions = kDesignRunRestrictions;
  return restrictions;
}

// One record for the whole program, so it outlives a window. StartDesignRun sets its font name and
// size and leaves the rest as it was; DefaultObjectSize reads the size from it.
TDesignerFormatting& RememberedFormatting() {
  static TDesignerFormatting formatting;
  return formatting;
}

namespace {

QString Text(int id) { return ToQString(LoadLocaleStr(id)); }

// A 16 x 16 tool glyph: a short label; the ground takes the colour of the
// bottom-left pixel, which the buttons draw transparent.
QImage LabelGlyph(const char* label, QColor color = QColor(0, 0, 128)) {
  QImage img(16, 16, QImage::Format_RGB32);
  img.fill(QColor(192, 192, 192));
  QPainter p(&img);
  QFont f;
  // Three bytes or more take the smaller font to fit into 16 pixels: "T" and "12" are drawn at 10
  // pixels, "100" at 7.
  f.setPixelSize(std::strlen(label) > 2 ? 7 : 10);
  f.setBold(true);
  p.setFont(f);
  p.setPen(color);
  p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::fromUtf8(label));
  return img;
}

// A bitmap of the engine's as an image (its alpha kept); null for none.
QImage BitmapImage(const TBitmap* bmp) {
  if (!bmp || bmp->Empty()) return {};
  // The image first only wraps the bitmap's pixels, four bytes each; copy() gives it storage of
  // its own, so it stays good after the bitmap is gone.
  return QImage(reinterpret_cast<const uchar*>(bmp->Bits()), bmp->Width(), bmp->Height(), bmp->Width() * 4,
                QImage::Format_ARGB32)
      .copy();
}

// The picture of each object kind of the library on the objects bar, by
// the kind's class name; null for a kind this window does not know.
const char* KindIconName(TvrViewClass kind) {
  static const std::pair<const char*, const char*> kKindIcons[] = {
      {"TOstraMoneyView", "object-money"},        {"TvrBarCodeView", "object-barcode"},
      {"TvrShapeView", "object-shape"},           {"TvrCheckBoxView", "object-checkbox"},
      {"TvrRoundRectView", "object-roundrect"},   {"TOstraChartView", "object-chart-plugin"},
      {"TvrChartView", "object-chart"},           {"TvrRichView", "object-richtext"},
      {"TvrOLEView", "object-ole"},               {"TOstraGrideView", "object-grid-table"},
      {"TvrCrossView", "object-crosstab"},        {"TOstraUserControl", "object-data-controller"},
      {"TOstraSimpleWhere", "object-data-filter"}, {"TvrLabelControl", "control-label"},
      {"TvrEditControl", "control-edit"},         {"TvrMemoControl", "control-memo"},
      {"TvrButtonControl", "control-button"},     {"TvrCheckBoxControl", "object-checkbox"},
      {"TvrRadioButtonControl", "control-radio"}, {"TvrListBoxControl", "control-listbox"},
      {"TvrComboBoxControl", "control-combobox"}, {"TvrDateEditControl", "control-date-edit"},
      {"TvrADODatabase", "control-database"},     {"TvrADOTable", "control-table"},
      {"TvrADOQuery", "control-query"},           {"TvrDBLookupControl", "control-lookup"}};
  // A null name leads AddKindsAndTools on to its last choice, a glyph with the kind's number, when
  // no picture comes of it.
  if (!kind || !kind->Name) return nullptr;
  for (auto [cls, icon] : kKindIcons)
    if (std::strcmp(cls, kind->Name) == 0) return icon;
  return nullptr;
}

// The colour buttons' strip: a cell of 32 x 16 per button kind (0 font,
// 1 fill, 2 frame), each an enabled and a disabled picture side by side;
// the picture above row 12, the colour bar in rows 12 to 14 pure red (the
// colour the glyph takes), and the rest transparent.
QImage ColorGlyphStrip() {
  QImage strip(32 * 3, 16, QImage::Format_ARGB32);
  strip.fill(Qt::transparent);
  QPainter p(&strip);
  const char* icons[3] = {"font-color", "fill-color", "frame-color"};
  for (int i = 0; i < 3; ++i) {
    TButtonGlyph cell;
    cell.SetGlyph(ToolIconImage(icons[i]));
    p.drawImage(32 * i, 0, cell.StateImage(bsUp));
    p.drawImage(32 * i + 16, 0, cell.StateImage(bsDisabled));
    // The bars stand one pixel in from the sides of their pictures: for kind 1 the red one covers
    // x 33 to 46 and the disabled one x 49 to 62. The disabled bar takes the palette's dark
    // colour, not the red that gives way to the chosen colour.
    p.fillRect(QRect(32 * i + 1, 12, 14, 3), QColor(255, 0, 0));
    p.fillRect(QRect(32 * i + 17, 12, 14, 3), QApplication::palette().color(QPalette::Dark));
  }
  return strip;
}

// The status bar: three panels; the window hears presses and double clicks.
class TDesignerStatusBar : public QWidget {
 public:
  TDesignerStatusBar(TDesignerForm* form, QWidget* parent) : QWidget(parent), form_(form) {
    setFixedHeight(20);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(2);
    for (int i = 0; i < 3; ++i) {
      auto* label = new QLabel(this);
      label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      label->setFixedWidth(kStatusPanelWidths[i]);
      // The labels let the mouse through, so the bar itself gets the press with x in its own
      // coordinates, which is what StatusBar1MouseDown compares with the first panel's width.
      label->setAttribute(Qt::WA_TransparentForMouseEvents);
      row->addWidget(label);
      // The form keeps plain pointers; the labels belong to this bar and go with it.
      form->StatusPanels[i] = label;
    }
    row->addStretch(1);
  }

 protected:
  // The press comes before the double click and records whether it fell in the units panel,
  // because StatusBar1DblClick gets no position.
  void mousePressEvent(QMouseEvent* e) override { form_->StatusBar1MouseDown(e->position().toPoint().x()); }
  void mouseDoubleClickEvent(QMouseEvent*) override { form_->StatusBar1DblClick(); }

 private:
  TDesignerForm* form_;
};

// The wheel over the scroll box's viewport (the page and the grey around
// it) goes to the window's own step instead of the scroll box's.
class TPageWheel : public QObject {
 public:
  explicit TPageWheel(TDesignerForm* form) : QObject(form), form_(form) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::Wheel) return false;
    form_->WheelScroll(*static_cast<QWheelEvent*>(e));
    e->accept();
    // True ends the event here; passed on, the scroll box would add its own step to the window's.
    return true;
  }

 private:
  TDesignerForm* form_;
};

// A dock that changes its size (a bar in it grew, shrank, came or went)
// hands the window's layout back to the window: the docks keep to the area
// between the menu and the status bar, and the page area follows them.
class TDockWatch : public QObject {
 public:
  explicit TDockWatch(TDesignerForm* form) : QObject(form), form_(form) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Resize || e->type() == QEvent::Move) form_->LayoutContents();
    // The event goes on to the dock as usual. LayoutContents moves the docks itself and ignores
    // the calls that come back from here meanwhile.
    return false;
  }

 private:
  TDesignerForm* form_;
};

// The designer's window coming onto the screen (exposed): the tool windows
// that waited for it show.
class TExposeWatch : public QObject {
 public:
  // The watch is a child of the native window and goes with it. It holds the form through a
  // QPointer because the form may be gone while the window still sends events.
  TExposeWatch(TDesignerForm* form, QWindow* window) : QObject(window), form_(form) {
    setObjectName("DesignerExposeWatch");
    window->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* e) override {
    // An expose event also comes when a window stops being visible, so the state is tested as well
    // as the type.
    if (e->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed() && form_)
      form_->ShowWaitingToolWindows();
    return false;
  }

 private:
  QPointer<TDesignerForm> form_;
};

// The scroll box's content: grey, the page surface near its top-left, and
// the band titles in the strips left of and above the paper. A press on a
// title goes to the surface in page coordinates, and so do the moves and
// the release that follow it.
class TScrollContent : public QWidget {
 public:
  TScrollContent(TDesignerForm* form, QWidget* parent) : QWidget(parent), form_(form) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(pal);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!form_->PageView) return;
    QPainter p(this);
    form_->PageView->PaintTitleStrips(p);
  }
  void mousePressEvent(QMouseEvent* e) override {
    TvrDesignerPage* page = form_->PageView;
    // The press decides for the whole drag. On a dialog page the surface sits in DialogForm and
    // not in this widget, so its position means nothing here and nothing is forwarded.
    forwarding_ = page && page->parentWidget() == this && page->TitleAt(ToPage(e->position()));
    Forward(e);
  }
  void mouseMoveEvent(QMouseEvent* e) override { Forward(e); }
  void mouseReleaseEvent(QMouseEvent* e) override {
    Forward(e);
    // With two buttons held, the first release keeps the forwarding going; it ends when the last
    // one is up. The release itself has already been sent on, so the surface sees the end of its
    // drag.
    if (!e->buttons()) forwarding_ = false;
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    TvrDesignerPage* page = form_->PageView;
    forwarding_ = page && page->parentWidget() == this && page->TitleAt(ToPage(e->position()));
    Forward(e);
  }

 private:
  // With the surface at (20, 30), a press at (5, 40) becomes (-15, 10): titles left of the paper
  // have a negative x, those above it a negative y. Needs a PageView; the callers test for one
  // first.
  QPoint ToPage(const QPointF& p) const { return (p - QPointF(form_->PageView->pos())).toPoint(); }
  void Forward(QMouseEvent* e) {
    if (!forwarding_ || !form_->PageView) return;
    // Only the local position changes. The global one stays, so code that measures a drag on the
    // screen sees the real distance.
    QMouseEvent moved(e->type(), QPointF(ToPage(e->position())), e->globalPosition(), e->button(), e->buttons(),
                      e->modifiers());
    QCoreApplication::sendEvent(form_->PageView, &moved);
  }
  TDesignerForm* form_;
  bool forwarding_ = false;
};

}  // namespace

// ---- creation -------------------------------------------------------------------

TDesignerForm::TDesignerForm(bool boundToReport, QWidget* parent) : QWidget(parent) {
  // Both flags must be set before FormCreate, since AddKindsAndTools reads BoundToReport to decide
  // whether the window gets any designer tools.
  BoundToReport = boundToReport ? 1 : 0;
  ConstructionFlag = boundToReport;
  FormCreate();
}

TDesignerForm::~TDesignerForm() {
  // Set first: a resize event during the teardown must not reach FormResize, which uses the page
  // surface.
  destroying_ = true;
  FormDestroy();
}

void TDesignerForm::FormCreate() {
  // The name its placement and its settings are kept under (Form\DesignerForm).
  setObjectName("DesignerForm");
  setWindowState(windowState() | Qt::WindowMaximized);
  CaptionBase = LoadLocaleStr(kDesignerCaptionBaseText);
  setWindowTitle(ToQString(CaptionBase));
  Image1 = new QImage(ColorGlyphStrip());
  // The order counts. AddKindsAndTools puts entries on MastMenu and buttons on Panel4 and Panel6
  // and moves the bars into the docks, so all of these are made before it. FinishCreate sets up
  // the rulers and lays everything out, so it comes last.
  CreateMenus();
  CreateDocks();
  CreateToolBars();
  CreatePageArea();
  AddKindsAndTools();
  FinishCreate();
}

// The main menu, the objects' context menu and the page-tab menu.
void TDesignerForm::CreateMenus() {
  MainMenu1 = new QMenuBar(this);
  // One row a menu, an item or a separator, in the order they appear: a
  // menu on the bar or a context menu takes the items after it; a submenu
  // goes on the menu before it. An item without a handler is bound where
  // its command is.
  enum TRowKind { BarMenu, SubMenu, PopupMenu, Item, Separator };
  using TCommand = void (TDesignerForm::*)();
  // Menu and Field point to members of the form, and the loop below stores what it creates through
  // them. An Item must name its Field, and a BarMenu or PopupMenu its Menu; a SubMenu may leave
  // Menu null, as N37 does.
  struct TMenuRow {
    TRowKind Kind;
    int TextId;
    const char* Name;
    QMenu* TDesignerForm::*Menu;
    QAction* TDesignerForm::*Field;
    QKeySequence Key;
    TCommand Handler;
  };
  const TMenuRow rows[] = {
      {BarMenu, kTextFileMenu, "FileMenu", &TDesignerForm::FileMenu, nullptr, {}, nullptr},
      {Item, kTextVariablesItem, "N42", nullptr, &TDesignerForm::N42, {}, nullptr},
      {Item, kTextReportOptionsItem, "N8", nullptr, &TDesignerForm::N8, {}, nullptr},
      {Item, kTextPageOptionsItem, "N25", nullptr, &TDesignerForm::N25, {}, nullptr},
      {Separator, 0, nullptr, nullptr, nullptr, {}, nullptr},
      {Item, kTextPreviewItem, "N39", nullptr, &TDesignerForm::N39, QKeySequence("Ctrl+P"), nullptr},
      {Separator, 0, nullptr, nullptr, nullptr, {}, nullptr},
      {Item, kTextExitItem, "N10", nullptr, &TDesignerForm::N10, {}, &TDesignerForm::ExitBClick},
      {BarMenu, kTextEditMenu, "EditMenu", &TDesignerForm::EditMenu, nullptr, {}, nullptr},
      {Item, kTextUndoItem, "N46", nullptr, &TDesignerForm::N46, QKeySequence("Ctrl+Z"), &TDesignerForm::UndoBClick},
      {Item, kTextRedoItem, "N48", nullptr, &TDesignerForm::N48, QKeySequence("Ctrl+Y"), &TDesignerForm::RedoBClick},
      {Separator, 0, nullptr, nullptr, nullptr, {}, nullptr},
      {Item, kTextCutItem, "N11", nullptr, &TDesignerForm::N11, QKeySequence("Ctrl+X"), &TDesignerForm::CutBClick},
      {Item, kTextCopyItem, "N12", nullptr, &TDesignerForm::N12, QKeySequence("Ctrl+C"), &TDesignerForm::CopyBClick},
      {Item, kTextPasteItem, "N13", nullptr, &TDesignerForm::N13, QKeySequence("Ctrl+V"), &TDesignerForm::PstBClick},
      {Item, kTextDeleteItem, "N27", nullptr, &TDesignerForm::N27, {}, &TDesignerForm::N5Click},
      {Item, kTextSelectAllItem, "N28", nullptr, &TDesignerForm::N28, QKeySequence("Ctrl+A"), &TDesignerForm::SelAllBClick},
      {Item, kTextEditItem, "N36", nullptr, &TDesignerForm::N36, {}, nullptr},
      {Separator, 0, nullptr, nullptr, nullptr, {}, nullptr},
      {Item, kTextFindReplace, "Search1", nullptr, &TDesignerForm::Search1, {}, nullptr},
      {Item, kTextAddPageItem, "N29", nullptr, &TDesignerForm::N29, {}, nullptr},
      {Item, kTextDeletePageItem, "N30", nullptr, &TDesignerForm::N30, {}, nullptr},
      {Separator, 0, nullptr, nullptr, nullptr, {}, nullptr},
      {Item, kTextBringToFrontItem, "N32", nullptr, &TDesignerForm::N32, {}, nullptr},
      {Item, kTextSendToBackItem, "N33", nullptr, &TDesignerForm::N33, {}, nullptr},
      {BarMenu, kTextToolsMenu, "ToolMenu", &TDesignerForm::ToolMenu, nullptr, {}, nullptr},
      {SubMenu, kTextToolBarsMenu, "N37", nullptr, nullptr, {}, nullptr},
      {SubMenu, kTextToolboxMenu, "MastMenu", &TDesignerForm::MastMenu, nullptr, {}, nullptr},
      {Item, kTextOptionsItem, "N14", nullptr, &TDesignerForm::N14, {}, nullptr},
      {Item, kTextRulerItem, "MenuRuler", nullptr, &TDesignerForm::MenuRuler, {}, nullptr},
      {PopupMenu, 0, nullptr, &TDesignerForm::Popup1, nullptr, {}, nullptr},
      {Item, kTextInspectorItem, "PopViewObj", nullptr, &TDesignerForm::PopViewObj, {}, nullptr},
      {Separator, 0, nullptr, nullptr, nullptr, {}, nullptr},
      {Item, kTextPopupCut, "N2", nullptr, &TDesignerForm::N2, {}, &TDesignerForm::CutBClick},
      {Item, kTextPopupCopy, "N1", nullptr, &TDesignerForm::N1, {}, &TDesignerForm::CopyBClick},
      {Item, kTextPopupPaste, "N3", nullptr, &TDesignerForm::N3, {}, &TDesignerForm::PstBClick},
      {Item, kTextPopupDelete, "N5", nullptr, &TDesignerForm::N5, QKeySequence(Qt::Key_Delete), &TDesignerForm::N5Click},
      {Item, kTextPopupSelectAll, "N16", nullptr, &TDesignerForm::N16, {}, &TDesignerForm::SelAllBClick},
      {Separator, 0, nullptr, nullptr, nullptr, {}, nullptr},
      {Item, kTextPopupEdit, "N6", nullptr, &TDesignerForm::N6, {}, nullptr},
      // The page-tab menu takes the captions of the edit menu's page items.
      {PopupMenu, 0, nullptr, &TDesignerForm::Popup2, nullptr, {}, nullptr},
      {Item, kTextAddPageItem, "N41", nullptr, &TDesignerForm::N41, {}, nullptr},
      {Item, kTextDeletePageItem, "N43", nullptr, &TDesignerForm::N43, {}, nullptr},
      {Item, kTextPageOptionsItem, "N44", nullptr, &TDesignerForm::N44, {}, nullptr},
  };
  QMenu* menu = nullptr;
  // menu is the bar or pop-up menu last started, so the table must begin with one: an item or
  // separator before it would have no menu to go on.
  for (const TMenuRow& r : rows) {
    switch (r.Kind) {
      case BarMenu:
        menu = this->*r.Menu = MainMenu1->addMenu(Text(r.TextId));
        menu->setObjectName(r.Name);
        break;
      // A submenu does not become the current menu, so the options and ruler items that follow the
      // toolbox submenu land on the tools menu beside it.
      case SubMenu: {
        QMenu* sub = menu->addMenu(Text(r.TextId));
        sub->setObjectName(r.Name);
        if (r.Menu) this->*r.Menu = sub;
        break;
      }
      case PopupMenu: menu = this->*r.Menu = new QMenu(this); break;
      case Separator: menu->addSeparator(); break;
      case Item: {
        QAction* a = menu->addAction(r.TextId ? Text(r.TextId) : QString());
        a->setObjectName(r.Name);
        // The handler is copied out of the row, because the table is gone by the time the action
        // is triggered.
        if (const TCommand handler = r.Handler)
          QObject::connect(a, &QAction::triggered, [this, handler] { (this->*handler)(); });
        if (!r.Key.isEmpty()) a->setShortcut(r.Key);
        this->*r.Field = a;
        break;
      }
    }
  }
  // The toolbox menu is still empty; AddTool enables it with its first entry.
  MastMenu->setEnabled(false);
  PopViewObj->setCheckable(true);
}

// The docks and the tool bars, empty.
void TDesignerForm::CreateDocks() {
  OstraDock1 = new TvrDock(this, TvrAlign::Top);
  OstraDock2 = new TvrDock(this, TvrAlign::Left);
  OstraDock3 = new TvrDock(this, TvrAlign::Bottom);
  OstraDock4 = new TvrDock(this, TvrAlign::Right);
  // The bars' saved state names their dock.
  OstraDock1->setObjectName("OstraDock1");
  OstraDock2->setObjectName("OstraDock2");
  OstraDock3->setObjectName("OstraDock3");
  OstraDock4->setObjectName("OstraDock4");
  // The bars are filled first and docked once they have their buttons.
  auto bar = [this](TvrDock*, int captionId, const char* name, TvrOrientation orientation) {
    auto* b = new TvrToolBar(this);
    b->setObjectName(name);
    b->Caption = LoadLocaleStr(captionId);
    b->Orientation = orientation;
    return b;
  };
  Panel2 = bar(OstraDock1, kTextStandardBar, "Panel2", toHorzOnly);
  Panel3 = bar(OstraDock1, kTextTextBar, "Panel3", toHorzOnly);
  Panel1 = bar(OstraDock1, kTextRectangleBar, "Panel1", toHorzOnly);
  Panel6 = bar(OstraDock1, kTextToolsBar, "Panel6", toAny);
  Panel4 = bar(OstraDock2, kTextObjectBar, "Panel4", toAny);
  Panel5 = bar(OstraDock4, kTextAlignmentBar, "Panel5", toAny);
}

// The tool bars' buttons and combo boxes.
void TDesignerForm::CreateToolBars() {
  // icon: the name of the button's picture in the tool pictures' set.
  auto button = [](TvrToolBar* parent, const char* name, int tag, int hintId, const char* icon) {
    auto* b = new TvrTBButton(parent);
    b->setObjectName(name);
    b->setProperty("Tag", tag);
    if (hintId) b->setToolTip(Text(hintId));
    b->SetGlyph(ToolIconImage(icon));
    // In creation order along either direction: the bar sorts its buttons
    // by place when it lays them out.
    const int n = static_cast<int>(parent->findChildren<TvrTBButton*>(Qt::FindDirectChildrenOnly).size()) - 1;
    // The new button is already among the bar's children, hence the minus 1 in n. The third button
    // stands at (44, 44), which puts it third whether the bar runs across or down.
    b->setGeometry(n * 22, n * 22, 22, 22);
    return b;
  };
  // The bars' buttons, in the order they are made: field, bar, name, tag,
  // hint text, picture, click handler (none: bound where its command is).
  using TCommand = void (TDesignerForm::*)();
  struct TButtonRow {
    TvrTBButton* TDesignerForm::*Field;
    TvrToolBar* TDesignerForm::*Bar;
    const char* Name;
    int Tag;
    int HintId;
    const char* Icon;
    TCommand Click;
  };
  auto buttons = [this, &button](std::initializer_list<TButtonRow> rows) {
    for (const TButtonRow& r : rows) {
      TvrTBButton* b = this->*r.Field = button(this->*r.Bar, r.Name, r.Tag, r.HintId, r.Icon);
      // The lambda keeps its own copy of the handler, since the row lives only for this call.
      // Buttons without one get their OnClick later.
      if (const TCommand click = r.Click) b->OnClick = [this, click](TvrSpeedButton*) { (this->*click)(); };
    }
  };
  buttons({
      {&TDesignerForm::FileBtn1, &TDesignerForm::Panel2, "FileBtn1", 40, kTextNewReportHint, "report-new", nullptr},
      {&TDesignerForm::FileBtn2, &TDesignerForm::Panel2, "FileBtn2", 41, kTextOpenReportHint, "open", nullptr},
      {&TDesignerForm::FileBtn3, &TDesignerForm::Panel2, "FileBtn3", 42, kTextSaveReportHint, "save", &TDesignerForm::FileBtn3Click},
      {&TDesignerForm::FileBtn4, &TDesignerForm::Panel2, "FileBtn4", 43, 0, "preview", nullptr},
      {&TDesignerForm::CutB, &TDesignerForm::Panel2, "CutB", 44, kTextCut, "cut", &TDesignerForm::CutBClick},
      {&TDesignerForm::CopyB, &TDesignerForm::Panel2, "CopyB", 45, kTextCopy, "copy", &TDesignerForm::CopyBClick},
      {&TDesignerForm::PstB, &TDesignerForm::Panel2, "PstB", 46, kTextPaste, "paste", &TDesignerForm::PstBClick},
      {&TDesignerForm::UndoB, &TDesignerForm::Panel2, "UndoB", 47, kTextUndoHint, "undo", &TDesignerForm::UndoBClick},
      {&TDesignerForm::RedoB, &TDesignerForm::Panel2, "RedoB", 48, kTextRedoHint, "redo", &TDesignerForm::RedoBClick},
      {&TDesignerForm::ZB1, &TDesignerForm::Panel2, "ZB1", 49, kTextBringToFrontHint, "bring-to-front", nullptr},
      {&TDesignerForm::ZB2, &TDesignerForm::Panel2, "ZB2", 50, kTextSendToBackHint, "send-to-back", nullptr},
      {&TDesignerForm::SelAllB, &TDesignerForm::Panel2, "SelAllB", 51, kTextSelectAllHint, "select-all", &TDesignerForm::SelAllBClick},
      {&TDesignerForm::PgB1, &TDesignerForm::Panel2, "PgB1", 52, kTextAddPageHint, "page-add", nullptr},
      {&TDesignerForm::PgB2, &TDesignerForm::Panel2, "PgB2", 53, kTextDeletePageHint, "page-delete", nullptr},
      {&TDesignerForm::PgB3, &TDesignerForm::Panel2, "PgB3", 54, kTextPageOptionsHint, "page-options", nullptr},
      {&TDesignerForm::PgB4, &TDesignerForm::Panel2, "PgB4", 70, kTextAddDialogHint, "dialog-add", nullptr},
      {&TDesignerForm::GB1, &TDesignerForm::Panel2, "GB1", 55, kTextGridHint, "grid-show", &TDesignerForm::GB1Click},
      {&TDesignerForm::GB2, &TDesignerForm::Panel2, "GB2", 56, kTextAlignToGridHint, "grid-align", &TDesignerForm::GB2Click},
      {&TDesignerForm::GB3, &TDesignerForm::Panel2, "GB3", 57, kTextFitToGridHint, "grid-fit", nullptr},
      {&TDesignerForm::vrSearchbtn, &TDesignerForm::Panel2, "vrSearchbtn", 0, kTextFindReplace, "find-replace", nullptr},
      {&TDesignerForm::HelpBtn, &TDesignerForm::Panel2, "HelpBtn", 0, kTextHelpHint, "help", nullptr},
      {&TDesignerForm::ExitB, &TDesignerForm::Panel2, "ExitB", 58, kTextCloseDesignerHint, "exit", &TDesignerForm::ExitBClick},
      {&TDesignerForm::AlB1, &TDesignerForm::Panel3, "AlB1", 0, kTextAlignLeftHint, "text-align-left", nullptr},
      {&TDesignerForm::AlB2, &TDesignerForm::Panel3, "AlB2", 0, kTextAlignRightHint, "text-align-right", nullptr},
      {&TDesignerForm::AlB3, &TDesignerForm::Panel3, "AlB3", 0, kTextAlignCenterHint, "text-align-center", nullptr},
      {&TDesignerForm::AlB8, &TDesignerForm::Panel3, "AlB8", 0, kTextAlignWidthHint, "text-align-width", nullptr},
      {&TDesignerForm::AlB4, &TDesignerForm::Panel3, "AlB4", 0, kTextRotateHint, "text-rotate", nullptr},
      {&TDesignerForm::AlB5, &TDesignerForm::Panel3, "AlB5", 0, kTextVAlignCenterHint, "text-valign-center", nullptr},
      {&TDesignerForm::AlB6, &TDesignerForm::Panel3, "AlB6", 0, kTextVAlignTopHint, "text-valign-top", nullptr},
      {&TDesignerForm::AlB7, &TDesignerForm::Panel3, "AlB7", 0, kTextVAlignBottomHint, "text-valign-bottom", nullptr},
      {&TDesignerForm::FnB1, &TDesignerForm::Panel3, "FnB1", 0, kTextBoldHint, "font-bold", nullptr},
      {&TDesignerForm::FnB2, &TDesignerForm::Panel3, "FnB2", 0, kTextItalicHint, "font-italic", nullptr},
      {&TDesignerForm::FnB3, &TDesignerForm::Panel3, "FnB3", 0, kTextUnderlineHint, "font-underline", nullptr},
      {&TDesignerForm::ClB2, &TDesignerForm::Panel3, "ClB2", 0, kTextFontColorHint, "", nullptr},
      {&TDesignerForm::HlB1, &TDesignerForm::Panel3, "HlB1", 59, kTextHighlightHint, "highlight", nullptr},
  });
  FileBtn4->setToolTip(QString::fromUtf8("预览报表"));
  // A button alone in its group that may be all up works as an on-off switch; with groups of their
  // own the two grid buttons do not release each other.
  for (TvrTBButton* toggle : {GB1, GB2}) toggle->SetAllowAllUp(true);
  GB1->SetGroupIndex(2);
  GB2->SetGroupIndex(3);
  HelpBtn->hide();
  // The combo boxes, each on a panel of its own at the end of its bar.
  auto panel = [](TvrToolBar* bar, const char* name, int width) {
    auto* p = new TvrTBPanel(bar);
    p->setObjectName(name);
    const int n = static_cast<int>(bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size());
    // The 400 puts the panel behind the buttons: the last of the 13 on Panel3 stands at 264, so
    // the combo boxes sort to the end of the bar.
    p->setGeometry(n * 22 + 400, n * 22 + 400, width, 22);
    return p;
  };
  vrTBPanel1 = panel(Panel3, "vrTBPanel1", 206);
  C2 = new TvrFontComboBox(vrTBPanel1);
  C2->setObjectName("C2");
  C2->setToolTip(Text(kTextFontNameHint));
  C2->setGeometry(0, 0, 150, 22);
  C2->Loaded();
  C3 = new TvrComboBox(vrTBPanel1);
  C3->setObjectName("C3");
  C3->setToolTip(Text(kTextFontSizeHint));
  C3->setGeometry(152, 0, 52, 22);
  for (int size : {5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
    C3->addItem(QString::number(size));
  buttons({
      {&TDesignerForm::OstraB1, &TDesignerForm::Panel1, "OstraB1", 0, kTextFrameTopHint, "frame-top", nullptr},
      {&TDesignerForm::OstraB2, &TDesignerForm::Panel1, "OstraB2", 0, kTextFrameLeftHint, "frame-left", nullptr},
      {&TDesignerForm::OstraB3, &TDesignerForm::Panel1, "OstraB3", 0, kTextFrameBottomHint, "frame-bottom", nullptr},
      {&TDesignerForm::OstraB4, &TDesignerForm::Panel1, "OstraB4", 0, kTextFrameRightHint, "frame-right", nullptr},
      {&TDesignerForm::OstraB5, &TDesignerForm::Panel1, "OstraB5", 0, kTextFrameAllHint, "frame-all", nullptr},
      {&TDesignerForm::OstraB6, &TDesignerForm::Panel1, "OstraB6", 0, kTextFrameNoneHint, "frame-none", nullptr},
      {&TDesignerForm::ClB1, &TDesignerForm::Panel1, "ClB1", 0, kTextFillColorHint, "", nullptr},
      {&TDesignerForm::ClB3, &TDesignerForm::Panel1, "ClB3", 0, kTextFrameColorHint, "", nullptr},
      {&TDesignerForm::StB1, &TDesignerForm::Panel1, "StB1", 0, kTextLineStyleHint, "line-style", nullptr},
      {&TDesignerForm::ClB4, &TDesignerForm::Panel1, "ClB4", 0, kTextDiagonalHint, "diagonal", nullptr},
  });
  vrTBPanel2 = panel(Panel1, "vrTBPanel2", 52);
  C4 = new TvrComboBox(vrTBPanel2);
  C4->setObjectName("C4");
  C4->setToolTip(Text(kTextFrameWidthHint));
  C4->setGeometry(0, 0, 50, 22);
  for (const char* width : {"0,1", "0,5", "1", "1,5", "2", "3", "4", "5", "6", "7", "8", "9", "10"}) C4->addItem(width);
  // Each toggle is a group of its own that may be all up.
  int group = 10;
  // The groups run from 10 for FnB1 to 17 for AlB4, clear of the numbers 1 to 5 used for the other
  // groups of this window.
  for (TvrTBButton* toggle : {FnB1, FnB2, FnB3, OstraB1, OstraB2, OstraB3, OstraB4, AlB4}) {
    toggle->SetAllowAllUp(true);
    toggle->SetGroupIndex(group++);
  }
  // These groups may not be all up, so pressing one button releases the others and a second press
  // leaves it down. The horizontal and the vertical alignments have a group each and are chosen
  // independently.
  for (TvrTBButton* radio : {AlB1, AlB2, AlB3, AlB8}) radio->SetGroupIndex(4);
  for (TvrTBButton* radio : {AlB5, AlB6, AlB7}) radio->SetGroupIndex(5);
  // The tag of an insert button is the object kind it inserts, and Tools() hands it to the page as
  // ToolTag. The select button carries -1, which is no kind.
  buttons({
      {&TDesignerForm::OB1, &TDesignerForm::Panel4, "OB1", -1, kTextSelectObjectHint, "select", &TDesignerForm::OB1Click},
      {&TDesignerForm::OB2, &TDesignerForm::Panel4, "OB2", gtMemo, kTextInsertRectangleHint, "object-text", nullptr},
      {&TDesignerForm::OB3, &TDesignerForm::Panel4, "OB3", gtBand, kTextInsertBandHint, "object-band", nullptr},
      {&TDesignerForm::OB4, &TDesignerForm::Panel4, "OB4", gtPicture, kTextInsertPictureHint, "object-picture", nullptr},
      {&TDesignerForm::OB5, &TDesignerForm::Panel4, "OB5", gtSubReport, kTextInsertSubReportHint, "object-subreport", nullptr},
      {&TDesignerForm::OB6, &TDesignerForm::Panel4, "OB6", gtLine, kTextDrawLineHint, "object-line", nullptr},
  });
  // AddObjectButton uses group 1 too, so just one tool of the whole objects bar is down at a time.
  for (TvrTBButton* b : {OB1, OB2, OB3, OB4, OB5, OB6}) b->SetGroupIndex(1);
  // Shift is read at the moment of the click and decides whether the insertion is sticky.
  for (TvrTBButton* b : {OB2, OB3, OB4, OB5, OB6})
    b->OnClick = [this](TvrSpeedButton*) { OB2MouseDown(QApplication::keyboardModifiers() & Qt::ShiftModifier); };
  const int alignHints[12] = {kTextAlignLeftEdgesHint,     kTextAlignHorzCentresHint, kTextCentreHorzInWindowHint,
                              kTextSpaceHorzEquallyHint,   kTextAlignRightEdgesHint,  kTextAlignTopEdgesHint,
                              kTextAlignVertCentresHint,   kTextCentreVertInWindowHint, kTextSpaceVertEquallyHint,
                              kTextAlignBottomEdgesHint,   kTextSameHeightHint,       kTextSameWidthHint};
  const char* alignIcons[12] = {"align-left-edges",   "align-h-centers",    "align-page-h-center", "align-h-distribute",
                                "align-right-edges",  "align-top-edges",    "align-v-centers",     "align-page-v-center",
                                "align-v-distribute", "align-bottom-edges", "same-height",         "same-width"};
  // Names, hints and icons are matched by place alone: index 0 makes Align1 and index 11 Align12.
  // A new entry has to go to the same place in both arrays. The buttons share the tag 60, so the
  // tag does not tell them apart.
  for (int i = 0; i < 12; ++i) {
    const std::string name = "Align" + std::to_string(i + 1);
    AlignButtons.push_back(button(Panel5, name.c_str(), 60, alignHints[i], alignIcons[i]));
  }
  CreateFormattingControls();
}

// Pages: the tab row, the rulers and the scroll box with the surface.
void TDesignerForm::CreatePageArea() {
  Tab1 = new QTabBar(this);
  Tab1->setObjectName("Tab1");
  Tab1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Tab1, &QTabBar::customContextMenuRequested, this,
          [this](const QPoint& p) { Popup2->popup(Tab1->mapToGlobal(p)); });
  // This also fires for changes made in code. SetCurPage and FillPageTabs therefore block the
  // signals of Tab1 while they touch it.
  connect(Tab1, &QTabBar::currentChanged, this, [this](int index) { Tab1Change(index); });
  pnlHorizontalRuler = new QWidget(this);
  RsRulerCornerTop = new TRsRulerCorner(pnlHorizontalRuler);
  RsRulerTop = new TRsRuler(pnlHorizontalRuler, true);
  pnlVerticalRuler = new QWidget(this);
  RsRulerLeft = new TRsRuler(pnlVerticalRuler, false);
  ScrollBox1 = new QScrollArea(this);
  ScrollBox1->setObjectName("ScrollBox1");
  // The content keeps its own size and is not stretched to the view, so a page larger than the
  // view can be scrolled.
  ScrollBox1->setWidgetResizable(false);
  ScrollBox1->setBackgroundRole(QPalette::Dark);
  auto* content = new TScrollContent(this, ScrollBox1);
  ScrollBox1->setWidget(content);
  // The filter sits on the viewport and sees the wheel before the scroll area acts on it.
  ScrollBox1->viewport()->installEventFilter(new TPageWheel(this));
  connect(ScrollBox1->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int) { UpdateRulerOffsets(); });
  connect(ScrollBox1->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int) { UpdateRulerOffsets(); });
  StatusBar1 = new TDesignerStatusBar(this, this);

  // 1.2 - 1.3: the surface.
  PageView = new TvrDesignerPage(content);
  PageView->setObjectName("PageView");
  PageView->DesignerWindow = this;
  PageView->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(PageView, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { Popup1->popup(PageView->mapToGlobal(p)); });
}

// 1.5 - 1.6: add-in kinds and designer tools; then the bars go into their
// docks.
void TDesignerForm::AddKindsAndTools() {
  // A kind's or a tool's own bitmap where it gives one; else the picture of
  // the set that shows the kind, and for a kind this window does not know,
  // its number.
  const auto& addIns = KindRegistry().AddInObjects;
  for (size_t i = 0; i < addIns.size(); ++i) {
    QImage glyph = BitmapImage(addIns[i].ButtonBmp);
    if (glyph.isNull()) glyph = ToolIconImage(KindIconName(addIns[i].ClassRef));
    if (glyph.isNull()) glyph = LabelGlyph(std::to_string(i + 10).c_str());
    // The tag is the registry index plus 10, so the third kind gets 12, the number its fallback
    // glyph shows as well. Control kinds start hidden; SwapPalette brings them out when a dialog
    // page is opened.
    AddObjectButton(glyph, addIns[i].ButtonHint, addIns[i].IsControl, static_cast<int>(i) + 10);
  }
  if (BoundToReport) {
    AddTool(LoadLocaleStr(kTextInsertDBFieldTool), ToolIconImage("insert-field"), [this] { InsertFieldsCommand(); });
    for (const TvrDesignerToolInfo& tool : Registries().DesignerTools) {
      // The button's handler gets its own copy of the event and does not refer to the registry
      // entry. An entry without one still gets a button, and a click on it does nothing.
      TNotifyEvent click = tool.OnClick;
      QImage glyph = BitmapImage(tool.ButtonBmp);
      if (glyph.isNull()) glyph = LabelGlyph("T");
      AddTool(tool.Caption, glyph, [click] {
        if (click) click(nullptr);
      });
    }
  }
  // From here on a change of a dock runs LayoutContents, which places the tabs, rulers and scroll
  // box; CreatePageArea must have made them by now.
  auto* dockWatch = new TDockWatch(this);
  for (TvrDock* dock : {OstraDock1, OstraDock2, OstraDock3, OstraDock4}) dock->installEventFilter(dockWatch);
  // An empty dock has no thickness and the window's full length along its edge.
  OstraDock1->resize(width(), 0);
  OstraDock3->resize(width(), 0);
  OstraDock2->resize(0, height());
  OstraDock4->resize(0, height());
  const std::pair<TvrToolBar*, TvrDock*> placed[] = {{Panel2, OstraDock1}, {Panel3, OstraDock1}, {Panel1, OstraDock1},
                                                     {Panel6, OstraDock1}, {Panel4, OstraDock2}, {Panel5, OstraDock4}};
  // Each bar gets its thickness of 26 across the dock first, as height in a horizontal dock and as
  // width in a vertical one. Then it moves into the dock, fits its size to its buttons and is
  // added, in the order of the table.
  for (auto [b, dock] : placed) {
    if (dock->Horizontal()) b->resize(b->width(), 26);
    else b->resize(26, b->height());
    b->setParent(dock);
    b->AdjustSize();
    b->AddToDock(dock);
  }
}

// The last steps: the text editor, the restrictions, the rulers, the
// commands, the layout, the keys, the menus' and the status display's set-up
// and the window's texts.
void TDesignerForm::FinishCreate() {
  // 1.8: the text editor of the kind the settings ask for.
  if (SyntaxHighlight) MemoEditor = std::make_unique<TvrEditorForm>();
  else MemoEditor = std::make_unique<TvrEditorForm1>();
  // 1.12 - 1.13.
  DesignerRestrictions() = kDesignRunRestrictions;
  RsRulerTop->HairLine = RsRulerLeft->HairLine = true;
  RsRulerTop->HairLineStyle = RsRulerLeft->HairLineStyle = 0;
  // SetUnits writes to all three ruler widgets, so it cannot run before CreatePageArea.
  SetUnits(kUnitsPixels);
  ConnectReportCommands();
  resize(1000, 720);
  // Called directly because Qt holds back the resize event of a hidden widget until it is shown.
  LayoutContents();
  SetUpAlignAndKeys();
  SetUpMenusAndStatus();
  ApplyWindowTexts();
}

void TDesignerForm::AddObjectButton(const QImage& bitmap, const AnsiString& hint, bool hidden, int tag) {
  auto* b = new TvrTBButton(Panel4);
  b->SetGlyph(bitmap);
  // A hint made of digits alone is a string-table number: "53135" loads that text, while "Chart 2"
  // is shown as it stands. An empty hint counts as text.
  const bool numeric = !hint.empty() && std::all_of(hint.begin(), hint.end(), [](char c) { return c >= '0' && c <= '9'; });
  b->setToolTip(ToQString(numeric ? LoadLocaleStr(std::atoi(hint.c_str())) : hint));
  b->SetGroupIndex(1);
  b->SetFlat(true);
  // Far beyond the buttons already placed, so the new one comes last when the bar sorts them by
  // place.
  b->setGeometry(1000, 1000, 22, 22);
  b->setProperty("Tag", tag);
  b->SetGrayedInactive(false);
  b->setVisible(!hidden);
  b->OnClick = [this](TvrSpeedButton*) { OB2MouseDown(QApplication::keyboardModifiers() & Qt::ShiftModifier); };
}

// One command in two places, an entry in the toolbox menu and a button on Panel6, each with its
// own copy of the handler. The handler is called without a test, so it must not be empty;
// AddKindsAndTools wraps a tool's event in a lambda that does the test. A caption of digits alone
// is a string-table number, as for the hints of object buttons.
void TDesignerForm::AddTool(const AnsiString& caption, const QImage& bitmap, std::function<void()> handler) {
  const bool numeric =
      !caption.empty() && std::all_of(caption.begin(), caption.end(), [](char c) { return c >= '0' && c <= '9'; });
  const QString text = ToQString(numeric ? LoadLocaleStr(std::atoi(caption.c_str())) : caption);
  QAction* a = MastMenu->addAction(text);
  connect(a, &QAction::triggered, this, [handler] { handler(); });
  // CreateMenus disabled the menu while it was empty; the first tool makes it usable.
  MastMenu->setEnabled(true);
  auto* b = new TvrTBButton(Panel6);
  b->SetFlat(true);
  b->SetGlyph(bitmap);
  b->setToolTip(text);
  b->setGeometry(1000, 1000, 22, 22);
  b->setProperty("Tag", 36);
  b->OnClick = [handler](TvrSpeedButton*) { handler(); };
  Panel6->AdjustSize();
}

void TDesignerForm::FormDestroy() {
  AlignReference() = nullptr;  // its objects go with the window
  ClearUndo();
  ClearRedo();
  // Settings are written before any part of the window is deleted, while all their sources still
  // exist.
  WriteSettings();
  if (BoundToReport) ShowFieldsTool(false);
  delete InspectorForm;
  InspectorForm = nullptr;
  // The name the design run ended with, perhaps a new one after a save, goes back to the report it
  // was taken from. A window not bound to a report leaves the report's name alone.
  if (TvrReport* r = Report(); r && BoundToReport) r->FileName = FileName;
  if (DialogForm) DialogForm->hide();
  // On a dialog page DialogForm is the surface's parent and would delete it too, leaving PageView
  // pointing at a dead widget. So the surface is detached and deleted first.
  if (PageView) {
    PageView->setParent(nullptr);
    delete PageView;
    PageView = nullptr;
  }
  delete DialogForm;
  DialogForm = nullptr;
  MemoEditor.reset();
  // The engine must not keep the page of a run that ended as the
  // designer's current page.
  TvrEngineState& e = Engine();
  // Only links to this window's page are cleared; a link that has since been set to another page
  // stays.
  if (Page && e.DesignerPageLink == Page) e.DesignerPageLink = nullptr;
  if (Page && e.CurPage == Page) e.CurPage = nullptr;
  delete Image1;
  Image1 = nullptr;
}

// ---- layout -------------------------------------------------------------------------

void TDesignerForm::LayoutContents() {
  // The docks' own moves while they are placed here come back through
  // their watch; they are this layout's.
  if (layingOut_ || !StatusBar1) return;
  const TRestore<bool> busy(layingOut_, true);
  const int menuH = MainMenu1->sizeHint().height();
  MainMenu1->setGeometry(0, 0, width(), menuH);
  const int statusH = StatusBar1->height();
  StatusBar1->setGeometry(0, height() - statusH, width(), statusH);
  // The docks along the edges of the area between menu and status bar.
  const int top = menuH, bottom = height() - statusH;
  // Each dock settles its own thickness first, since the sizes read just below decide where
  // everything else goes.
  OstraDock1->AdjustBounds();
  OstraDock3->AdjustBounds();
  OstraDock2->AdjustBounds();
  OstraDock4->AdjustBounds();
  const int topH = OstraDock1->height(), bottomH = OstraDock3->height();
  OstraDock1->setGeometry(0, top, width(), topH);
  OstraDock3->setGeometry(0, bottom - bottomH, width(), bottomH);
  // In a window 720 high with a menu of 24, a status bar of 20, a top dock of 52 and an empty
  // bottom dock, the side docks run from 76 to 700 and are 624 high.
  const int midTop = top + topH, midBottom = bottom - bottomH;
  const int leftW = OstraDock2->width(), rightW = OstraDock4->width();
  OstraDock2->setGeometry(0, midTop, leftW, midBottom - midTop);
  OstraDock4->setGeometry(width() - rightW, midTop, rightW, midBottom - midTop);
  const int x0 = leftW, x1 = width() - rightW;
  const int tabH = Tab1->sizeHint().height();
  Tab1->setGeometry(x0, midTop, x1 - x0, tabH);
  const int rulerTop = midTop + tabH;
  pnlHorizontalRuler->setGeometry(x0, rulerTop, x1 - x0, 20);
  RsRulerCornerTop->setGeometry(0, 0, 20, 20);
  RsRulerTop->setGeometry(20, 0, x1 - x0 - 20, 20);
  pnlVerticalRuler->setGeometry(x0, rulerTop + 20, 20, midBottom - rulerTop - 20);
  RsRulerLeft->setGeometry(0, 0, 20, midBottom - rulerTop - 20);
  // The scroll box takes what is left to the right of and below the two rulers of 20 pixels. With
  // side docks starting at 76, a bottom of 700 and a tab row of 25, it begins at 121 and is 579
  // high.
  ScrollBox1->setGeometry(x0 + 20, rulerTop + 20, x1 - x0 - 20, midBottom - rulerTop - 20);
}

QPoint TDesignerForm::VisiblePageOrigin() const {
  const QPoint paper = PageView ? PageView->pos() : QPoint();
  // With the paper at x 20 in the content and a scroll of 50, the view begins at page x 30.
  // Unscrolled it begins at -20, before the paper's edge.
  return QPoint(ScrollBox1->horizontalScrollBar()->value() - paper.x(),
                ScrollBox1->verticalScrollBar()->value() - paper.y());
}

void TDesignerForm::UpdateRulerOffsets() {
  // The rulers count from the paper's edge, which stands beside the band
  // titles' strips when they are shown.
  const QPoint origin = VisiblePageOrigin();
  RsRulerTop->SetOffset(PixelsToUnits(origin.x()));
  RsRulerLeft->SetOffset(PixelsToUnits(origin.y()));
}

void TDesignerForm::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  LayoutContents();
  // A hidden window has its parts placed but not its page; FormShow and StartDesignRun call
  // FormResize when the window comes up.
  if (!destroying_ && isVisible()) FormResize();
}

// Starts again from the top-left corner of the page: the scroll bars go to 0 before the surface is
// laid out for the new size.
void TDesignerForm::FormResize() {
  if (destroying_) return;
  ScrollBox1->horizontalScrollBar()->setValue(0);
  ScrollBox1->verticalScrollBar()->setValue(0);
  PageView->LayoutPage();
}

void TDesignerForm::wheelEvent(QWheelEvent* e) {
  WheelScroll(*e);
  e->accept();
}

void TDesignerForm::WheelScroll(const QWheelEvent& e) {
  // Whole notches (120 eighths of a degree each) scroll; a sideways wheel
  // does not.
  wheelRest_ += e.angleDelta().y();
  // Smaller steps add up: three turns of 50 give 50, 100 and then 150, which is one notch with 30
  // left over. Division truncates toward zero, so -150 gives one notch the other way and keeps
  // -30.
  const int notches = wheelRest_ / kWheelNotch;
  wheelRest_ -= notches * kWheelNotch;
  if (notches == 0) return;
  QScrollBar* bar = ScrollBox1->verticalScrollBar();
  // A turn away from the user is positive and lowers the value, moving the view up; two notches
  // move it 16 pixels. The scroll bar itself holds the value within its range.
  bar->setValue(bar->value() - notches * kWheelStep);
}

// ---- showing ------------------------------------------------------------------------

TvrReport* TDesignerForm::Report() const { return Engine().CurReport; }

void TDesignerForm::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  FormShow();
}

// The command table of a show: what the run's restrictions and the kind of
// report leave available.
void TDesignerForm::ApplyRunRestrictions() {
  TvrReport* report = Report();
  // FinishCreate sets the restrictions to their default, so other ones have to be set between the
  // window's creation and its show to count here.
  const uint16_t r = DesignerRestrictions();
  const bool bound = BoundToReport != 0;
  const bool composite = dynamic_cast<TvrCompositeReport*>(report) != nullptr;
  SetCommandEnabled(FileBtn1, bound && !(r & drNoNewReport));
  SetCommandEnabled(FileBtn2, bound && !(r & drNoOpenReport));
  // Saving hangs on its restriction alone and stays open to a window not bound to a report.
  // SetModified then narrows the button to the times when there is something to save.
  SetCommandEnabled(FileBtn3, !(r & drNoSave));
  SetCommandEnabled(FileBtn4, bound && !composite && !(r & drNoPreview));
  SetCommandEnabled(N39, bound && !composite && !(r & drNoPreview));
  SetCommandEnabled(OB4, bound);
  SetCommandEnabled(OB6, bound);
  // The tool button, the edit menu's item and the tab menu's item for one command get the same
  // condition here; they must be changed together, or one would offer what the others refuse.
  SetCommandEnabled(PgB1, bound && !(r & drNoAddPage));
  SetCommandEnabled(N29, bound && !(r & drNoAddPage));
  SetCommandEnabled(N41, bound && !(r & drNoAddPage));
  SetCommandEnabled(PgB2, bound && !(r & drNoDeletePage));
  SetCommandEnabled(N30, bound && !(r & drNoDeletePage));
  SetCommandEnabled(N43, bound && !(r & drNoDeletePage));
  SetCommandEnabled(PgB3, bound && !(r & drNoPageOptions));
  SetCommandEnabled(N25, bound && !(r & drNoPageOptions));
  SetCommandEnabled(N44, bound && !(r & drNoPageOptions));
  SetCommandEnabled(PgB4, bound && !(r & drNoAddDialogPage));
  SetCommandEnabled(N42, bound && !(r & drNoVariables));
  SetCommandEnabled(N8, bound && !(r & drNoReportOptions));
}

// Undo and redo follow the histories: their buttons are disabled, never
// hidden, while a history is empty.
void TDesignerForm::UpdateUndoCommands() {
  N46->setEnabled(UndoCount() >= 1);
  UndoB->setEnabled(UndoCount() >= 1);
  N48->setEnabled(RedoCount() >= 1);
  RedoB->setEnabled(RedoCount() >= 1);
}

void TDesignerForm::SetCommandEnabled(QAction* item, bool enabled) {
  if (item) item->setEnabled(enabled);
}

void TDesignerForm::SetCommandEnabled(QWidget* control, bool enabled) {
  if (!control) return;
  // When disabled buttons are to be hidden, a control disappears instead of turning grey and is
  // left enabled, so that it is usable as soon as it is shown again. Menu items go through the
  // other overload and are only greyed.
  if (DesignerComponent() && DesignerComponent()->HideDisabledButtons) {
    control->setHidden(!enabled);
    control->setEnabled(true);
  } else {
    control->setEnabled(enabled);
  }
}

void TDesignerForm::FormShow() {
  CreateInspector();
  // The flag is cleared before the run starts. A later show event in the same run, such as one
  // after a hide, takes the other branch and keeps the user's work.
  if (runPending_) {
    runPending_ = false;
    StartDesignRun();
  } else {
    // A window shown again within its run (an embedded designer whose page
    // came back): its history, modified flag and page stay as they are.
    ApplyRunRestrictions();
    SetModified(Modified);  // the save button follows the flag kept
    EnableCommands();
    FormResize();
  }
  if (DesignerComponent() && DesignerComponent()->OnShow) DesignerComponent()->OnShow(this);
  // The menu pictures are needed once in the window's life, not once a run.
  if (FirstShow) SetUpMenuGlyphs();
  FirstShow = 0;
}

void TDesignerForm::StartDesignRun() {
  ++RunsStarted;
  ApplyRunRestrictions();
  ClearUndo();
  ClearRedo();
  SetModified(false);
  // SetModified(false) leaves this flag alone, because a save must not clear it; a new run has to
  // do so itself.
  ChangedSinceOpened = false;
  ButtonsUpdating = 1;
  Engine().DocMode = dmDesigning;
  TDesignerFormatting& f = RememberedFormatting();
  f.LastFontName = "Arial";
  // If the font list lacks Arial, its first font becomes the default. With an empty list the name
  // stays Arial.
  if (C2 && C2->count() > 0 && C2->findText("Arial") < 0) f.LastFontName = C2->ItemName(0);
  f.LastFontSize = 10;
  // A report without pages keeps whatever page was current, which is none in a new window; methods
  // that use Page test it for that reason.
  if (TvrReport* report = Report(); report && report->Pages.Count() > 0) SetCurPage(0);
  if (DialogForm) DialogForm->show();
  // The untitled text is more than a title here: FileBtn3Click compares the name with it to find
  // out that the report has no file yet.
  SetFileName(BoundToReport && Report() ? Report()->FileName : LoadLocaleStr(kTextUntitledReport));
  UnselectAll();
  PageView->ResetMouseState();
  EnableCommands();
  PressButton(OB1);
  // The last argument is the button's cell in ColorGlyphStrip: 1 for fill, 0 for font and 2 for
  // frame.
  SetColorGlyph(0, ClB1, 1);
  SetColorGlyph(0, ClB2, 0);
  SetColorGlyph(0, ClB3, 2);
  RefreshInspectorAndStatus();
  ReadSettings();
  FormResize();
  PageView->PaintObjects(kPaintAllObjects);
}

int TDesignerForm::ShowModal() {
  // Must be set before show(), whose show event reads it in FormShow and starts the run.
  runPending_ = true;
  ModalResult = mrNone;
  modalRunning_ = true;
  setWindowModality(Qt::ApplicationModal);
  QEventLoop loop;
  // Refers to the local loop. closeEvent calls it to end the wait, and it is cleared right after
  // exec() so that no later close reaches a loop that is gone.
  loopQuit_ = [&loop] { loop.quit(); };
  show();
  // If show() did not leave the window visible, no close would come to end the loop, so it is not
  // entered.
  if (isVisible()) loop.exec();
  loopQuit_ = nullptr;
  modalRunning_ = false;
  hide();
  // ExitBClick sets mrOk before it closes the window, and a No to the save question turns that
  // into mrCancel.
  return ModalResult;
}

void TDesignerForm::SetVisible(bool visible) {
  TvrHostedForm::SetVisible(visible);
  QWidget::setVisible(visible);
}

void TDesignerForm::SetFocus() { QWidget::setFocus(); }

void TDesignerForm::ShowCloseButton(bool visible) {
  ExitB->setVisible(visible);
}

// ---- pages ------------------------------------------------------------------------

void TDesignerForm::SetCurPage(int index) {
  TvrReport* report = Report();
  // An index out of range leaves the current page as it is, with no message.
  if (!report || index < 0 || index >= report->Pages.Count()) return;
  PageIndex = index;
  Page = report->Pages.Pages(index);
  IsDialogPage = Page->PageType == ptDialogPage ? 1 : 0;
  Engine().CurPage = Page;
  Engine().DesignerPageLink = Page;
  // Only a change between the two kinds of page moves the surface. Going from one dialog page to
  // another skips both branches and reuses the form already there.
  if (IsDialogPage && !DialogForm) {
    // OB2 tells which set of tools is showing: visible means the report objects. SwapPalette only
    // flips what it finds, so calling it without this test could bring back the wrong set.
    if (!OB2->isHidden()) SwapPalette();
    DialogForm = new TvrPageForm(this);
    DialogForm->setGeometry(Page->DialogLeft, Page->DialogTop, Page->DialogWidth, Page->DialogHeight);
    // Keys pressed in the dialog form are led to the same handlers as the edit menu's shortcuts
    // for copy, cut, paste and select all.
    DialogForm->OnKey = [this](QKeyEvent* e) {
      if (e->modifiers() & Qt::ControlModifier) {
        if (e->key() == Qt::Key_C) return CopyBClick();
        if (e->key() == Qt::Key_X) return CutBClick();
        if (e->key() == Qt::Key_V) return PstBClick();
        if (e->key() == Qt::Key_A) return SelAllBClick();
      }
    };
    PageView->Color = clBtnFace;
    PageView->setParent(DialogForm);
    // Qt hides a widget whose parent changes, so the surface has to be shown again after each
    // move.
    PageView->show();
    DialogForm->setWindowIcon(windowIcon());
    if (isVisible()) DialogForm->show();
  } else if (!IsDialogPage && DialogForm) {
    DialogForm->OnResize = nullptr;
    if (OB2->isHidden()) SwapPalette();
    PageView->Color = clWhite;
    // The surface must be back in the scroll box before DialogForm is deleted, since a Qt parent
    // deletes its children.
    PageView->setParent(ScrollBox1->widget());
    PageView->show();
    delete DialogForm;
    DialogForm = nullptr;
  }
  if (DialogForm) {
    // The handler of the page before goes first. Left in place, the setGeometry below would write
    // the new page's bounds into the old page and mark the report modified.
    DialogForm->OnResize = nullptr;
    DialogForm->setGeometry(Page->DialogLeft, Page->DialogTop, Page->DialogWidth, Page->DialogHeight);
    TvrPage* page = Page;
    // The handler keeps the page it was made for and not the Page member, so the bounds it writes
    // belong to that page. It is set after the form has its geometry, so that opening a page does
    // not count as a change.
    DialogForm->OnResize = [this, page] {
      const QRect g = DialogForm->geometry();
      page->DialogLeft = g.left();
      page->DialogTop = g.top();
      page->DialogWidth = g.width();
      page->DialogHeight = g.height();
      PageView->LayoutPage();
      SetModified(true);
    };
    DialogForm->setWindowTitle(ToQString(Page->Caption));
    QPalette pal = DialogForm->palette();
    pal.setColor(QPalette::Window, ToQColor(Page->Color));
    DialogForm->setPalette(pal);
  }
  ScrollBox1->horizontalScrollBar()->setValue(0);
  ScrollBox1->verticalScrollBar()->setValue(0);
  PageView->LayoutPage();
  FillPageTabs();
  {
    // Without the block the new index would come back through Tab1Change and run SetCurPage again.
    const QSignalBlocker block(Tab1);
    Tab1->setCurrentIndex(index);
  }
  // Page is already the new page here, so this clears the marks that its objects may still carry
  // from an earlier visit.
  ResetSelection();
  // Undo finds objects by id: a page whose template carries one id twice (a
  // copied record keeps its id) gets a new id for each later one.
  {
    std::set<int32_t> ids;
    TReportObjectList& list = Page->ObjectList;
    // With ids 4, 7 and 4 the first object keeps its 4 and the third takes the engine's next
    // number. The new id joins the set as well, so a later object that already carries it is
    // renumbered too.
    for (int i = 0; i < list.Count(); ++i)
      if (!ids.insert(list[i]->ObjectID).second) {
        list[i]->ObjectID = Engine().NextObjectID++;
        ids.insert(list[i]->ObjectID);
      }
  }
  OrderBands(Page->ObjectList);
  PageView->PaintObjects(kPaintAllObjects);
}

// Flips each button of the objects bar except OB1: report objects give way to controls, and a
// second call brings them back. The flipped buttons go to (1000, 1000) so that the bar places
// those now visible behind OB1.
void TDesignerForm::SwapPalette() {
  for (QObject* child : Panel4->children()) {
    auto* b = dynamic_cast<TvrTBButton*>(child);
    if (!b || b == OB1) continue;
    b->setHidden(!b->isHidden());
    b->setGeometry(1000, 1000, 22, 22);
  }
  Panel4->AdjustSize();
}

// The page that a sub-report object prints is named after that object: if an object called Detail
// has SubPage 2, the tab of index 2 reads Detail. Otherwise the tab shows the word for page and
// the number counted from 1, so index 2 gives 3. The first match in page order wins.
AnsiString TDesignerForm::PageTabCaption(int index) const {
  TvrReport* report = Report();
  if (report)
    for (int p = 0; p < report->Pages.Count(); ++p) {
      TReportObjectList& objects = report->Pages[p].ObjectList;
      for (int i = 0; i < objects.Count(); ++i)
        if (auto* sub = dynamic_cast<TvrSubReportView*>(objects[i]); sub && sub->SubPage == index) return sub->Name;
    }
  return LoadLocaleStr(kTextPageTab) + IntToStr(index + 1);
}

void TDesignerForm::FillPageTabs() {
  TvrReport* report = Report();
  if (!report) return;
  // Adding and removing tabs changes the current one, and each change would otherwise switch the
  // page in the middle of the rebuilding.
  const QSignalBlocker block(Tab1);
  const int pages = report->Pages.Count();
  // A new number of pages rebuilds the row, which loses the current tab; SetCurPage sets it again
  // afterwards. With the same number only captions that differ are written.
  if (Tab1->count() != pages) {
    while (Tab1->count() > 0) Tab1->removeTab(0);
    for (int i = 0; i < pages; ++i) Tab1->addTab(ToQString(PageTabCaption(i)));
    LayoutContents();  // the tab row's height may have changed
  } else {
    for (int i = 0; i < pages; ++i) {
      const QString caption = ToQString(PageTabCaption(i));
      if (Tab1->tabText(i) != caption) Tab1->setTabText(i, caption);
    }
  }
}

void TDesignerForm::Tab1Change(int index) {
  // Qt reports -1 when the last tab goes; there is no page to switch to then.
  if (index >= 0) SetCurPage(index);
}

// The title shows the name without its folder, while FileName keeps the whole path for the next
// save.
void TDesignerForm::SetFileName(const AnsiString& name) {
  FileName = name;
  setWindowTitle(ToQString(CaptionBase + " - " + ExtractFileName(name)));
}

// ---- selection ----------------------------------------------------------------------

void TDesignerForm::UnselectAll() {
  FSelectedCount = 0;
  // The reference object of the alignment goes with the selection: held
  // over, it could name an object deleted since, and a new object made at
  // the same address would stand in for it.
  AlignReference() = nullptr;
  // The count and the alignment reference are cleared even without a page; only the marks on
  // objects need one.
  if (!Page) return;
  for (int i = 0; i < Page->ObjectList.Count(); ++i) Page->ObjectList[i]->SetSelected(false);
}

void TDesignerForm::ResetSelection() {
  UnselectAll();
  EnableCommands();
  RefreshInspectorAndStatus();
}

void TDesignerForm::RefreshSelectionFrame() { PageView->RefreshSelectionFrame(); }

void TDesignerForm::SelectObject(const AnsiString& name) {
  if (!Page) return;
  // Objects come before pages: if the current page has an object named Page2, that object is
  // selected and the page does not change.
  if (TvrView* v = Page->FindObject(name)) {
    UnselectAll();
    FSelectedCount = 1;
    v->SetSelected(true);
    SelectionChanged();
    RedrawPage();
    RefreshSelectionFrame();
    RefreshInspectorAndStatus();
    return;
  }
  if (!StartsWithText("Page", name)) return;
  // A page number past the report's pages names no page: nothing happens.
  const int number = StrToInt(name.substr(4));
  TvrReport* report = Report();
  // Page names count from 1 and SetCurPage from 0, so Page3 opens index 2.
  if (report && number >= 1 && number <= report->Pages.Count()) SetCurPage(number - 1);
}

void TDesignerForm::RefreshInspectorAndStatus() {
  FillInspector();
  UpdateStatus();
}

void TDesignerForm::UpdateStatus() {
  // The panels come with the status bar; a refresh before that has nowhere to write.
  if (!StatusPanels[0]) return;
  const int unitText[3] = {kTextUnitsPixels, kTextUnitsMillimetres, kTextUnitsInches};
  StatusPanels[0]->setText(Text(unitText[std::clamp(Units, 0, 2)]));
  // The middle panel carries the status box (TDesignerForm_Menus.cpp).
  StatusPanels[2]->setText(StatusObjectText());
  if (PBox1) PBox1->update();
}

// ---- changes --------------------------------------------------------------------------

void TDesignerForm::SetModified(bool value) {
  Modified = value;
  // This only ever raises the flag. After a save Modified is false again, but ChangedSinceOpened
  // still says that the run has changed the report.
  if (value && BoundToReport) ChangedSinceOpened = true;
  FileBtn3->setEnabled(value && !(DesignerRestrictions() & drNoSave));
}

void TDesignerForm::SetInspectorVisible(bool value) {
  if (!InspectorForm) return;
  if (value) ShowToolWindow(*InspectorForm);
  else HideToolWindow(*InspectorForm);
}

void TDesignerForm::ShowToolWindow(QWidget& tool) {
  QWindow* own = window()->windowHandle();
  // Without a native window there is no expose event to wait for, so the tool shows at once. With
  // one that is not on the screen yet, the tool joins the waiting list.
  if (!own || own->isExposed()) {
    tool.show();
    return;
  }
  // A watch serves one native window. If the designer now sits in another one, that window needs a
  // watch of its own, or its expose event would go unnoticed.
  if (!exposeWatch_ || exposeWatch_->parent() != own) exposeWatch_ = new TExposeWatch(this, own);
  // A tool that is visible or already waiting is not queued a second time.
  if (!ToolWindowShown(&tool)) waitingTools_.emplace_back(&tool);
}

void TDesignerForm::HideToolWindow(QWidget& tool) {
  // Hiding also takes the tool off the waiting list; otherwise it would pop up when the designer's
  // window is exposed.
  std::erase_if(waitingTools_, [&](const QPointer<QWidget>& w) { return w == &tool; });
  tool.hide();
}

// A tool that waits counts as shown, so a caller asking before the designer is on the screen gets
// the state asked for and not the momentary one.
bool TDesignerForm::ToolWindowShown(const QWidget* tool) const {
  if (!tool) return false;
  return tool->isVisible() ||
         std::any_of(waitingTools_.begin(), waitingTools_.end(), [&](const QPointer<QWidget>& w) { return w == tool; });
}

void TDesignerForm::ShowWaitingToolWindows() {
  std::vector<QPointer<QWidget>> waiting;
  // The list is emptied before the first show(), so code that runs during it can queue or withdraw
  // tools without disturbing this loop. A tool deleted while it waited has become null and is
  // skipped.
  waiting.swap(waitingTools_);
  for (const QPointer<QWidget>& w : waiting)
    if (w) {
      w->show();
      w->raise();
    }
}

bool TDesignerForm::IsInspectorVisible() const { return ToolWindowShown(InspectorForm); }

// Must be called before the objects are touched, since undo needs their state from before the
// change. AfterChange is its counterpart and redraws the result.
void TDesignerForm::BeforeChange() { AddUndoAction(uaModify); }

void TDesignerForm::AfterChange() {
  if (!Page) return;
  PageView->DrawSelectionMarks(1);
  // Stays -1 when nothing is selected; the redraw then covers the whole client area of the
  // surface.
  int last = -1;
  for (int i = 0; i < Page->ObjectList.Count(); ++i)
    if (Page->ObjectList[i]->Selected) last = i;
  TRegion region;
  if (last >= 0) region = Page->ObjectList[last]->GetClipRegion(true);
  else region = TRegion(PageView->ClientRect());
  PageView->PaintObjects(kPaintAllObjects, region);
  RefreshInspectorAndStatus();
}

void TDesignerForm::RedrawPage() { PageView->PaintObjects(kPaintAllObjects); }

bool TDesignerForm::EditFormat(int32_t& formatCode, AnsiString& formatText) {
  return EditFormatCode(formatCode, formatText, this);
}

// Gives the chosen field in brackets, ready to stand in a text. Cancel, or OK without a field,
// gives an empty text.
AnsiString TDesignerForm::InsertDBField() {
  TvrFieldsForm form(this);
  if (form.exec() == QDialog::Accepted && !form.SelectedField.empty()) return "[" + form.SelectedField + "]";
  return {};
}

// "Total" becomes "[Total]" and "[Total]" stays as it is. "[a]+[b]" also begins and ends with a
// bracket, but has a second "[" inside, so it is taken for an expression of several parts and
// becomes "[[a]+[b]]". An empty text stays empty.
AnsiString TDesignerForm::BracketExpression(const AnsiString& text) {
  if (text.empty()) return {};
  // One bracketed expression already: "[" first, "]" last and no "[" in
  // characters 2 to 256.
  if (text.front() == '[' && text.back() == ']' && text.substr(1, 255).find('[') == AnsiString::npos) return text;
  return "[" + text + "]";
}

AnsiString TDesignerForm::InsertExpression() {
  TvrExprForm form(this);
  if (form.exec() == QDialog::Accepted) return BracketExpression(form.ExprText());
  return {};
}

// ---- units and grid -------------------------------------------------------------------

double TDesignerForm::PixelsToUnits(double value) const {
  // The page counts 18 pixels to 5 millimetres: 36 pixels are 10 millimetres, or 10 / 25.4, about
  // 0.394 inches.
  if (Units == kUnitsMillimetres) return value / 18 * 5;
  if (Units == kUnitsInches) return value / 18 * 5 / 25.4;
  return value;
}

double TDesignerForm::UnitsToPixels(double value) const {
  // The inverse of PixelsToUnits, with the same 18 to 5: 10 millimetres are 36 pixels and 1 inch
  // is 91.44. A change to one must be made in the other, or a value would alter on its way there
  // and back.
  if (Units == kUnitsMillimetres) return value / 5 * 18;
  if (Units == kUnitsInches) return 25.4 * value / 5 * 18;
  return value;
}

void TDesignerForm::SetUnits(int units) {
  Units = units;
  // The rulers have constants of their own for the units, so the number is translated and not
  // passed on; anything but millimetres or inches is shown as pixels.
  const int ruler = units == kUnitsMillimetres ? kRulerMillimetres : units == kUnitsInches ? kRulerInches : kRulerPixels;
  RsRulerTop->SetUnits(ruler);
  RsRulerCornerTop->SetUnits(ruler);
  RsRulerLeft->SetUnits(ruler);
  RefreshInspectorAndStatus();
}

void TDesignerForm::StatusBar1MouseDown(int x) { UnitsClick = x < kStatusPanelWidths[0] ? 1 : 0; }

void TDesignerForm::StatusBar1DblClick() {
  // Goes round from pixels to millimetres to inches and back to pixels, provided that the press
  // before it fell in the first 75 pixels of the bar.
  if (UnitsClick) SetUnits((Units + 1) % 3);
}

void TDesignerForm::SetGridSize(int size) {
  if (size == GridStepX) return;
  // One size serves both directions. DefaultObjectSize reads the steps too, so this also changes
  // the size it gives for new objects.
  GridStepX = GridStepY = size;
  RedrawPage();
}

void TDesignerForm::SetShowGrid(bool value) {
  if (value == ShowGrid) return;
  ShowGrid = value;
  // When the call comes from a click the button is already right; this keeps it in step when the
  // grid is switched from elsewhere.
  GB1->SetDown(value);
  RedrawPage();
}

// Unlike SetShowGrid this does not redraw the page, since the flag changes nothing that is drawn;
// the page learns of it through Tools().
void TDesignerForm::SetGridAlign(bool value) {
  if (value == GridAlign) return;
  GB2->SetDown(value);
  GridAlign = value;
}

void TDesignerForm::GB1Click() { SetShowGrid(GB1->Down()); }
void TDesignerForm::GB2Click() { SetGridAlign(GB2->Down()); }

void TDesignerForm::SetGrayButtons(bool value) {
  GrayButtons = value;
  // The bars also hold the panels of the combo boxes; the cast picks out just the buttons.
  for (TvrToolBar* bar : {Panel1, Panel2, Panel3, Panel4, Panel5, Panel6})
    for (QObject* child : bar->children())
      if (auto* b = dynamic_cast<TvrTBButton*>(child)) b->SetGrayedInactive(value);
}

void TDesignerForm::SwapMemoEditor() {
  // The old editor goes before the new one is made, so a pointer to it taken earlier is no longer
  // good. The flag is flipped in between, so that it names the kind of editor now in place.
  MemoEditor.reset();
  SyntaxHighlight = !SyntaxHighlight;
  if (SyntaxHighlight) MemoEditor = std::make_unique<TvrEditorForm>();
  else MemoEditor = std::make_unique<TvrEditorForm1>();
}

void TDesignerForm::DefaultObjectSize(int& width, int& height) const {
  // A grid step of 18 pixels gives 108 x 18, which is 30 by 5 millimetres and fits the grid; other
  // steps give 96 x 20.
  width = GridStepX == 18 ? 108 : 96;
  height = GridStepY == 18 ? 18 : 20;
  // The last font size may replace the height: 12 and 13 give 20, 14 to 16 give 24, and other
  // sizes keep the height from the grid. With a step of 18 and a font of 14 a new object is 108 x
  // 24.
  const int size = RememberedFormatting().LastFontSize;
  if (size == 12 || size == 13) height = 20;
  else if (size >= 14 && size <= 16) height = 24;
}

void TDesignerForm::OB1Click() { StickyInsert() = false; }

void TDesignerForm::OB2MouseDown(bool shift) {
  // Set on each choice of an insert tool, so a click without Shift also ends a sticky insertion
  // begun earlier.
  StickyInsert() = shift;
  // The next hover over the page shows the new tool's frame.
  PageView->SetCursorKind(TvrCursor::Arrow);
}

// One pointer for the whole program, returned by reference so that callers can set it. It does not
// own the object; UnselectAll and FormDestroy clear it before the object can go.
TvrView*& AlignReference() {
  static TvrView* reference = nullptr;
  return reference;
}

bool& StickyInsert() {
  static bool sticky = false;
  return sticky;
}

// ---- closing --------------------------------------------------------------------------

void TDesignerForm::ExitBClick() {
  // Set before close(), so that a No to the save question can still replace it with mrCancel.
  if (modalRunning_) ModalResult = mrOk;
  close();
}

void TDesignerForm::closeEvent(QCloseEvent* e) {
  // A refused close leaves the window open and the loop of ShowModal running.
  if (!FormCloseQuery()) {
    e->ignore();
    return;
  }
  e->accept();
  // Ending the loop lets ShowModal return. A window shown without ShowModal has no loop to end.
  if (modalRunning_ && loopQuit_) loopQuit_();
}

bool TDesignerForm::FormCloseQuery() {
  if (!Report()) return true;
  // Without changes, or without a report bound to the window, there is nothing to ask about.
  if (!Modified || !BoundToReport) return true;
  if (DesignerRestrictions() & drNoSave) return true;
  // With CloseQuery off the window closes without the question and without saving.
  if (DesignerComponent() && !DesignerComponent()->CloseQuery) return true;
  const AnsiString text =
      LoadLocaleStr(kTextSaveChanges) + " " + LoadLocaleStr(kTextTo) + " " + ExtractFileName(FileName) + "?";
  // When the host closes the designer the question offers only Yes and No, with no Cancel to hold
  // the host back.
  const int answer = UiService().MessageBox(text, LoadLocaleStr(kTextConfirm),
                                            (HostCloses ? MB_YESNO : MB_YESNOCANCEL) | MB_ICONQUESTION);
  if (answer == IDNO) {
    ModalResult = mrCancel;
    return true;
  }
  if (answer == IDYES) {
    FileBtn3Click();
    // A failed save keeps the window open, so the changes are still there for another try.
    return LastSaveOK;
  }
  // Cancel, or any answer other than Yes and No, keeps the window open.
  return false;
}

void TDesignerForm::FileBtn3Click() {
  // Cleared first, so that each early return and each failure below reads as not saved in
  // FormCloseQuery.
  LastSaveOK = false;
  TvrReport* report = Report();
  if (!report || (DesignerRestrictions() & drNoSave)) return;
  // A report without a file yet is saved as.
  if (FileName == LoadLocaleStr(kTextUntitledReport)) return N20Click();
  // Saving works on a copy of the name; FileName and the title take it over only after success, so
  // a failed save leaves them as they were.
  AnsiString name = FileName;
  bool saved = false;
  try {
    if (SaveTarget_) {
      SaveTarget_(report, name, false, saved);
    } else {
      report->SaveToFile(name);
      saved = true;
    }
  } catch (const std::exception& e) {
    // The error ends here and is shown to the user; callers learn of the failure only through
    // LastSaveOK, which is still false.
    UiService().ShowError(LoadLocaleStr(kTextConfirm), e.what());
    saved = false;
  }
  if (!saved) return;
  LastSaveOK = true;
  SetFileName(name);
  SetModified(false);
}

// ---- registration ---------------------------------------------------------------------

void RegisterDesignerForm(TvrEditorRegistration& registration) {
  TvrDesignerClass cls;
  // A password-protected report opens for design only with its password;
  // without it no window is made.
  cls.CreateDesigner = [](bool flag) -> std::unique_ptr<TvrReportDesigner> {
    // With no current report there is no password to ask for, and the window is made. A refused
    // password gives a null result, which the caller has to expect.
    if (TvrReport* report = Engine().CurReport; report && !AskReportPassword(*report)) return nullptr;
    auto form = std::make_unique<TDesignerForm>(flag);
    form->SetSaveTarget(DesignerSaveTarget(Engine().CurReport));
    return form;
  };
  cls.CreateParented = [](TvrHostControl& parent) -> std::unique_ptr<TvrReportDesigner> {
    if (TvrReport* report = Engine().CurReport; report && !AskReportPassword(*report)) return nullptr;
    auto* host = dynamic_cast<TQtHostControl*>(&parent);
    // A window inside a host is bound to the report from the start. A host that is not a
    // TQtHostControl has no widget to offer, and the window is then made without a parent.
    auto form = std::make_unique<TDesignerForm>(true, host ? host->Widget : nullptr);
    form->SetSaveTarget(DesignerSaveTarget(Engine().CurReport));
    if (host && host->Widget) {
      form->setGeometry(host->Widget->rect());
      // A layout the host already has is kept and used; one is made only if there is none. It is
      // what makes the designer follow the host's size from then on.
      if (!host->Widget->layout()) new QVBoxLayout(host->Widget);
      host->Widget->layout()->setContentsMargins(0, 0, 0, 0);
      host->Widget->layout()->addWidget(form.get());
    }
    return form;
  };
  registration.SetDesignerClass(std::move(cls));
  TDesignerForm::RegisterWindowEditors(registration);
}

// ---- what the surface and the dialogs use ----

TDesignerForm* CurDesignerForm() { return dynamic_cast<TDesignerForm*>(Engine().CurDesigner); }

// Returns a copy of the tool and grid state at this moment. A later press of a button does not
// show in it, so the page has to ask again for each action.
TDesignerToolState TDesignerForm::Tools() const {
  TDesignerToolState t;
  // As long as there is no select button, selecting counts as the current tool.
  t.SelectTool = !OB1 || OB1->Down();
  t.LineTool = OB6 && OB6->Down();
  t.BandTool = OB3 && OB3->Down();
  if (Panel4)
    for (QObject* child : Panel4->children())
      if (auto* b = dynamic_cast<TvrTBButton*>(child); b && b->GroupIndex() == 1 && b->Down()) {
        // The select button is in group 1 too, so AnyToolDown with a ToolTag of -1 still means
        // selecting; add-in kinds give 10 and up. One button of the group is down at most, so the
        // search can stop here.
        t.AnyToolDown = true;
        t.ToolTag = b->property("Tag").toInt();
        break;
      }
  t.GridStepX = GridStepX;
  t.GridStepY = GridStepY;
  t.ShowGrid = ShowGrid;
  t.GridAlign = GridAlign;
  t.Units = Units;
  t.EditAfterInsert = EditAfterInsert;
  t.ShowContentsWhileMoving = ShowContentsWhileMoving;
  t.UnlimitedHeight = UnlimitedHeight;
  return t;
}

// Any tool other than Select presses OB2, the button that inserts a text rectangle.
void TDesignerForm::PressTool(TDesignerTool tool) { PressButton(tool == TDesignerTool::Select ? OB1 : OB2); }

void TDesignerForm::SetRulerHairLines(int x, int y) {
  if (RsRulerTop) RsRulerTop->SetHairLinePos(x);
  if (RsRulerLeft) RsRulerLeft->SetHairLinePos(y);
}

QWidget* TDesignerForm::PageSurface() const { return PageView; }

void TDesignerForm::ToggleSelectionHandles() {
  if (PageView) PageView->DrawSelectionMarks(1);
}

void TDesignerForm::UpdateStatusBox() {
  if (PBox1) PBox1->update();
}

void TDesignerForm::PopupObjectMenu(const QPoint& globalPos) {
  if (Popup1) Popup1->popup(globalPos);
}

void TDesignerForm::CloseByHost() {
  // Set before close(), because FormCloseQuery reads it during that call to leave Cancel out of
  // its question.
  HostCloses = true;
  close();
}

}  // namespace vr
