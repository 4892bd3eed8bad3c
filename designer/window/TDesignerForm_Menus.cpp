// The designer window's chrome: the tool-bar menu and the window commands
// that show or hide auxiliary windows, the ruler dialog, the status bar's
// object panel and the status box over its middle panel, and the menus that
// show the glyphs of the matching tool buttons.
//
// Menu items are actions whose icons are their paired buttons' glyphs, in
// the enabled and the disabled look, so a disabled item shows the disabled
// glyph; the menus' own style (TDesignerMenuStyle) does the rest.
#include <QtGui/QAction>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include <cmath>

#include "designer/window/DesignerWindowTexts.h"
#include "designer/window/TDesignerForm.h"
#include "designer/window/TDesignerMenuStyle.h"
#include "designer/host/TOstraRulerForm.h"
#include "designer/host/TRsRuler.h"
#include "designer/page/TvrDesigner.h"
#include "designer/page/TvrDesignerPage.h"
#include "designer/tools/TvrSnrForm.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrBandView.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrPage.h"
#include "engine/TvrPictureView.h"
#include "engine/TvrView.h"
#include "engine/ValueFormatting.h"
#include "output/forms/TvrDock.h"
#include "output/forms/TvrToolBar.h"
#include "platform/ui/QtText.h"

namespace vr {

// Places in the status box.
inline constexpr int kStatusPositionIconX = 2, kStatusSizeIconX = 92, kStatusPositionX = 20, kStatusSizeX = 110,
                     kStatusScaleX = 170, kStatusTextY = 1;
// Millimetres and inches in the status box: fixed, two decimals, held to
// four significant digits (scientific past 9999).
inline constexpr int kStatusDecimals = 2, kStatusPrecision = 4;

namespace {

QString Text(int id) { return ToQString(LoadLocaleStr(id)); }

// The status box's icons: 0 position, 1 size.
QImage StatusIcon(int index) {
  QImage img(16, 16, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setPen(QColor(0, 0, 128));
  if (index == 0) {
    p.drawLine(8, 1, 8, 14);
    p.drawLine(1, 8, 14, 8);
    p.drawEllipse(QPoint(8, 8), 3, 3);
  } else {
    p.drawRect(2, 4, 11, 8);
    p.drawLine(1, 14, 14, 14);
    p.drawLine(1, 13, 1, 15);
    p.drawLine(14, 13, 14, 15);
  }
  return img;
}

// The status box, a paint box over the status bar's middle panel.
class TStatusBox : public QWidget {
 public:
  TStatusBox(TDesignerForm* form, QWidget* parent) : QWidget(parent), form_(form) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    form_->PBox1Paint(p);
  }

 private:
  TDesignerForm* form_;
};

}  // namespace

// ---- set-up ---------------------------------------------------------------------------

void TDesignerForm::SetUpMenusAndStatus() {
  // The tool bars menu: check items tagged by what they show or hide.
  N37 = findChild<QMenu*>("N37");
  struct TPanItem {
    QAction** Item;
    const char* Name;
    int TextId, Tag;
  } pans[] = {{&Pan2, "Pan2", kTextStandardBarItem, 1},  {&Pan3, "Pan3", kTextTextBarItem, 2},
              {&Pan1, "Pan1", kTextRectangleBarItem, 0}, {&Pan4, "Pan4", kTextObjectBarItem, 3},
              {&Pan6, "Pan6", kTextAlignmentBarItem, 4}, {&Pan7, "Pan7", kTextToolboxItem, 6},
              {&Pan5, "Pan5", kTextInspectorItem, 5},    {&Pan8, "Pan8", kTextInsertDataField, 7}};
  for (const TPanItem& p : pans) {
    QAction* a = N37->addAction(Text(p.TextId));
    a->setObjectName(p.Name);
    a->setCheckable(true);
    a->setData(p.Tag);
    connect(a, &QAction::triggered, this, [this, a] { Pan2Click(a); });
    *p.Item = a;
  }
  connect(N37, &QMenu::aboutToShow, this, [this] { N37Click(); });
  connect(PopViewObj, &QAction::triggered, this, [this] { PopViewObjClick(); });
  connect(Search1, &QAction::triggered, this, [this] { Search1Click(); });
  vrSearchbtn->OnClick = [this](TvrSpeedButton*) { Search1Click(); };
  connect(N14, &QAction::triggered, this, [this] { N14Click(); });
  connect(MenuRuler, &QAction::triggered, this, [this] { MenuRulerClick(); });
  RsRulerTop->OnDblClick = [this] { RsRulerTopDblClick(); };
  RsRulerLeft->OnDblClick = [this] { RsRulerTopDblClick(); };
  connect(Popup1, &QMenu::aboutToShow, this, [this] {
    for (auto [item, button] : {std::pair{N2, CutB}, {N1, CopyB}, {N3, PstB}, {N16, SelAllB}})
      PairMenuItem(item, button);
  });
  for (QMenu* menu : {FileMenu, EditMenu, ToolMenu, MastMenu, N37, Popup1, Popup2}) menu->setStyle(TDesignerMenuStyle::Shared());

  SearchForm = new TvrSnrForm(this);

  // The status box over the middle panel.
  Panel7 = new QWidget(StatusPanels[1]);
  Panel7->setObjectName("Panel7");
  Panel7->setGeometry(2, 1, StatusPanels[1]->width() - 4, 16);
  PBox1 = new TStatusBox(this, Panel7);
  PBox1->setObjectName("PBox1");
  PBox1->setGeometry(0, 0, Panel7->width(), 16);
  // Small enough that each text keeps to its place in the box.
  QFont small = PBox1->font();
  small.setPixelSize(10);
  PBox1->setFont(small);
}

void TDesignerForm::ApplyWindowTexts() {
  // Components by name: the bars, buttons, boxes and menus are the window's
  // children, the menu items their menus' children; the pop-up panels are
  // the window's only once they were first opened.
  std::vector<QObject*> roots{this};
  for (QWidget* panel : {LinePanel, AngledLinePanel})
    if (panel && !isAncestorOf(panel)) roots.push_back(panel);
  for (const TDesignerText& t : DesignerWindowTexts()) {
    const AnsiString text = t.OwnText ? AnsiString(t.OwnText) : LoadLocaleStr(t.Id);
    const QString q = ToQString(text);
    QList<QObject*> named;
    for (QObject* root : roots) named += root->findChildren<QObject*>(QString::fromLatin1(t.Component));
    for (QObject* o : named) {
      if (auto* bar = dynamic_cast<TvrToolBar*>(o)) {
        if (t.Kind == dtCaption) bar->Caption = text;
      } else if (auto* button = dynamic_cast<TvrSpeedButton*>(o)) {
        if (t.Kind == dtCaption) button->SetCaption(text);
        else button->setToolTip(q);
      } else if (auto* menu = qobject_cast<QMenu*>(o)) {
        if (t.Kind == dtCaption) menu->setTitle(q);
      } else if (auto* action = qobject_cast<QAction*>(o)) {
        if (t.Kind == dtCaption) action->setText(q);
        else action->setToolTip(q);
      } else if (auto* widget = qobject_cast<QWidget*>(o)) {
        if (t.Kind == dtHint) widget->setToolTip(q);
      }
    }
  }
  // A button with a caption is as wide as its glyph and its caption need.
  FitCaptionButton(*ExitB);
  // The diagonal buttons show their captions: one below the other, each
  // as wide as the widest.
  int widest = 0;
  for (TvrSpeedButton* b : AngledButtons) widest = std::max(widest, CaptionButtonWidth(*b));
  for (size_t i = 0; i < AngledButtons.size(); ++i) {
    TvrSpeedButton& b = *AngledButtons[i];
    b.SetMargin(kPopupButtonMargin);
    b.setGeometry(2, 2 + kToolButtonSize * static_cast<int>(i), widest, kToolButtonSize);
  }
  if (AngledLinePanel)
    AngledLinePanel->resize(widest + 4, 4 + kToolButtonSize * static_cast<int>(AngledButtons.size()));
}

int TDesignerForm::CaptionButtonWidth(const TvrSpeedButton& button) const {
  const int glyph = button.Glyph().isNull() ? 0 : button.Glyph().width() + kCaptionSpacing;
  return kPopupButtonMargin * 2 + glyph + button.fontMetrics().horizontalAdvance(ToQString(button.Caption())) + 4;
}

void TDesignerForm::FitCaptionButton(TvrSpeedButton& button) {
  if (button.Caption().empty()) return;
  button.resize(std::max(kToolButtonSize, CaptionButtonWidth(button)), button.height());
  auto* bar = dynamic_cast<TvrToolBar*>(button.parentWidget());
  if (!bar || !bar->Dock()) return;
  bar->AdjustSize();
  bar->Dock()->AdjustBounds();
}

void TDesignerForm::PairMenuItem(QAction* item, TvrSpeedButton* button) {
  if (!item || !button) return;
  QIcon icon;
  for (bool enabled : {true, false}) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    button->DrawGlyph(p, 0, 0, enabled);
    p.end();
    icon.addPixmap(pm, enabled ? QIcon::Normal : QIcon::Disabled);
  }
  item->setIcon(icon);
  item->setIconVisibleInMenu(true);
  for (TvrMenuItemInfo& info : MenuInfos)
    if (info.Item == item) {
      info.Button = button;
      return;
    }
  MenuInfos.push_back({item, button});
}

void TDesignerForm::SetUpMenuGlyphs() {
  const std::pair<QAction*, TvrSpeedButton*> pairs[] = {
      {N39, FileBtn4}, {N46, UndoB}, {N48, RedoB}, {N11, CutB}, {N12, CopyB}, {N13, PstB}, {N28, SelAllB},
      {N29, PgB1},     {N30, PgB2},  {N32, ZB1},   {N33, ZB2},  {N41, PgB1},  {N43, PgB2}, {N44, PgB3}};
  for (auto [item, button] : pairs) PairMenuItem(item, button);
  // The i-th extra tool's item takes the i-th tool button of the extra bar.
  std::vector<TvrTBButton*> tools;
  for (QObject* child : Panel6->children())
    if (auto* b = dynamic_cast<TvrTBButton*>(child)) tools.push_back(b);
  const QList<QAction*> items = MastMenu->actions();
  for (int i = 0; i < items.size() && i < static_cast<int>(tools.size()); ++i) PairMenuItem(items[i], tools[i]);
}

// ---- window commands ----------------------------------------------------------------------

void TDesignerForm::N37Click() {
  Pan1->setChecked(Panel1->IsShown());
  Pan2->setChecked(Panel2->IsShown());
  Pan3->setChecked(Panel3->IsShown());
  Pan4->setChecked(Panel4->IsShown());
  Pan6->setChecked(Panel5->IsShown());
  Pan7->setChecked(Panel6->IsShown());
  Pan5->setChecked(IsInspectorVisible());
  Pan8->setChecked(FieldsToolWindow() != nullptr);
}

void TDesignerForm::Pan2Click(QAction* item) {
  // The item's check has been inverted by its trigger; it says what to do.
  const bool show = item->isChecked();
  TvrToolBar* bars[7] = {Panel1, Panel2, Panel3, Panel4, Panel5, nullptr, Panel6};
  const int tag = item->data().toInt();
  if (tag == 5) {
    SetInspectorVisible(show);
    return;
  }
  if (tag == 7) {
    ShowFieldsTool(show);
    return;
  }
  if (tag < 0 || tag > 6 || !bars[tag]) return;
  TvrToolBar* bar = bars[tag];
  if (bar->IsFloat()) {
    bar->SetShown(show);
    return;
  }
  bar->SetShown(show);
  if (TvrDock* dock = bar->Dock()) {
    if (show) bar->raise();
    dock->AdjustBounds();
  }
  LayoutContents();
}

void TDesignerForm::PopViewObjClick() { SetInspectorVisible(PopViewObj->isChecked()); }

void TDesignerForm::Search1Click() {
  if (!SearchForm) return;
  SearchForm->show();
  SearchForm->raise();
}

void TDesignerForm::RsRulerTopDblClick() {
  TRulerLook ruler = RsRulerTop->Look, corner = RsRulerCornerTop->Look;
  ruler.HairLineStyle = RsRulerTop->HairLineStyle;
  corner.ScaleDir = ruler.ScaleDir;
  const bool ok = RulerDialog ? RulerDialog(ruler, corner) : TOstraRulerForm::EditRulers(this, ruler, corner);
  if (!ok) return;
  // The corner takes the corner's values, both rulers the top one's; the
  // scale direction is the dialog's for both.
  corner.ScaleDir = ruler.ScaleDir;
  RsRulerCornerTop->SetLook(corner);
  RsRulerTop->SetLook(ruler);
  RsRulerLeft->SetLook(ruler);
}

// ---- the status display ---------------------------------------------------------------------

QString TDesignerForm::StatusObjectText() const {
  if (!Page || FSelectedCount != 1) return {};
  for (int i = 0; i < Page->ObjectList.Count(); ++i) {
    TvrView* v = Page->ObjectList[i];
    if (!v->Selected) continue;
    if (v->ObjectType == gtBand) {
      const int type = static_cast<TvrBandView*>(v)->GetBandType();
      const auto& names = EngineGlobals().BandNames;
      const AnsiString kind = type >= 0 && type < static_cast<int>(names.size()) ? names[type] : AnsiString();
      return ToQString(v->Name + ": " + kind);
    }
    if (v->Memo.Count() > 0) return ToQString(v->Name + ": " + v->Memo[0]);
    return ToQString(v->Name);
  }
  return {};
}

TDesignerForm::TStatusBoxTexts TDesignerForm::StatusBoxTexts() const {
  TStatusBoxTexts t;
  const bool selectTool = OB1 && OB1->Down();
  t.SizeIcon = !(FSelectedCount == 0 && selectTool);
  auto pair = [this](double a, double b) {
    if (Units == kUnitsPixels) return QString::number(std::lround(a)) + ";" + QString::number(std::lround(b));
    auto fixed = [this](double v) {
      return ToQString(FloatToStrFixed(PixelsToUnits(v), kStatusDecimals, '.', kStatusPrecision));
    };
    return fixed(a) + "; " + fixed(b);
  };
  std::vector<TvrView*> selected;
  if (Page)
    for (int i = 0; i < Page->ObjectList.Count(); ++i)
      if (Page->ObjectList[i]->Selected) selected.push_back(Page->ObjectList[i]);
  // The page's drag state; none without a page surface.
  static const TRect kNoFrame{};
  const TRect& dragFrame = PageView ? PageView->DragFrame() : kNoFrame;
  const TRect& startFrame = PageView ? PageView->StartFrame() : kNoFrame;
  const bool frameInStatus = PageView && PageView->FrameInStatus();
  const bool groupResize = PageView && PageView->MouseIsDown && PageView->GroupFrameValid() && FSelectedCount > 1 &&
                           PageView->Cursor != TvrCursor::Arrow && PageView->Cursor != TvrCursor::HSplit;
  if (groupResize && !selected.empty()) {
    int left = selected[0]->GetLeft(), top = selected[0]->GetTop();
    for (TvrView* v : selected) {
      left = std::min(left, v->GetLeft());
      top = std::min(top, v->GetTop());
    }
    t.Position = pair(left, top);
    const TRect& d = dragFrame;
    const TRect& s = startFrame;
    auto percent = [](int now, int start) { return start == 0 ? 0L : std::lround(now * 100.0 / start); };
    t.Scale = "% " + QString::number(percent(d.Width(), s.Width())) + "," + QString::number(percent(d.Height(), s.Height()));
    return t;
  }
  if (FSelectedCount == 1 || frameInStatus) {
    const TRect& d = dragFrame;
    if (frameInStatus) {
      t.Position = pair(d.Left, d.Top);
      t.Size = pair(d.Width(), d.Height());
    } else if (selected.size() == 1) {
      TvrView* v = selected[0];
      t.Position = pair(v->GetLeft(), v->GetTop());
      t.Size = pair(v->GetWidth(), v->GetHeight());
      if (auto* pic = dynamic_cast<TvrPictureView*>(v); pic && !pic->Picture.Empty() && pic->Picture.Width() > 0 &&
                                                         pic->Picture.Height() > 0) {
        t.Scale = "% " + QString::number(std::lround(v->GetWidth() * 100.0 / pic->Picture.Width())) + "," +
                  QString::number(std::lround(v->GetHeight() * 100.0 / pic->Picture.Height()));
      }
    }
    return t;
  }
  if (FSelectedCount == 0 && selectTool) t.Position = pair(dragFrame.Left, dragFrame.Top);
  return t;
}

void TDesignerForm::PaintDragFrameInStatus() {
  if (PageView) PageView->FrameInStatus() = true;
  if (PBox1) PBox1->repaint();
  if (PageView) PageView->FrameInStatus() = false;
}

void TDesignerForm::PBox1Paint(QPainter& canvas) {
  if (!PBox1) return;
  canvas.fillRect(PBox1->rect(), PBox1->palette().color(QPalette::Window));
  static const QImage position = StatusIcon(0), size = StatusIcon(1);
  const TStatusBoxTexts t = StatusBoxTexts();
  canvas.drawImage(kStatusPositionIconX, 0, position);
  if (t.SizeIcon) canvas.drawImage(kStatusSizeIconX, 0, size);
  canvas.setPen(PBox1->palette().color(QPalette::WindowText));
  const int baseline = kStatusTextY + canvas.fontMetrics().ascent();
  if (!t.Position.isEmpty()) canvas.drawText(kStatusPositionX, baseline, t.Position);
  if (!t.Size.isEmpty()) canvas.drawText(kStatusSizeX, baseline, t.Size);
  if (!t.Scale.isEmpty()) canvas.drawText(kStatusScaleX, baseline, t.Scale);
}

}  // namespace vr
