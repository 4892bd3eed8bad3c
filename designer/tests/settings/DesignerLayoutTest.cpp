// The designer window's bars and positions through the tool-bar set's own
// keys: a window of real docks and bars saved and a new one restored, the
// extra-tools bar's rules, and the window's and the inspector's positions.
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <memory>

#include "designer/window/TDesignerSettings.h"
#include "designer/tests/settings/SettingsTestSupport.h"
#include "output/forms/TvrDock.h"
#include "output/forms/TvrToolBar.h"

namespace vr::testing {
namespace {

// A window with the designer's docks and bars: Panel1 .. Panel5 with two
// buttons each in the top dock, Panel6 (the extra tools) with `tools`.
struct TWindow {
  explicit TWindow(int tools) {
    Form = std::make_unique<QWidget>();
    Form->setObjectName("DesignerForm");
    Form->setGeometry(40, 30, 900, 600);
    const TvrAlign aligns[4] = {TvrAlign::Top, TvrAlign::Left, TvrAlign::Bottom, TvrAlign::Right};
    for (int i = 0; i < 4; ++i) {
      Layout.Docks[i] = new TvrDock(Form.get(), aligns[i]);
      Layout.Docks[i]->setObjectName(QString("OstraDock%1").arg(i + 1));
    }
    AlignDocks(Form.get());
    for (int i = 0; i < 6; ++i) {
      auto* bar = new TvrToolBar(Form.get());
      bar->setObjectName(QString("Panel%1").arg(i + 1));
      const int buttons = i == 5 ? tools : 2;
      for (int b = 0; b < buttons; ++b) new TvrTBButton(bar);
      bar->AddToDock(Layout.Docks[0]);
      Layout.Bars[i] = bar;
    }
    Inspector = std::make_unique<QWidget>();
    Inspector->setObjectName("InspForm");
    Inspector->setGeometry(700, 100, 220, 400);
    Layout.Window = Form.get();
    Layout.Inspector = Inspector.get();
    Form->show();
  }
  TvrToolBar* Bar(int n) const { return Layout.Bars[n - 1]; }
  std::unique_ptr<QWidget> Form, Inspector;
  TDesignerLayout Layout;
};

using Layout = FreshRegistry;

TEST_F(Layout, TheNextWindowFindsTheBarsAsTheLastOneLeftThem) {
  {
    TWindow w(2);
    w.Bar(3)->SetShown(false);
    w.Bar(4)->FloatAt(300, 200);
    w.Bar(4)->SetShown(true);  // a bar floated by a call waits to be shown
    w.Form->setGeometry(60, 50, 600, 400);  // within the screen, which a restored window keeps to
    TDesignerSettings::SaveLayout(w.Layout, true);
    // Saving hides every bar.
    for (TvrToolBar* bar : w.Layout.Bars) EXPECT_FALSE(bar->IsShown()) << bar->objectName().toStdString();
  }
  EXPECT_EQ(Stored("ToolBar\\Panel4", "isFloat"), "1");
  EXPECT_EQ(Stored("ToolBar\\Panel4", "isVisible"), "1");
  TWindow next(2);
  TDesignerSettings::RestoreLayout(next.Layout);
  EXPECT_TRUE(next.Bar(1)->IsShown());
  EXPECT_TRUE(next.Bar(2)->IsShown());
  EXPECT_FALSE(next.Bar(3)->IsShown());
  ASSERT_TRUE(next.Bar(4)->IsFloat());
  EXPECT_TRUE(next.Bar(4)->IsShown());
  EXPECT_TRUE(next.Bar(6)->IsShown());
  EXPECT_EQ(next.Form->geometry(), QRect(60, 50, 600, 400));
  EXPECT_EQ(Stored("Form\\InspForm", "XPosition"), "700");
}

TEST_F(Layout, TheExtraToolsBarIsKeptOnlyForAReportAndHiddenWhenEmpty) {
  {
    TWindow w(2);
    TDesignerSettings::SaveLayout(w.Layout, false);
  }
  EXPECT_EQ(Stored("ToolBar\\Panel6", "isVisible"), "<absent>");
  EXPECT_EQ(Stored("ToolBar\\Panel1", "isVisible"), "1");
  {
    TWindow w(2);
    TDesignerSettings::SaveLayout(w.Layout, true);
  }
  EXPECT_EQ(Stored("ToolBar\\Panel6", "isVisible"), "1");

  // No tool on the bar: only its drag box, so it is hidden, whatever was
  // stored, and never smaller than 26 x 26.
  TWindow empty(0);
  empty.Bar(6)->resize(10, 12);
  TDesignerSettings::RestoreLayout(empty.Layout);
  EXPECT_FALSE(empty.Bar(6)->IsShown());
  EXPECT_GE(empty.Bar(6)->width(), 26);
  EXPECT_GE(empty.Bar(6)->height(), 26);
  EXPECT_TRUE(empty.Bar(1)->IsShown());
}

}  // namespace
}  // namespace vr::testing
