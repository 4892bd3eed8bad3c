// The Qt service is installed only where there is a screen.
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>

#include "platform/ui/TQtUiService.h"

TEST(QtUiService, OffscreenProgramsKeepTheHeadlessService) {
  static int argc = 1;
  static char name[] = "test";
  static char* argv[] = {name, nullptr};
  // One application object per process: reuse the one another test made.
  if (!QCoreApplication::instance()) new QApplication(argc, argv);
  EXPECT_FALSE(vr::InstallQtUiServiceWhenScreen());
  EXPECT_FALSE(vr::UiService().HasScreen());
}
