// The plug-in manager over the in-tree test plug-in: commands answered across
// the C interface, the list's lookup rules, and libraries that must not load.
#include <gtest/gtest.h>

#include <stdlib.h>

#include "foundation/TOstraXMLParser2.h"
#include "foundation/TVessaPluginCommand.h"
#include "foundation/TVessaPluginManager.h"
#include "foundation/tests/PluginListFile.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/tests/ScopedEnvironment.h"

using namespace vr;

namespace {

// A program folder with the test plug-in in ext/, and a plug-in list to write.
struct TestProgram {
  TestProgram() {
    ForceDirectories(folder + "ext");
    ForceDirectories(root + "/outside");
    ForceDirectories(folder + "sub");
    std::string bytes = ReadFileBytes(VESSA_TEST_PLUGIN);
    for (const std::string& to : {folder + "ext/libtest.so", root + "/outside/libtest.so", folder + "sub/libtest.so"})
      WriteFileBytes(to, bytes);
  }

  // Writes the list: plugins as (name, file), processes as (command, plug-in, export).
  void WriteList(const std::vector<std::pair<std::string, std::string>>& plugins,
                 const std::vector<std::array<std::string, 3>>& processes) {
    vr::testing::WritePluginList(folder + kPluginListFile, plugins, processes);
  }

  const vr::testing::TTempFolder scratch{"/tmp/vessa-plugins-XXXXXX"};
  const std::string root = scratch.Path();
  const std::string folder = root + "/program/";
};

// Raises command with a ProjectName parameter and reads the answer.
std::unique_ptr<TVessaPluginCommand> Raise(TVessaPluginManager& manager, const char* command, const char* project = "Sales") {
  TVessaPluginCommand cmd;
  cmd.NewCommand();
  cmd.SetParam("ProjectName", project);
  AnsiString answerText = "stale";
  manager.ExecuteCommand(command, cmd.SaveToText(true), answerText);
  auto answer = std::make_unique<TVessaPluginCommand>();
  answer->LoadFromText(answerText, true);
  return answer;
}

}  // namespace

TEST(PluginManager, PluginAnswersCommands) {
  TestProgram program;
  program.WriteList({{"Test", "ext\\libtest.so"}},
                    {{"VESSA_OPENPROJECT", "test", "Vessa_OpenProject"}, {"Vessa_Quiet", "Test", "Vessa_Silent"},
                     {"Vessa_WrongCase", "Test", "vessa_openproject"}, {"Vessa_Nobody", "Other", "Vessa_OpenProject"}});
  TVessaPluginManager manager;
  manager.MainWindowHandle = reinterpret_cast<void*>(0x1234);
  manager.LoadFromFile(program.folder, "\\ext\\VessaReportsPlugins.xml");
  ASSERT_EQ(manager.PluginCount(), 1);
  EXPECT_TRUE(manager.Plugins(0)->Loaded);

  EXPECT_TRUE(manager.HasCommand("Vessa_OpenProject"));  // command names without regard to case
  auto answerDoc = Raise(manager, "Vessa_OpenProject", "\xCF\xFA\xCA\xDB");
  TVessaPluginCommand& answer = *answerDoc;
  EXPECT_EQ(answer.Document()->GetAttribute("CommandResult"), "True");
  EXPECT_EQ(answer.GetParam("ProjectName").AsString(), "\xCF\xFA\xCA\xDB");
  EXPECT_TRUE(answer.GetParam("HadText").AsBoolean());
  EXPECT_EQ(answer.GetParam("MainWindow").AsInteger(), 0x1234);
  EXPECT_EQ(answer.GetParam("Inits").AsInteger(), 1);
  // The first answer was released through the plug-in's own export.
  EXPECT_EQ(Raise(manager, "Vessa_OpenProject")->GetParam("Released").AsInteger(), 1);

  // An empty command text reaches the export as a null pointer.
  AnsiString text;
  manager.ExecuteCommand("Vessa_OpenProject", "", text);
  TVessaPluginCommand bare;
  bare.LoadFromText(text, true);
  EXPECT_FALSE(bare.GetParam("HadText").AsBoolean());

  // An export that stores nothing, one named in another case, a plug-in not
  // in the list and an unmapped command: empty answers, every GetParam 0.
  EXPECT_TRUE(manager.HasCommand("Vessa_Quiet"));
  for (const char* command : {"Vessa_Quiet", "Vessa_WrongCase", "Vessa_Nobody", "Vessa_Unknown"}) {
    AnsiString result = "stale";
    manager.ExecuteCommand(command, "x", result);
    EXPECT_EQ(result, "") << command;
    TVessaPluginCommand a;
    a.LoadFromText(result, true);
    EXPECT_EQ(a.GetParam("ProjectName").AsInteger(), 0);
  }
  EXPECT_FALSE(manager.HasCommand("Vessa_WrongCase"));
  EXPECT_FALSE(manager.HasCommand("Vessa_Unknown"));

  manager.ClearPlugins();
  EXPECT_FALSE(manager.HasCommand("Vessa_OpenProject"));
}

TEST(PluginManager, FirstEntryOfACommandWinsAndBareNamesComeFromTheListsFolder) {
  TestProgram program;
  program.WriteList({{"Test", "libtest.so"}},
                    {{"Vessa_OpenProject", "Test", "Vessa_Silent"}, {"Vessa_OpenProject", "Test", "Vessa_OpenProject"}});
  TVessaPluginManager manager;
  manager.LoadFromFile(program.folder, kPluginListFile);
  ASSERT_EQ(manager.PluginCount(), 1);
  EXPECT_TRUE(manager.Plugins(0)->Loaded);  // found in ext/, beside the list
  EXPECT_EQ(manager.Plugins(0)->PluginLibFile, program.folder + "ext/libtest.so");
  EXPECT_EQ(Raise(manager, "Vessa_OpenProject")->GetParam("ProjectName").AsInteger(), 0);
}

// Names that lead anywhere but the program's folder or the list's folder,
// names of missing files, and names only the library search path would find
// load nothing, are reported on stderr and answer nothing.
TEST(PluginManager, LibrariesFromElsewhereAreNotLoaded) {
  TestProgram program;
  const std::string names[] = {
      "../outside/libtest.so", program.root + "/outside/libtest.so", "sub/libtest.so", "ext/../sub/libtest.so",
      "missing.so", "libz.so.1", "",
      "ext/libtest.so\xA5\xA5\xA5",  // ends in half a character: no file name at all
  };
  for (const std::string& name : names) {
    program.WriteList({{"Test", name}}, {{"Vessa_OpenProject", "Test", "Vessa_OpenProject"}});
    TVessaPluginManager manager;
    ::testing::internal::CaptureStderr();
    manager.LoadFromFile(program.folder, kPluginListFile);
    std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(manager.PluginCount(), 1) << name;
    EXPECT_FALSE(manager.Plugins(0)->Loaded) << name;
    EXPECT_NE(err.find("Vessa plug-in Test"), std::string::npos) << name;
    EXPECT_FALSE(manager.HasCommand("Vessa_OpenProject")) << name;
  }

  // A command goes to the first plug-in of its name in the list's order,
  // loaded or not: a failing one answers nothing, and a later one of the
  // same name does not answer in its place.
  struct Order {
    const char* First;
    const char* Second;
    bool Answers;
  };
  for (const Order& o : {Order{"missing.so", "ext/libtest.so", false}, Order{"ext/libtest.so", "missing.so", true}}) {
    SCOPED_TRACE(o.First);
    program.WriteList({{"Test", o.First}, {"test", o.Second}}, {{"Vessa_OpenProject", "Test", "Vessa_OpenProject"}});
    TVessaPluginManager manager;
    ::testing::internal::CaptureStderr();
    manager.LoadFromFile(program.folder, kPluginListFile);
    ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(manager.PluginCount(), 2);
    EXPECT_NE(manager.Plugins(0)->Loaded, manager.Plugins(1)->Loaded);
    EXPECT_EQ(manager.HasCommand("Vessa_OpenProject"), o.Answers);
    const Variant project = Raise(manager, "Vessa_OpenProject")->GetParam("ProjectName");
    if (o.Answers)
      EXPECT_EQ(project.AsString(), "Sales");
    else
      EXPECT_EQ(project.AsInteger(), 0);  // an empty answer: no parameters
  }
}

TEST(PluginManager, MissingOrBrokenListLoadsNothing) {
  TestProgram program;
  TVessaPluginManager manager;
  manager.LoadFromFile(program.folder, kPluginListFile);
  EXPECT_EQ(manager.PluginCount(), 0);
  WriteFileBytes(program.folder + kPluginListFile, "not an encoded list");
  manager.LoadFromFile(program.folder, kPluginListFile);
  EXPECT_EQ(manager.PluginCount(), 0);
  EXPECT_FALSE(manager.HasCommand("Vessa_OpenProject"));
}
