// The designer program's name, help and close, in the real main window
// with the design libraries of the build: the About window and every
// window without a caption of its own take the string table's title (not
// the program's file name); the Help command opens the help page that
// ships beside the program, and without the page it stays disabled and
// says why; closing with no project open still tells the plug-ins that the
// project closed, with no folder.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

#include <filesystem>
#include <string>

#include "designer-app/TfrmAbout.h"
#include "designer-app/tests/CommandsCase.h"
#include "engine/TOstraLocalize.h"
#include "platform/rtl/ShellOpen.h"

using namespace vr;
using namespace vr::testing;

namespace {

class TitleHelpAndClose : public CommandsCase {
 protected:
  // The help page the build places beside the program.
  static fs::path BuiltHelpPage() { return fs::path(VESSA_DESIGNER_PROGRAM).parent_path() / "VessaDesigner.html"; }
  QAction* Action(const char* name) {
    auto* a = Window().findChild<QAction*>(name);
    EXPECT_NE(a, nullptr) << name;
    return a;
  }
};

TEST_F(TitleHelpAndClose, TheAboutWindowAndUncaptionedWindowsShowTheStringTableTitle) {
  TfOstraReportProForm& w = Window();
  const QString title = ToQString(LoadLocaleStr(kProductTitleText));
  ASSERT_FALSE(title.isEmpty());
  EXPECT_EQ(ToQString(w.CaptionTitle()), title);
  EXPECT_EQ(QCoreApplication::applicationName(), title);
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), title);
  QString caption, name;
  WhenShown<TfrmAbout>([&](TfrmAbout& about) {
    caption = about.windowTitle();
    about.OkButton->click();
  });
  QAction* a = Action("AboutAction");
  ASSERT_TRUE(a);
  a->trigger();
  EXPECT_EQ(caption, U8("关于 ") + title + "...");
  EXPECT_EQ(caption.indexOf("VessaDesigner"), -1) << caption.toStdString();
}

TEST_F(TitleHelpAndClose, HelpOpensThePageBesideTheProgram) {
  // The build ships the page in the program's folder; the case's program
  // folder gets it as an installation does.
  ASSERT_TRUE(fs::exists(BuiltHelpPage())) << BuiltHelpPage();
  fs::copy_file(BuiltHelpPage(), Case.Folder / "VessaDesigner.html");
  const std::string page = ReadText(Case.Folder / "VessaDesigner.html");
  EXPECT_NE(page.find("<title>"), std::string::npos);
  EXPECT_NE(page.find("\xE5\xB8\xAE\xE5\x8A\xA9"), std::string::npos) << "the page is the help (帮助)";
  QAction* help = Action("HelpAction");
  ASSERT_TRUE(help);
  EXPECT_TRUE(help->isEnabled());
  // The desktop's opener is asked for the page; here it refuses, and the
  // program says where the page is.
  std::vector<AnsiString> asked;
  TShellOpenCheck previous = SetShellOpenCheck([&](const AnsiString& path) {
    asked.push_back(path);
    return false;
  });
  help->trigger();
  SetShellOpenCheck(previous);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(fs::path(asked[0].c_str()), Case.Folder / "VessaDesigner.html");
  ASSERT_EQ(Ui->Asked.size(), 1u);
  EXPECT_NE(Ui->Asked[0].Text.find((Case.Folder / "VessaDesigner.html").string()), std::string::npos)
      << Ui->Asked[0].Text;
  EXPECT_EQ(Ui->Asked[0].Caption, Window().CaptionTitle());
}

TEST_F(TitleHelpAndClose, WithoutThePageHelpIsDisabledAndSaysWhy) {
  QAction* help = Action("HelpAction");
  ASSERT_TRUE(help);
  EXPECT_FALSE(help->isEnabled());
  EXPECT_TRUE(help->toolTip().contains(QString::fromStdString((Case.Folder / "VessaDesigner.html").string())))
      << help->toolTip().toStdString();
  // Still in the Help menu, greyed.
  auto* menu = Window().findChild<QMenu*>("HelpMenu");
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->actions().contains(help));
  EXPECT_TRUE(menu->toolTipsVisible());
}

TEST_F(TitleHelpAndClose, ClosingWithNoProjectStillRaisesTheCloseCommand) {
  Case.AddPlugin({"Vessa_CloseProject", "Vessa_CloseDesigner"}, "");
  TfOstraReportProForm& w = Window();
  ASSERT_FALSE(w.Project().XmlParser);
  EXPECT_TRUE(w.close());
  EXPECT_TRUE(Ui->Asked.empty()) << "nothing to ask about";
  EXPECT_EQ(Case.PluginLog(), "Vessa_CloseProject ProjectPath=\nVessa_CloseDesigner\n");
}

}  // namespace
