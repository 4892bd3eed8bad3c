// The Qt service is installed only where there is a screen.
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>

#include "platform/ui/TQtUiService.h"

TEST(QtUiService, OffscreenProgramsKeepTheHeadlessService) {
  int argc = 1;
  char name[] = "test";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  EXPECT_FALSE(vr::InstallQtUiServiceWhenScreen());
  EXPECT_FALSE(vr::UiService().HasScreen());
}
