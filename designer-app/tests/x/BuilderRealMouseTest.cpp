// The SQL query builder of the designer program under a real X server with
// a real mouse: the main window with the design libraries of the build, the
// builder embedded in its data-source design page, a copy of the sample
// project. A table window with a long alias is placed, and xdotool presses
// its title bar's menu button and then the menu's "关于..." as a person
// would; the X server delivers the events. The program runs itself under
// Xvfb when it is not started on an X display.
#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "design-forms/TqoCaptionBarButtons.h"
#include "designer-app/tests/CommandsCase.h"

using namespace vr;
using namespace vr::testing;

namespace {

// Runs xdotool and waits for it, the application's events flowing.
void XDo(const QStringList& args) {
  QProcess p;
  p.start("xdotool", args);
  while (p.state() != QProcess::NotRunning) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    p.waitForFinished(10);
  }
  QApplication::processEvents();
}

void ClickAt(const QPoint& global) {
  XDo({"mousemove", "--sync", QString::number(global.x()), QString::number(global.y()), "click", "1"});
}

// Lets events run until done says so, at most `bound` milliseconds.
bool WaitFor(const std::function<bool()>& done, int bound = 20000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > bound) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

class BuilderRealMouse : public CommandsCase {
 protected:
  void SetUp() override {
    BuilderInPage = true;
    CommandsCase::SetUp();
  }
};

TEST_F(BuilderRealMouse, TheMenuButtonOfALongAliasOpensTheTableWindowsMenu) {
  OpenSample();
  TXmlDataSourceRecord rec;
  InitDataSourceRecord(rec);
  rec.SourceName = rec.SourceInstanceName = rec.DisplayName = "Drawn";
  rec.Type = dstSql;
  rec.UseDataBase = kDefaultDataBaseName;
  rec.VisibleSQL = true;
  Form->Project().AddDataSourceNode(rec);
  Form->setGeometry(20, 20, 1100, 760);
  Form->show();
  ASSERT_TRUE(WaitFor([&] { return Form->isVisible() && Form->windowHandle() && Form->windowHandle()->isExposed(); }))
      << "the main window was not shown within 20 s";
  SelectSource("Drawn");
  Form->EditSQLExecute();
  auto* builder = dynamic_cast<QWidget*>(Globals->SqlBuilderForm);
  ASSERT_NE(builder, nullptr);
  auto* tables = builder->findChild<QListWidget*>("lsbTables");
  ASSERT_NE(tables, nullptr);
  const auto found = tables->findItems("order_lines", Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1);
  tables->setCurrentItem(found.first());
  emit tables->itemDoubleClicked(found.first());
  QWidget* window = nullptr;
  for (QWidget* w : builder->findChildren<QWidget*>("TableWindow"))
    if (!w->isHidden() && w->accessibleName() == "order_lines") window = w;
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(WaitFor([&] { return window->isVisible(); })) << "the table window was not shown within 20 s";
  auto* menu = window->findChild<QMenu*>("FPopupMenu");
  ASSERT_NE(menu, nullptr);

  // The menu button: the third from the right of the title bar, after the
  // close box and the roll-up button.
  const int fromRight = 1 + kCaptionFrame + kCaptionButtonWidth / 2 + 2 * kCaptionButtonWidth;
  ClickAt(window->mapToGlobal(QPoint(window->width() - fromRight, kCaptionHeight / 2)));
  ASSERT_TRUE(WaitFor([&] { return menu->isVisible(); }))
      << "the menu button of a window " << window->width() << " pixels wide opened no menu within 20 s";
  QApplication::primaryScreen()->grabWindow(0).save(
      QString::fromStdString((fs::path(VESSA_BINARY_DIR) / "designer-app" / "shots").string() +
                             "/x-builder-table-menu.png"));

  // "关于...", the menu's last command, by the mouse.
  QAction* about = menu->actions().last();
  const size_t asked = Ui->Asked.size();
  ClickAt(menu->mapToGlobal(menu->actionGeometry(about).center()));
  ASSERT_TRUE(WaitFor([&] { return Ui->Asked.size() > asked; })) << "关于... showed nothing within 20 s";
  EXPECT_NE(Ui->Asked.back().Text.find("order_lines"), std::string::npos) << Ui->Asked.back().Text;
  EXPECT_FALSE(menu->isVisible());
}

}  // namespace

// Under Xvfb unless started on an X display: the program starts itself
// again through xvfb-run with the X platform.
int main(int argc, char** argv) {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const bool onX = std::getenv("DISPLAY") && (!platform || std::string(platform) == "xcb");
  if (!onX && !std::getenv("VESSA_UNDER_XVFB")) {
    setenv("VESSA_UNDER_XVFB", "1", 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                               const_cast<char*>("-screen 0 1280x1024x24")};
    for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    execvp("xvfb-run", args.data());
    std::perror("xvfb-run");
    return 1;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
