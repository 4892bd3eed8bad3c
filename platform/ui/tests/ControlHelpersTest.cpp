// Enabling controls and finding the control under a point.
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>

#include "platform/ui/ControlHelpers.h"
#include "platform/ui/QtDisplay.h"

namespace {
// Pins down the helpers' edge cases on small forms built in memory: null entries, colours, hidden
// and nested children, and exact borders.
QApplication& App() { return vr::ProcessApplication("test"); }
}  // namespace

TEST(ControlHelpers, EnableControlsSetsStateAndColours) {
  App();
  QWidget form;
  auto* label = new QLabel("Name", &form);
  auto* edit = new QLineEdit(&form);
  // The null entry must be skipped without harm.
  vr::EnableControls({label, edit, nullptr}, false);
  EXPECT_FALSE(label->isEnabled());
  EXPECT_FALSE(edit->isEnabled());
  EXPECT_EQ(edit->palette().color(QPalette::Base), edit->palette().color(QPalette::Active, QPalette::Button));
  vr::EnableControls({label, edit}, true);
  EXPECT_TRUE(label->isEnabled());
  EXPECT_TRUE(edit->isEnabled());
}

TEST(ControlHelpers, FindControlAtPointFindsTheInnermostVisibleChild) {
  App();
  // The form is never shown, so isVisible would be false for every child; the search has to go by
  // whether a child itself was hidden.
  QWidget form;
  form.resize(300, 200);
  auto* panel = new QWidget(&form);
  panel->setGeometry(10, 10, 100, 100);
  auto* inner = new QWidget(panel);
  inner->setGeometry(20, 20, 30, 30);
  auto* top = new QWidget(&form);
  top->setGeometry(200, 10, 50, 50);
  auto* hidden = new QWidget(&form);
  hidden->setGeometry(200, 10, 50, 50);
  hidden->hide();
  // In the panel this is (25, 25), within inner's 20 to 49.
  EXPECT_EQ(vr::FindControlAtPoint(&form, QPoint(35, 35)), inner);
  EXPECT_EQ(vr::FindControlAtPoint(&form, QPoint(15, 15)), nullptr);  // the container itself is not returned
  EXPECT_EQ(vr::FindControlAtPoint(&form, QPoint(210, 20)), top);     // the hidden one on top is skipped
  EXPECT_EQ(vr::FindControlAtPoint(&form, QPoint(250, 20)), nullptr);  // right edge excluded
  // 59 - 10 - 20 = 29, inner's last pixel; 60 gives 30, just outside, and leaves only the panel.
  EXPECT_EQ(vr::FindControlAtPoint(&form, QPoint(59, 59)), inner);
  EXPECT_EQ(vr::FindControlAtPoint(&form, QPoint(60, 60)), nullptr);
}
