// The SQL tools of the designer program under a real X server with a real
// mouse and keyboard: the main window with the design libraries of the
// build, a copy of the sample project. xdotool presses and types as a person
// would, and the X server delivers the events:
// - the builder embedded in the data-source design page: a table window
//   with a long alias is placed, and its title bar's menu button and then
//   the menu's "关于..." are pressed;
// - the stored-procedure editor over the PostgreSQL test server
//   (scripts/postgres-test-server; VESSA_TEST_PG holds its connection
//   string, and the case skips, saying so, without it): a value is typed
//   into the value editor and Enter pressed.
// The program runs itself under Xvfb, with the openbox window manager, when
// it is not started on an X display (designer/tests/x/XSession.h).
#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "design-forms/builder/TqoCaptionBarButtons.h"
#include "designer-app/tests/CommandsCase.h"
#include "designer/tests/x/XSession.h"
#include "foundation/TOstraDataBase.h"

using namespace vr;
using namespace vr::testing;

namespace {

void ClickAt(const QPoint& global) {
  XDo({"mousemove", "--sync", QString::number(global.x()), QString::number(global.y()), "click", "1"});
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
  AddDrawnSource("Drawn");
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

// The procedure editor, opened by the main window's edit command on a
// stored-procedure source: a value typed into the value editor and Enter
// pressed store the value, and nothing else happens (no button of the
// dialog, such as the catalogue menu's, is pressed by it).
class ProcedureRealKeys : public CommandsCase {};

TEST_F(ProcedureRealKeys, EnterInTheValueEditorOnlyStoresTheValue) {
  const char* pg = std::getenv("VESSA_TEST_PG");
  if (!pg || !*pg) GTEST_SKIP() << "VESSA_TEST_PG is not set: start scripts/postgres-test-server to run this case";
  OpenSample();
  TDataBaseXmlInfo info;
  info.DataBaseName = "pg";
  info.DisplayName = "pg";
  info.ConnectionStr = pg;
  List().SaveDataBaseInfo(info, false);
  TOstraDataBase* server = List().FindDataBase(Variant(AnsiString("pg")));
  ASSERT_NE(server, nullptr);
  // A routine of this process's own: test processes may share the server.
  const AnsiString routine = "vessa_enter_" + IntToStr(::getpid());
  server->Execute("create or replace function " + routine +
                  "(code integer, note varchar) returns integer language sql as 'select 1'");
  TXmlDataSourceRecord rec;
  InitDataSourceRecord(rec);
  rec.SourceName = rec.SourceInstanceName = rec.DisplayName = "Proc";
  rec.Type = dstStoredProc;
  rec.UseDataBase = "pg";
  Form->Project().AddDataSourceNode(rec);
  Form->setGeometry(20, 20, 900, 640);
  Form->show();
  ASSERT_TRUE(WaitFor([&] { return Form->windowHandle() && Form->windowHandle()->isExposed(); }))
      << "the main window was not shown within 20 s";
  SelectSource("Proc");

  bool shown = false, menuOpened = false;
  std::vector<std::string> rows;
  WhenNamed("ProcedureParamForm", [&](QWidget& d) {
    shown = true;
    auto* list = d.findChild<QListWidget*>("ProcedureList");
    const auto found = list->findItems(QString::fromStdString(routine), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    list->setCurrentItem(found.first());
    emit list->itemDoubleClicked(found.first());
    auto* params = d.findChild<QTreeWidget*>("ParamList");
    ASSERT_EQ(params->topLevelItemCount(), 3);
    auto* edit = d.findChild<QLineEdit*>("ValueEdit");
    ASSERT_TRUE(WaitFor([&] { return d.isVisible() && params->isVisible(); })) << "the dialog was not shown within 20 s";
    // A menu opened by a key would block its event: it is closed, and noted.
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [&menuOpened] {
      if (QWidget* popup = QApplication::activePopupWidget()) {
        menuOpened = true;
        popup->close();
      }
    });
    guard.start(20);
    // The row clicked by its name: the value editor comes over its value.
    const QRect name = params->visualItemRect(params->topLevelItem(1));
    ClickAt(params->viewport()->mapToGlobal(QPoint(name.left() + 20, name.center().y())));
    ASSERT_TRUE(WaitFor([&] { return params->currentItem() == params->topLevelItem(1) && edit->isVisible(); }))
        << "the click chose no row within 20 s";
    // Enter there, in the list, then in the value editor with a typed value.
    const QWidget* focused = QApplication::focusWidget();
    XDo({"key", "Return"});
    EXPECT_TRUE(WaitFor([&] { return QApplication::focusWidget() == focused; }));
    ClickAt(edit->mapToGlobal(edit->rect().center()));
    ASSERT_TRUE(WaitFor([&] { return edit->hasFocus(); })) << "the value editor took no focus within 20 s";
    XDo({"type", "--delay", "30", "7"});
    ASSERT_TRUE(WaitFor([&] { return edit->text() == "7"; })) << "the typed value did not arrive within 20 s";
    XDo({"key", "Return"});
    EXPECT_TRUE(WaitFor([&] { return params->topLevelItem(1) && params->topLevelItem(1)->text(3) == "7"; }))
        << "Enter did not store the value within 20 s";
    guard.stop();
    for (int i = 0; i < params->topLevelItemCount(); ++i)
      rows.push_back(params->topLevelItem(i)->text(0).toStdString() + "=" + params->topLevelItem(i)->text(3).toStdString());
    EXPECT_TRUE(d.isVisible());
    d.findChild<QPushButton*>("SaveButton")->click();
  });
  Form->EditSQLExecute();
  server->Execute("drop function if exists " + routine);
  EXPECT_TRUE(shown);
  EXPECT_FALSE(menuOpened);
  EXPECT_EQ(rows, (std::vector<std::string>{"Return_CURSOR=", "code=7", "note="}));
  TXmlDataSourceRecord stored;
  ReadDataSourceNode(Form->Project().FindDataSourceNode("Proc"), stored);
  ASSERT_EQ(stored.DataParams.size(), 3u);
  EXPECT_EQ(stored.DataParams[1].Value, "7");
}

}  // namespace

// Under Xvfb with a window manager unless started on an X display.
int main(int argc, char** argv) { return RunTestsInXSession(argc, argv); }
