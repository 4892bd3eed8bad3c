// Docks and tool bars: the rows of a dock (closing empty ones, growing for a
// new one), moving a tool bar in its dock, tearing it off and dropping it
// onto another dock, sizing it to its children, and the placement of tool
// bars and forms in the registry.
#include <gtest/gtest.h>

#include <string>

#include <QApplication>
#include <QCursor>
#include <QPainter>
#include <QRubberBand>

#include "output/forms/FormPlacement.h"
#include "output/forms/TvrDock.h"
#include "output/forms/TvrFloatWindow.h"
#include "output/forms/TvrToolBar.h"
#include "output/forms/tests/FormsTestApp.h"
#include "platform/rtl/TIniFile.h"

namespace vr {
namespace {

class Docking : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::StartFormsTestApplication(); }
  // Each test gets a registry of its own and a shown form of 400 x 300.
  void SetUp() override {
    ASSERT_TRUE(testing::UseOwnSettingsFolder("dock"));
    form = std::make_unique<QWidget>();
    form->setObjectName("PreviewForm");
    form->setGeometry(100, 100, 400, 300);
    form->show();
  }
  void TearDown() override {
    // The floating tool bars' windows belong to the form.
    form.reset();
  }
  TvrDock* Dock(TvrAlign align, const char* name, int thickness) {
    auto* d = new TvrDock(form.get(), align);  // the form owns it
    d->setObjectName(name);
    if (d->Horizontal()) d->resize(form->width(), thickness);
    else d->resize(thickness, form->height());
    AlignDocks(form.get());
    return d;
  }
  // A tool bar of `w` x `h` placed by hand in the dock.
  static TvrToolBar* Bar(TvrDock* dock, int x, int y, int w, int h, const char* name = "Bar") {
    auto* b = new TvrToolBar(dock);
    b->setObjectName(name);
    b->setGeometry(x, y, w, h);
    b->show();
    return b;
  }
  std::unique_ptr<QWidget> form;
};

TEST_F(Docking, DockRowsCloseUpAndGrow) {
  struct BarAt {
    int x, y, w, h;
  };
  struct Case {
    const char* what;
    TvrAlign align;
    int thickness;
    std::vector<BarAt> bars;
    int expectThickness;
    std::vector<QPoint> expectAt;
  } cases[] = {
      {"top: an empty first row closes, the second moves up", TvrAlign::Top, 53, {{0, 26, 100, 26}, {120, 26, 80, 26}},
       27, {{0, 0}, {120, 0}}},
      {"top: a bar below the last row adds one", TvrAlign::Top, 27, {{0, 0, 100, 26}, {0, 26, 100, 26}}, 53,
       {{0, 0}, {0, 26}}},
      {"top: no bar at all", TvrAlign::Top, 53, {}, 1, {}},
      {"left: no bar at all", TvrAlign::Left, 53, {}, 1, {}},
      {"bottom: the row at the edge empty, the inner row stays", TvrAlign::Bottom, 53, {{0, 1, 100, 26}}, 27,
       {{0, 1}}},
      {"bottom: the inner row empty, the edge row moves in", TvrAlign::Bottom, 53, {{0, 27, 100, 26}}, 27, {{0, 1}}},
      {"bottom: a bar above the dock adds a row", TvrAlign::Bottom, 27, {{0, 1, 100, 26}, {0, -25, 100, 26}}, 53,
       {{0, 27}, {0, 1}}},
      {"left: an empty first column closes", TvrAlign::Left, 53, {{26, 0, 26, 100}}, 27, {{0, 0}}},
      {"right: a bar left of the dock adds a column", TvrAlign::Right, 27, {{1, 0, 26, 100}, {-25, 0, 26, 100}}, 53,
       {{27, 0}, {1, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TvrDock* dock = Dock(c.align, "Dock", c.thickness);
    std::vector<TvrToolBar*> bars;
    for (const auto& b : c.bars) bars.push_back(Bar(dock, b.x, b.y, b.w, b.h));
    const QRect before = dock->geometry();
    dock->AdjustBounds();
    EXPECT_EQ(dock->Horizontal() ? dock->height() : dock->width(), c.expectThickness);
    for (size_t i = 0; i < bars.size(); ++i) EXPECT_EQ(bars[i]->pos(), c.expectAt[i]) << i;
    // A bottom or right dock keeps its outer edge where the form has it.
    if (c.align == TvrAlign::Bottom) EXPECT_EQ(dock->geometry().bottom(), form->height() - 1);
    if (c.align == TvrAlign::Right) EXPECT_EQ(dock->geometry().right(), form->width() - 1);
    (void)before;
    delete dock;
  }
}

TEST_F(Docking, AddingToADockMakesANewRowAtItsFarEdge) {
  TvrDock* top = Dock(TvrAlign::Top, "TopDock", 1);
  TvrDock* bottom = Dock(TvrAlign::Bottom, "BottomDock", 1);
  auto* a = new TvrToolBar(form.get());
  auto* b = new TvrToolBar(form.get());
  auto* c = new TvrToolBar(form.get());
  a->AddToDock(top);
  EXPECT_EQ(top->height(), 27);
  EXPECT_EQ(a->pos(), QPoint(0, 0));
  b->AddToDock(top);
  EXPECT_EQ(top->height(), 53);
  EXPECT_EQ(b->pos(), QPoint(0, 26));
  c->AddToDock(bottom);
  EXPECT_EQ(bottom->height(), 27);
  EXPECT_EQ(c->pos(), QPoint(0, 1));
  EXPECT_EQ(bottom->geometry().bottom(), form->height() - 1);
  // The dock it left closes the row.
  b->DockTo(bottom, 0, 1 - b->height());
  EXPECT_EQ(top->height(), 27);
  EXPECT_EQ(bottom->height(), 53);
}

TEST_F(Docking, MovingInADock) {
  struct Case {
    const char* what;
    QPoint to;
    bool canFloat;
    bool result;
    QPoint expectAt;
    bool floats;
  } cases[] = {
      {"along the row", {50, 0}, true, true, {50, 0}, false},
      {"into the neighbour: stops at its edge", {150, 0}, true, true, {100, 0}, false},
      {"before the row's start", {-10, 0}, true, true, {0, 0}, false},
      {"past the start with floating off: refused, it stays docked", {-30, 0}, false, false, {0, 0}, false},
      {"past the start: torn off", {-30, 0}, true, true, {0, 0}, true},
      {"past the dock's end against the neighbour: never settles", {250, 0}, true, false, {0, 0}, false},
      {"into a new row below: the dock grows", {0, 26}, true, true, {0, 26}, false},
      {"above the top edge, the dock not growing: torn off", {0, -26}, true, true, {0, 0}, true},
  };
  form->resize(300, 300);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TvrDock* dock = Dock(TvrAlign::Top, "TopDock", 27);
    TvrToolBar* a = Bar(dock, 0, 0, 100, 26, "A");
    Bar(dock, 200, 0, 80, 26, "B");
    a->CanFloat = c.canFloat;
    EXPECT_EQ(a->MoveInDock(c.to.x(), c.to.y()), c.result);
    EXPECT_EQ(a->IsFloat(), c.floats);
    if (c.floats) {
      ASSERT_TRUE(a->GetFloatWindow());
      EXPECT_TRUE(a->GetFloatWindow()->Dragging());  // the drag goes on in the float window
      EXPECT_EQ(a->GetFloatWindow()->DragRect().topLeft(), QCursor::pos());
      a->GetFloatWindow()->EndDrag();
      EXPECT_EQ(TvrToolBar::FloatingToolBars(), std::vector<TvrToolBar*>{a});
      EXPECT_EQ(dock->height(), 27);
    } else {
      EXPECT_EQ(a->pos(), c.expectAt);
      EXPECT_EQ(dock->height(), c.expectAt.y() == 26 ? 53 : 27);
    }
    delete a;
    delete dock;
    EXPECT_TRUE(TvrToolBar::FloatingToolBars().empty());
  }
}

TEST_F(Docking, DraggingStepsWholeRowsAcrossAndPixelsAlong) {
  TvrDock* dock = Dock(TvrAlign::Top, "TopDock", 27);
  TvrToolBar* a = Bar(dock, 0, 0, 100, 26, "A");
  Bar(dock, 200, 0, 80, 26, "B");  // keeps the first row open
  const QPoint start(300, 300);
  a->BeginDrag(start);
  a->DragTo(start + QPoint(7, 20));  // 20 is less than a row: no step down
  EXPECT_EQ(a->pos(), QPoint(7, 0));
  a->DragTo(start + QPoint(7, 30));
  EXPECT_EQ(a->pos(), QPoint(7, 26));
  EXPECT_EQ(dock->height(), 53);
  // Each step counts from where the last one in its direction began.
  a->DragTo(start + QPoint(7, 50));
  EXPECT_EQ(a->pos(), QPoint(7, 26));
  a->EndDrag();
  EXPECT_FALSE(a->Dragging());
}

TEST_F(Docking, AFloatingBarDropsOnlyOntoADockThatTakesIt) {
  TvrDock* top = Dock(TvrAlign::Top, "TopDock", 27);
  TvrDock* left = Dock(TvrAlign::Left, "LeftDock", 1);
  TvrToolBar* a = Bar(top, 0, 0, 100, 26, "A");
  new TvrTBButton(a);
  a->Orientation = toHorzOnly;
  // The float window's client takes the bar without its drag box.
  const QSize docked = a->size();
  a->FloatAt(200, 200);
  ASSERT_TRUE(a->IsFloat());
  EXPECT_FALSE(a->DragBox()->isVisibleTo(a));
  EXPECT_EQ(top->height(), 1);  // its row closed
  EXPECT_EQ(a->GetFloatWindow()->Client()->size(), QSize(docked.width() - kDragBoxSize, docked.height()));
  EXPECT_FALSE(a->DockAtPoint(form.get(), QPoint(0, 150)));  // the left dock: a horizontal-only bar
  EXPECT_FALSE(a->DockAtPoint(form.get(), QPoint(200, 150)));  // no dock there
  EXPECT_TRUE(a->IsFloat());
  a->Orientation = toVertOnly;
  EXPECT_FALSE(a->DockAtPoint(form.get(), QPoint(390, 0)));
  EXPECT_TRUE(a->DockAtPoint(form.get(), QPoint(0, 150)));
  EXPECT_FALSE(a->IsFloat());
  EXPECT_EQ(a->Dock(), left);
  EXPECT_TRUE(a->Dragging());
  EXPECT_TRUE(a->Vertical());
  EXPECT_GT(a->height(), a->width());  // turned upright
  EXPECT_EQ(left->width(), 27);
  a->EndDrag();
  QApplication::processEvents();  // the float window goes
  EXPECT_TRUE(TvrToolBar::FloatingToolBars().empty());
}

TEST_F(Docking, ATearOffDragShowsAFrameAndDocksOverADock) {
  TvrDock* top = Dock(TvrAlign::Top, "TopDock", 27);
  TvrToolBar* a = Bar(top, 0, 0, 100, 26, "A");
  a->FloatAt(150, 250);
  TvrFloatWindow* w = a->GetFloatWindow();
  w->show();
  w->BeginDrag(QPoint(300, 350));
  ASSERT_TRUE(w->DragFrame());
  EXPECT_TRUE(w->DragFrame()->isVisible());
  w->DragTo(QPoint(320, 360));
  EXPECT_EQ(w->DragFrame()->geometry().topLeft(), QPoint(320, 360));
  w->EndDrag();
  EXPECT_FALSE(w->DragFrame()->isVisible());
  EXPECT_EQ(w->pos(), QPoint(320, 360));
  // Over the top dock (form at 100, 100) it docks there.
  w->BeginDrag(QPoint(320, 360));
  w->DragTo(form->mapToGlobal(QPoint(40, 0)));
  EXPECT_FALSE(a->IsFloat());
  EXPECT_EQ(a->Dock(), top);
  EXPECT_EQ(a->pos(), QPoint(40, 0));
  a->EndDrag();
}

TEST_F(Docking, ChildrenFollowTheBarsDirection) {
  TvrDock* top = Dock(TvrAlign::Top, "TopDock", 1);
  TvrDock* left = Dock(TvrAlign::Left, "LeftDock", 1);
  auto* a = new TvrToolBar(form.get());
  a->AddToDock(top);
  std::vector<QWidget*> kids;
  for (int i = 0; i < 3; ++i) {
    auto* b = new TvrTBButton(a);
    b->resize(23, 22);
    kids.push_back(b);
  }
  kids.push_back(new TvrTBSeparator(a));
  for (QWidget* k : kids) EXPECT_EQ(AlignOf(k), TvrAlign::Left);
  a->AdjustSize();
  // The drag box, three buttons and the separator side by side.
  EXPECT_EQ(a->width(), kDragBoxSize + 3 * 23 + 8 + 4);
  EXPECT_EQ(kids[0]->geometry(), QRect(1 + kDragBoxSize, 1, 23, 24));
  a->DockTo(left, 0, 0);
  for (QWidget* k : kids) EXPECT_EQ(AlignOf(k), TvrAlign::Top);
  a->AdjustSize();
  // The buttons and the separator keep the height the horizontal bar gave
  // them (its inside, 24).
  EXPECT_EQ(a->height(), kDragBoxSize + 4 * 24 + 4);
  EXPECT_EQ(a->width(), kToolBarHeight);
  EXPECT_EQ(kids[0]->geometry().topLeft(), QPoint(1, 1 + kDragBoxSize));
  // One put on a bar that stands in a left dock aligns itself top.
  EXPECT_EQ(AlignOf(new TvrTBPanel(a)), TvrAlign::Top);
}

TEST_F(Docking, ToolBarPlacementIsSavedAndRestored) {
  TvrDock* top = Dock(TvrAlign::Top, "TopDock", 1);
  TvrDock* bottom = Dock(TvrAlign::Bottom, "BottomDock", 1);
  auto* a = new TvrToolBar(form.get());
  a->setObjectName("StandardBar");
  TvrTBButton* first = nullptr;
  for (int i = 0; i < 2; ++i) {
    auto* b = new TvrTBButton(a);
    if (!first) first = b;
  }
  a->AddToDock(top);

  // No stored key: where it was, docked and shown, sized to its children.
  a->RestoreState();
  EXPECT_EQ(a->Dock(), top);
  EXPECT_TRUE(a->IsShown());
  EXPECT_EQ(a->width(), kDragBoxSize + 2 * first->width() + 4);

  a->DockTo(bottom, 30, 1);
  a->SaveState();
  TIniFile ini(TRegistry::FileName());
  const char* section = "Software\\VessaReports\\ToolBar\\StandardBar";
  EXPECT_EQ(ini.ReadString(section, "isFloat", "?"), "0");
  EXPECT_EQ(ini.ReadString(section, "isVisible", "?"), "1");
  EXPECT_EQ(ini.ReadString(section, "XPosition", "?"), "30");
  EXPECT_EQ(ini.ReadString(section, "YPosition", "?"), "1");
  EXPECT_EQ(ini.ReadString(section, "DockName", "?"), "BottomDock");
  a->DockTo(top, 0, 0);
  a->RestoreState();
  EXPECT_EQ(a->Dock(), bottom);
  EXPECT_EQ(a->pos(), QPoint(30, 1));
  EXPECT_TRUE(a->IsShown());

  a->FloatAt(222, 111);
  a->SetShown(false);
  a->SaveState();
  a->DockTo(top, 0, 0);
  a->RestoreState();
  ASSERT_TRUE(a->IsFloat());
  EXPECT_EQ(a->GetFloatWindow()->pos(), QPoint(222, 111));
  EXPECT_FALSE(a->IsShown());
  EXPECT_FALSE(ini.ValueExists(section, "Maximized"));
}

TEST_F(Docking, FormPlacementIsSavedAndRestored) {
  form->setGeometry(10, 20, 300, 200);
  SaveFormPosition(*form);
  TIniFile ini(TRegistry::FileName());
  const char* section = "Software\\VessaReports\\Form\\PreviewForm";
  // A window's place is its frame's (the platform's frame margins before
  // the client), its size its client's.
  const QPoint frame = form->frameGeometry().topLeft();
  const std::string x = std::to_string(frame.x()), y = std::to_string(frame.y());
  for (auto [name, value] : {std::pair{"XPosition", x.c_str()}, {"YPosition", y.c_str()}, {"Width", "300"},
                             {"Height", "200"}, {"Maximized", "0"}})
    EXPECT_EQ(ini.ReadString(section, name, "?"), value) << name;
  form->setGeometry(50, 60, 500, 400);
  form->setWindowState(Qt::WindowMaximized);
  RestoreFormPosition(*form);
  EXPECT_FALSE(form->windowState() & Qt::WindowMaximized);
  EXPECT_EQ(form->geometry(), QRect(10, 20, 300, 200));
  // A stored "1" leaves the state as the form has it.
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(section, false));
    reg.WriteString("Maximized", "1");
  }
  QWidget maximized;
  maximized.setObjectName("PreviewForm");
  maximized.setWindowState(Qt::WindowMaximized);
  RestoreFormPosition(maximized);
  EXPECT_TRUE(maximized.windowState() & Qt::WindowMaximized);
  // A form never saved keeps its bounds.
  QWidget other;
  other.setObjectName("NeverSaved");
  other.setGeometry(5, 6, 70, 80);
  RestoreFormPosition(other);
  EXPECT_EQ(other.geometry(), QRect(5, 6, 70, 80));
}

TEST_F(Docking, PictureOfDocksAndAFloatingBar) {
  form->resize(420, 240);
  TvrDock* top = Dock(TvrAlign::Top, "TopDock", 1);
  TvrDock* left = Dock(TvrAlign::Left, "LeftDock", 1);
  auto glyph = [](QColor ink) {
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(kInitialTransparentColor);
    QPainter(&img).fillRect(3, 3, 10, 10, ink);
    return img;
  };
  auto bar = [&](TvrDock* dock, int buttons, QColor ink) {
    auto* b = new TvrToolBar(form.get());
    b->AddToDock(dock);
    for (int i = 0; i < buttons; ++i) {
      if (i == 2) new TvrTBSeparator(b);
      auto* button = new TvrTBButton(b);
      button->resize(23, 22);
      button->SetGlyph(glyph(ink));
    }
    b->AdjustSize();
    return b;
  };
  bar(top, 5, QColor(200, 0, 0));
  TvrToolBar* second = bar(top, 3, QColor(0, 0, 200));
  second->MoveInDock(160, 0);
  bar(left, 4, QColor(0, 140, 0));
  TvrToolBar* floating = bar(top, 3, QColor(160, 0, 160));
  floating->Caption = "Format";
  floating->FloatAt(form->x() + 200, form->y() + 120);
  floating->SetShown(true);
  TvrFloatWindow* w = floating->GetFloatWindow();
  w->BeginDrag(QPoint(form->x() + 230, form->y() + 170));
  QApplication::processEvents();
  QImage shot(form->size(), QImage::Format_RGB32);
  shot.fill(Qt::white);
  {
    QPainter p(&shot);
    p.drawPixmap(0, 0, form->grab());
    p.drawPixmap(w->pos() - form->pos(), w->grab());
    // The rubber band where the window would go.
    p.setPen(QPen(Qt::black, 1, Qt::DashLine));
    p.drawRect(w->DragRect().translated(-form->pos()).adjusted(0, 0, -1, -1));
  }
  w->EndDrag();
  const QString path = QString(VESSA_BINARY_DIR) + "/tool_bars.png";
  ASSERT_TRUE(shot.scaled(shot.size() * 2).save(path));
}

}  // namespace
}  // namespace vr
