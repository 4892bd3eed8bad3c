// The Qt service is installed only where there is a screen.
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>

#include "platform/ui/QtDisplay.h"
#include "platform/ui/TQtUiService.h"

TEST(QtUiService, OffscreenProgramsKeepTheHeadlessService) {
  // One application object per process: reuse the one another test made.
  vr::ProcessApplication("test");
  EXPECT_FALSE(vr::InstallQtUiServiceWhenScreen());
  EXPECT_FALSE(vr::UiService().HasScreen());
}
